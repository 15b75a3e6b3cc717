// The drawing calls of a frame, kept as painted values (device pixels,
// colours without alpha), and what changed between two frames of calls.
// Painting is a function of the calls alone once a frame begins by covering
// the whole back buffer: every later call changes only the pixels of its
// bounds, each from that pixel's value before it. So where two such frames
// make the same calls, their pixels are the same, and the next frame needs
// painting only inside the bounds of the calls that differ.
#pragma once

#include <QRect>
#include <QRgb>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qtbackend {

enum class DrawKind : std::uint8_t { Fill, Circle, Line, Text };

struct DrawOp {
    DrawKind kind = DrawKind::Fill;
    // Circle: centre and radius (w); Line: as DrawLine; Text: top-left.
    // Surface pixels; a Fill keeps only its device rectangle (bounds).
    int x = 0, y = 0, w = 0, h = 0;
    QRgb colour = 0;
    QRgb background = 0;  // Text with a box
    bool box = false;     // Text: its measured box is filled first
    std::uint64_t font = 0;  // Text: the prepared font's serial (PrepareFont)
    int fontNumber = -1;     // Text: the font in use
    std::string text;
    QRect boxRect;  // Text: the box, device pixels
    QRect reach;    // Text: what drawing the text itself may change
    // Text: Qt draws it as outlines (text_cache.h, FaceChanges); the faces
    // of its runs (-1: none) and their changes when its pixels were made.
    bool outline = false;
    int face = -1;
    int emojiFace = -1;
    std::uint64_t drawnAt = 0;
    // Every device pixel of the back buffer the call may change.
    QRect bounds;
};

// The same call with the same painted values.
bool SameCall(const DrawOp& a, const DrawOp& b);

// A frame's calls in order. The elements are reused from frame to frame,
// so recording a frame like the last one allocates nothing.
class DrawList {
public:
    // A fresh element at the end (its fields still those of an earlier
    // frame: the caller sets them all).
    DrawOp& Append();
    void Clear() { count_ = 0; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const DrawOp& operator[](std::size_t i) const { return ops_[i]; }
    DrawOp& operator[](std::size_t i) { return ops_[i]; }
    void swap(DrawList& other) noexcept {
        ops_.swap(other.ops_);
        std::swap(count_, other.count_);
    }

private:
    std::vector<DrawOp> ops_;
    std::size_t count_ = 0;
};

// A few device rectangles; overlapping ones are merged, and past a handful
// they become their bounding rectangle.
class Damage {
public:
    void Add(const QRect& rect);
    void Clear() { rects_.clear(); }
    bool empty() const { return rects_.empty(); }
    const std::vector<QRect>& rects() const { return rects_; }
    std::int64_t Area() const;

private:
    std::vector<QRect> rects_;
};

// The device pixels where painting now over the result of before can
// change it: the bounds, in both frames, of every call that differs.
// False when the frames cannot be compared call by call (their numbers of
// calls differ).
bool ChangedBetween(const DrawList& before, const DrawList& now, Damage& damage);

}  // namespace qtbackend
