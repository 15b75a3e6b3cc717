/*
 * Works out what to repaint between two recorded frames. ChangedBetween pairs calls by index,
 * SameCall judges each pair, and Damage collects the bounds of those that differ, joining nearby
 * rectangles as they arrive.
 */
#include "platform/qt/draw_list.h"

#include <algorithm>

namespace qtbackend {

namespace {

// More rectangles than this are painted as their bounding rectangle.
constexpr std::size_t MostRects = 12;

// Rectangles this close are painted as one (fewer passes over the calls).
constexpr int MergeGap = 8;

bool Near(const QRect& a, const QRect& b) {
    // If a covers x 0 to 9, its grown edge is 17: a b starting at 17 is near, one at 18 is not.
    return a.adjusted(-MergeGap, -MergeGap, MergeGap, MergeGap).intersects(b);
}

}  // namespace

bool SameCall(const DrawOp& a, const DrawOp& b) {
    if (a.kind != b.kind || a.colour != b.colour) return false;
    switch (a.kind) {
        case DrawKind::Fill:
            return a.bounds == b.bounds;
        case DrawKind::Circle:
            return a.x == b.x && a.y == b.y && a.w == b.w;
        case DrawKind::Line:
            return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
        case DrawKind::Text:
            // PrepareFont gives a new serial each time, so texts in a font number prepared again
            // differ.
            return a.x == b.x && a.y == b.y && a.box == b.box && (!a.box || a.background == b.background) &&
                   a.font == b.font && a.text == b.text;
    }
    return false;
}

DrawOp& DrawList::Append() {
    // Growing may move the elements: a returned reference holds only until the next Append.
    if (count_ == ops_.size()) ops_.emplace_back();
    return ops_[count_++];
}

void Damage::Add(const QRect& rect) {
    if (rect.isEmpty()) return;
    QRect grown = rect;
    // Merging may make the rectangle reach others: repeat until none is near.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = rects_.begin(); it != rects_.end(); ++it) {
            if (Near(*it, grown)) {
                grown |= *it;
                rects_.erase(it);
                merged = true;
                // The erase invalidated the iterator, so the scan starts over.
                break;
            }
        }
    }
    rects_.push_back(grown);
    if (rects_.size() > MostRects) {
        QRect all;
        for (const QRect& r : rects_) all |= r;
        rects_.assign(1, all);
    }
}

std::int64_t Damage::Area() const {
    std::int64_t area = 0;
    // Add leaves no two rectangles overlapping, so no pixel counts twice.
    for (const QRect& r : rects_) area += std::int64_t{r.width()} * r.height();
    return area;
}

bool ChangedBetween(const DrawList& before, const DrawList& now, Damage& damage) {
    if (before.size() != now.size()) return false;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (SameCall(before[i], now[i])) continue;
        // The old bounds count too: a call that moved leaves pixels to repaint where it was.
        damage.Add(before[i].bounds);
        damage.Add(now[i].bounds);
    }
    return true;
}

}  // namespace qtbackend
