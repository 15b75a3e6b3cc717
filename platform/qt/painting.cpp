// Painting the recorded calls onto the back buffer: each call as it was
// made, inside a clip (the whole buffer, or one rectangle where a frame
// changed), and the frames as a whole: painted only where they changed
// when they can be (draw_list.h), texts copied when they can be
// (text_cache.h).
#include "platform/qt/painting.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qtbackend {

namespace {

// The device pixels painting may change now: the buffer, or one
// rectangle of a frame's changes.
QRect paintClip;

// The kept texts' budget: this, and twice the back buffer's bytes.
constexpr std::size_t TextImagesBase = std::size_t{16} << 20;

// The painter works in surface pixels. QPainter scales by the back
// buffer's pixel ratio (the scale) only from 1 up: below it, by hand.
void SetUpPainter(QPainter& painter) {
    const double scale = State().scale;
    if (scale < 1.0) painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// A painter on the back buffer, begun when the first text needs it.
class LazyPainter {
public:
    QPainter& Get() {
        if (!painter_.isActive()) {
            painter_.begin(&State().backBuffer);
            SetUpPainter(painter_);
        }
        return painter_;
    }

private:
    QPainter painter_;
};

// Four pixels a store: at a large scale the frame's big fills (the sea,
// the sky, the screens' backgrounds) take most of its time, and a plain
// loop stores one pixel at a time.
using FourPixels = QRgb __attribute__((vector_size(16)));

void FillRow(QRgb* pixels, std::int64_t count, QRgb colour) {
    const FourPixels four = {colour, colour, colour, colour};
    std::int64_t i = 0;
    for (; i + 4 <= count; i += 4) std::memcpy(pixels + i, &four, sizeof four);
    for (; i < count; ++i) pixels[i] = colour;
}

// Fills the device pixels [left, right) x [top, bottom) of the back
// buffer, clipped to the painting's clip.
void FillDevice(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, QRgb colour) {
    QImage& image = State().backBuffer;
    left = std::max<std::int64_t>(left, paintClip.left());
    top = std::max<std::int64_t>(top, paintClip.top());
    right = std::min<std::int64_t>(right, paintClip.right() + 1);
    bottom = std::min<std::int64_t>(bottom, paintClip.bottom() + 1);
    for (std::int64_t y = top; y < bottom && left < right; ++y) {
        FillRow(reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y))) + left, right - left, colour);
    }
}

void FillDevice(const QRect& rect, QRgb colour) {
    FillDevice(rect.left(), rect.top(), std::int64_t{rect.right()} + 1, std::int64_t{rect.bottom()} + 1, colour);
}

void FillClipped(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, QRgb colour) {
    const QRect device = DeviceRect(left, top, right, bottom);
    if (!device.isEmpty()) FillDevice(device, colour);
}

// floor(a / b) for b > 0.
std::int64_t FloorDiv(__int128 a, __int128 b) {
    __int128 q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return static_cast<std::int64_t>(q);
}

std::int64_t IntegerSqrt(__int128 v) {
    auto r = static_cast<std::int64_t>(std::sqrt(static_cast<long double>(v)));
    while (__int128{r} * r > v) --r;
    while (__int128{r + 1} * (r + 1) <= v) ++r;
    return r;
}

// The device pixels (u, v) with (u - cx)^2 + (v - cy)^2 <= radius^2, all in
// whole device pixels.
void FillDiscExactly(std::int64_t cx, std::int64_t cy, std::int64_t radius, QRgb colour) {
    const std::int64_t first = std::max<std::int64_t>(-radius, paintClip.top() - cy);
    const std::int64_t last = std::min<std::int64_t>(radius, paintClip.bottom() - cy);
    for (std::int64_t dy = first; dy <= last; ++dy) {
        const std::int64_t half = IntegerSqrt(__int128{radius} * radius - __int128{dy} * dy);
        FillDevice(cx - half, cy + dy, cx + half + 1, cy + dy + 1, colour);
    }
}

// The same rule with a centre and radius between device pixels (a
// fractional scale).
void FillDisc(double cx, double cy, double radius, QRgb colour) {
    const double width = State().backBuffer.width();
    const double first = std::max(std::ceil(cy - radius), static_cast<double>(paintClip.top()));
    const double last = std::min(std::floor(cy + radius), static_cast<double>(paintClip.bottom()));
    for (double v = first; v <= last; ++v) {
        const double half = std::sqrt(std::max(radius * radius - (v - cy) * (v - cy), 0.0));
        const double left = std::clamp(std::ceil(cx - half), 0.0, width);
        const double right = std::clamp(std::floor(cx + half) + 1.0, 0.0, width);
        const auto row = static_cast<std::int64_t>(v);
        FillDevice(static_cast<std::int64_t>(left), row, static_cast<std::int64_t>(right), row + 1, colour);
    }
}

// The pixels (i, j) with (i - x)^2 + (j - y)^2 <= radius^2, on the device
// pixels: a device pixel is painted when its top-left corner, in surface
// coordinates, lies in the disc. At a whole scale k that is the same rule
// on the device pixels with centre (kx, ky) and radius kr.
void PaintCircle(const DrawOp& op) {
    const double scale = State().scale;
    if (scale == std::floor(scale)) {
        const auto k = static_cast<std::int64_t>(scale);
        FillDiscExactly(k * op.x, k * op.y, k * op.w, op.colour);
    } else {
        FillDisc(scale * op.x, scale * op.y, scale * op.w, op.colour);
    }
}

// From (x, y) to (x + width - s, y + height - t). Along the longer axis
// every pixel is drawn; the other coordinate is the exact one rounded,
// halves upwards, so horizontal, vertical and 45-degree lines are exact.
void PaintLine(const DrawOp& op) {
    const QRgb c = op.colour;
    const std::int64_t dx = std::int64_t{op.w} - Sign(op.w);
    const std::int64_t dy = std::int64_t{op.h} - Sign(op.h);
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const std::int64_t n = alongX ? std::abs(dx) : std::abs(dy);
    if (n == 0) {
        FillClipped(op.x, op.y, std::int64_t{op.x} + 1, std::int64_t{op.y} + 1, c);
        return;
    }
    const std::int64_t major0 = alongX ? op.x : op.y;
    const std::int64_t minor0 = alongX ? op.y : op.x;
    const std::int64_t step = Sign(alongX ? dx : dy);
    const std::int64_t minorSpan = alongX ? dy : dx;
    const std::int64_t majorLimit = alongX ? ScreenWidth : ScreenHeight;
    // Steps i in [0, n] whose major coordinate lies on the surface.
    std::int64_t from = 0;
    std::int64_t to = n;
    if (step > 0) {
        from = std::max<std::int64_t>(from, -major0);
        to = std::min<std::int64_t>(to, majorLimit - 1 - major0);
    } else {
        from = std::max<std::int64_t>(from, major0 - (majorLimit - 1));
        to = std::min<std::int64_t>(to, major0);
    }
    // Consecutive pixels on one row (or column) are filled as one run.
    std::int64_t runStart = from;
    std::int64_t runMinor = 0;
    for (std::int64_t i = from; i <= to + 1; ++i) {
        const bool end = i > to;
        const std::int64_t minor = end ? 0 : minor0 + FloorDiv(__int128{2} * i * minorSpan + n, __int128{2} * n);
        if (i == from) {
            runMinor = minor;
            continue;
        }
        if (!end && minor == runMinor) continue;
        const std::int64_t a = major0 + step * runStart;
        const std::int64_t b = major0 + step * (i - 1);
        const std::int64_t lo = std::min(a, b);
        const std::int64_t hi = std::max(a, b) + 1;
        if (alongX) {
            FillClipped(lo, runMinor, hi, runMinor + 1, c);
        } else {
            FillClipped(runMinor, lo, runMinor + 1, hi, c);
        }
        runStart = i;
        runMinor = minor;
    }
}

void DrawRuns(const DrawOp& op, QPainter& p) {
    const FontEntry& font = FontOf(op);
    p.setPen(QColor(op.colour));
    qreal left = op.x;
    for (const Run& run : SplitRuns(QString::fromUtf8(op.text))) {
        const QFont runFont = RunFont(run, font.font);
        p.setFont(runFont);
        p.drawText(QPointF(left, op.y + font.ascent), run.text);
        left += QFontMetricsF(runFont).horizontalAdvance(run.text);
    }
}

// Draws the text with QPainter, only inside clip when it is not null.
void DrawText(const DrawOp& op, QPainter& p, const QRect* clip) {
    if (clip != nullptr) {
        // The clip in device pixels, whatever the painter's scale.
        const QTransform surface = p.worldTransform();
        const qreal ratio = std::max<qreal>(1.0, State().backBuffer.devicePixelRatio());
        p.setWorldTransform(QTransform::fromScale(1.0 / ratio, 1.0 / ratio));
        p.setClipRect(*clip);
        p.setWorldTransform(surface);
    }
    DrawRuns(op, p);
    if (clip != nullptr) p.setClipping(false);
}

// A text copied to a new place rather than drawn there: one Qt draws from
// its glyph cache (plain runs, not outlines) at a whole scale up to this,
// its reach whole inside the buffer there and where it was drawn, so that
// neither was clipped by the buffer's edge.
constexpr double MostMovedScale = 3.0;

bool Movable(const DrawOp& op) {
    const double scale = State().scale;
    const QRect inside = State().backBuffer.rect().adjusted(1, 1, -1, -1);
    return !op.outline && op.face >= 0 && op.emojiFace < 0 && scale == std::floor(scale) && scale >= 1.0 &&
           scale <= MostMovedScale && inside.contains(op.reach);
}

// Copies the text's last drawing at another place (MovedTexts) when it was
// drawn in grey levels over the pixels now under it, moved; true when done.
bool CopyMoved(const DrawOp& op, const QRect& area) {
    Backend& s = State();
    const TextImage* last = s.frames.moved.Find(op);
    if (last == nullptr || !last->Grey() || last->Reach().size() != op.reach.size()) return false;
    const QPoint shift = op.reach.topLeft() - last->Reach().topLeft();
    if (shift != (QPoint(op.x, op.y) - last->Place()) * static_cast<int>(s.scale)) return false;
    if (!last->DrawnOver(s.backBuffer, area, shift)) return false;
    last->CopyTo(s.backBuffer, area, shift);
    return true;
}

// Draws the text inside area, kept in image (its second drawing here, over
// its whole reach) and as the text's last drawing when it may move.
void DrawAndKeep(DrawOp& op, const QRect& area, TextImage* image, bool movable, LazyPainter& painter) {
    Backend& s = State();
    const bool whole = area == op.reach;
    TextImage* kept = image != nullptr && whole ? image : nullptr;
    TextImage* moved = movable && whole ? &s.frames.moved.Slot(op) : nullptr;
    if (kept == nullptr) kept = moved;
    if (kept != nullptr) kept->TakeBefore(s.backBuffer, op.reach);
    DrawText(op, painter.Get(), whole ? nullptr : &area);
    if (kept == nullptr) return;
    kept->TakeAfter(s.backBuffer);
    kept->stamp = op.drawnAt;
    if (kept == image) s.frames.images.Kept(*image);
    if (moved != nullptr && kept != moved) *moved = *kept;
}

// The box, then the text: copied when the same text was drawn here before
// over the same pixels (and, drawn as outlines, with nothing loaded in its
// faces since) or elsewhere over the same pixels moved, else drawn (and
// kept, from its second drawing over its whole reach on).
void PaintText(DrawOp& op, LazyPainter& painter) {
    Backend& s = State();
    if (op.box) FillDevice(op.boxRect, op.background);
    const QRect area = op.reach & paintClip;
    if (area.isEmpty()) return;
    if (!s.frames.cache) {
        DrawText(op, painter.Get(), nullptr);
        return;
    }
    TextImage* image = s.frames.images.Find(op);
    const bool settled = !op.outline || (image != nullptr && image->stamp == FaceChangesOf(op));
    if (image != nullptr && settled && image->DrawnOver(s.backBuffer, area)) {
        image->CopyTo(s.backBuffer, area);
        op.drawnAt = image->stamp;
        return;
    }
    op.drawnAt = FaceChangesOf(op);
    const bool movable = Movable(op);
    if (!movable || !CopyMoved(op, area)) DrawAndKeep(op, area, image, movable, painter);
    // Outlines load no glyph into Qt's cache, nor does a text drawn again
    // where it was drawn whole before. A moved text's copy counts as its
    // drawing.
    const bool newPlace = area != op.reach || s.frames.places.First(op);
    NoteFaces(newPlace && !op.outline && op.face >= 0, op.face, op.emojiFace >= 0);
}

// ---------------------------------------------------------------- frames

void PaintOp(DrawOp& op, LazyPainter& painter) {
    switch (op.kind) {
        case DrawKind::Fill: FillDevice(op.bounds, op.colour); break;
        case DrawKind::Circle: PaintCircle(op); break;
        case DrawKind::Line: PaintLine(op); break;
        case DrawKind::Text: PaintText(op, painter); break;
    }
}

// Paints the calls [from, to) inside clip.
void PaintOps(DrawList& list, std::size_t from, std::size_t to, const QRect& clip) {
    QImage& image = State().backBuffer;
    paintClip = clip & image.rect();
    if (paintClip.isEmpty() || from >= to) return;
    image.bits();  // detached now, not under the painter
    LazyPainter painter;
    for (std::size_t i = from; i < to; ++i) {
        if (list[i].bounds.intersects(paintClip)) PaintOp(list[i], painter);
    }
}

// The frame begins by covering the whole back buffer: what it paints
// depends on its calls alone.
bool CoversWhole(const DrawList& list) {
    return !list.empty() && list[0].kind == DrawKind::Fill && list[0].bounds == State().backBuffer.rect();
}

// A text the frame repeats keeps its pixels from when they were made; one
// drawn as outlines is drawn again when glyphs of its faces may have been
// loaded since.
void CarryTexts(Frames& f, Damage& changes) {
    for (std::size_t i = 0; i < f.recording.size(); ++i) {
        DrawOp& op = f.recording[i];
        if (op.kind != DrawKind::Text || !SameCall(f.last[i], op)) continue;
        op.drawnAt = f.last[i].drawnAt;
        if (op.outline && op.drawnAt != FaceChangesOf(op)) changes.Add(op.bounds);
    }
}

// Where the frame just recorded differs from the last one, when it can be
// painted there alone: the buffer holds the last frame's result, both
// depend on their calls alone and can be compared call by call, and the
// changes cover at most half of the buffer.
bool ChangesOnly(Frames& f, Damage& changes) {
    if (!f.cache || f.painted != 0 || !f.intact || !f.holdsLast || !CoversWhole(f.recording)) return false;
    if (!ChangedBetween(f.last, f.recording, changes)) return false;
    CarryTexts(f, changes);
    for (const QRect& rect : f.overlaid.rects()) changes.Add(rect);
    const QSize size = State().backBuffer.size();
    return changes.Area() * 2 <= std::int64_t{size.width()} * size.height();
}

// A pass that does not cover the back buffer, over the frame it holds (the
// watching's caption): painted as it comes, shown where its calls reach,
// and the frame stays the one the next is compared with, which is then
// painted there too. True when the pass was such a one.
bool PaintOverLast(Frames& f) {
    if (!f.cache || !f.intact || !f.holdsLast || CoversWhole(f.recording)) return false;
    PaintOps(f.recording, f.painted, f.recording.size(), State().backBuffer.rect());
    for (std::size_t i = 0; i < f.recording.size(); ++i) {
        f.overlaid.Add(f.recording[i].bounds);
        f.unshown.Add(f.recording[i].bounds);
    }
    f.recording.Clear();
    f.painted = 0;
    return true;
}

}  // namespace

void EndFrame() {
    Frames& f = State().frames;
    if (PaintOverLast(f)) return;
    Damage changes;
    if (ChangesOnly(f, changes)) {
        for (const QRect& rect : changes.rects()) {
            PaintOps(f.recording, 0, f.recording.size(), rect);
            f.unshown.Add(rect);
        }
        f.painted = f.recording.size();
    } else {
        PaintPending();
    }
    f.holdsLast = f.cache && f.intact && CoversWhole(f.recording);
    f.last.swap(f.recording);
    f.recording.Clear();
    f.overlaid.Clear();
    f.painted = 0;
    f.intact = true;
}

void PaintPending() {
    Frames& f = State().frames;
    if (f.painted == f.recording.size()) return;
    PaintOps(f.recording, f.painted, f.recording.size(), State().backBuffer.rect());
    f.painted = f.recording.size();
    f.unshown.Add(State().backBuffer.rect());
}

void ForgetFrames() {
    Frames& f = State().frames;
    f.holdsLast = false;
    f.intact = false;
    f.windowCurrent = false;
    f.unshown.Clear();
    f.overlaid.Clear();
    f.images.Clear();
    f.moved.Clear();
    f.places.Clear();
    // Room for the title's texts in every colour and brightness they take.
    const std::size_t budget = TextImagesBase + 2 * static_cast<std::size_t>(State().backBuffer.sizeInBytes());
    f.images.SetBudget(f.imagesBudget != 0 ? f.imagesBudget : budget);
}

void SetTextImagesBudget(std::size_t bytes) {
    State().frames.imagesBudget = bytes;
    ForgetDrawingCache();
}

void SetDrawingCache(bool on) {
    ForgetDrawingCache();
    State().frames.cache = on;
    State().frames.measures.Clear();
}

void ForgetDrawingCache() {
    PaintPending();
    ForgetFrames();
}

}  // namespace qtbackend
