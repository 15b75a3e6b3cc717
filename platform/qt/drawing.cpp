// The drawing surface: the 800 x 600 field painted at the size it is shown
// (screen.cpp gives the back buffer its size and the scale). Rectangles and
// lines are runs of whole surface pixels, each covering the device pixels
// its edges round to; circles are rasterised on the device pixels, so they
// stay round at any scale; text goes through QPainter in the prepared fonts,
// scaled, so it stays sharp. At scale 1 a device pixel is a surface pixel.
//
// The calls of a frame are recorded as they come (draw_list.h) and painted
// when the frame ends at EndDrawing, or sooner when something needs the
// pixels (the present, a reshape, an inspection). A frame that begins by
// covering the whole buffer and makes the calls the last one made is
// painted only inside the bounds of the calls that differ, and a text drawn
// again over the same pixels is copied (text_cache.h). None of this changes
// a pixel: with the drawing cache off (SetDrawingCache) every call is
// painted as it comes, and the frames are the same.
#include "platform/qt/internal.h"
#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qtbackend {

namespace {

QRgb Pixel(Colour colour) { return qRgb(ColourRed(colour), ColourGreen(colour), ColourBlue(colour)); }

// The device pixels painting may change now: the buffer, or one
// rectangle of a frame's changes.
QRect paintClip;

// Device pixels a text may reach beyond its font's bounding rectangle
// (antialiasing, hinting at the scaled size).
constexpr int ReachMargin = 2;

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

// The device pixel edge of a surface edge.
std::int64_t DeviceEdge(std::int64_t surface) {
    const double scale = State().scale;
    return scale == 1.0 ? surface : std::llround(static_cast<double>(surface) * scale);
}

// Device pixels [left, right) x [top, bottom), clipped to the back buffer.
QRect InBuffer(double left, double top, double right, double bottom) {
    const QImage& image = State().backBuffer;
    left = std::max(left, 0.0);
    top = std::max(top, 0.0);
    right = std::min(right, static_cast<double>(image.width()));
    bottom = std::min(bottom, static_cast<double>(image.height()));
    if (left >= right || top >= bottom) return {};
    return QRect(QPoint(static_cast<int>(left), static_cast<int>(top)),
                 QPoint(static_cast<int>(right) - 1, static_cast<int>(bottom) - 1));
}

// The device pixels of the surface pixels [left, right) x [top, bottom),
// clipped to the surface; 64-bit so that any int arguments are safe.
QRect DeviceRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, ScreenWidth);
    bottom = std::min<std::int64_t>(bottom, ScreenHeight);
    if (left >= right || top >= bottom) return {};
    return InBuffer(static_cast<double>(DeviceEdge(left)), static_cast<double>(DeviceEdge(top)),
                    static_cast<double>(DeviceEdge(right)), static_cast<double>(DeviceEdge(bottom)));
}

void FillClipped(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, QRgb colour) {
    const QRect device = DeviceRect(left, top, right, bottom);
    if (!device.isEmpty()) FillDevice(device, colour);
}

std::int64_t Sign(std::int64_t v) { return (v > 0) - (v < 0); }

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

// ---------------------------------------------------------------- fonts and text

const FontEntry& CurrentFont() {
    static const FontEntry fallback = MakeFontEntry(DefaultFont(), 0);
    const Backend& s = State();
    const auto found = s.fonts.find(s.currentFont);
    return found != s.fonts.end() ? found->second : fallback;
}

// The font a recorded text was drawn in: PrepareFont paints what was
// recorded before it changes a font.
const FontEntry& FontOf(const DrawOp& op) {
    static const FontEntry fallback = MakeFontEntry(DefaultFont(), 0);
    const Backend& s = State();
    const auto found = s.fonts.find(op.fontNumber);
    return found != s.fonts.end() && found->second.serial == op.font ? found->second : fallback;
}

// A character followed by the emoji presentation selector U+FE0F is
// shown from the desktop's colour emoji font when it is installed; the
// rest of the text in the selected font.
struct Run {
    QString text;
    bool emoji = false;
};

const QString& EmojiFamily() {
    static const QString family = QFontDatabase::hasFamily(QStringLiteral("Noto Color Emoji"))
                                      ? QStringLiteral("Noto Color Emoji")
                                      : QString();
    return family;
}

std::vector<Run> SplitRuns(const QString& text) {
    if (EmojiFamily().isEmpty() || !text.contains(QChar(0xFE0F))) return {{text, false}};
    const QList<uint> points = text.toUcs4();
    std::vector<Run> runs;
    auto append = [&](const uint* first, qsizetype count, bool emoji) {
        const QString part = QString::fromUcs4(reinterpret_cast<const char32_t*>(first), count);
        if (runs.empty() || runs.back().emoji || emoji) {
            runs.push_back({part, emoji});
        } else {
            runs.back().text += part;
        }
    };
    for (qsizetype i = 0; i < points.size(); ++i) {
        const bool emoji = i + 1 < points.size() && points[i + 1] == 0xFE0F && points[i] != 0xFE0F;
        append(points.data() + i, emoji ? 2 : 1, emoji);
        if (emoji) ++i;
    }
    return runs;
}

QFont RunFont(const Run& run, const QFont& font) {
    if (!run.emoji) return font;
    QFont emoji(EmojiFamily());
    emoji.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() : 12);
    return emoji;
}

// The width of the text, and (withReach) the rectangle its runs may
// touch, each run on the font's baseline: its box (advance by the font's
// height), its font's bounding rectangle (which a glyph reaching past its
// advance widens) and its glyphs' outlines (which a colour emoji's bitmap
// has instead of a bounding rectangle).
TextMeasure Measure(const FontEntry& font, const std::string& text, bool withReach) {
    TextMeasure measure;
    measure.hasReach = withReach;
    for (const Run& run : SplitRuns(QString::fromUtf8(text))) {
        (run.emoji ? measure.emoji : measure.plain) = true;
        const QFontMetricsF metrics(RunFont(run, font.font));
        const double advance = metrics.horizontalAdvance(run.text);
        if (withReach) {
            const QPointF baseline(measure.width, font.ascent);
            measure.reach |= QRectF(measure.width, 0.0, advance, font.height);
            measure.reach |= metrics.boundingRect(run.text).translated(baseline);
            measure.reach |= metrics.tightBoundingRect(run.text).translated(baseline);
        }
        measure.width += advance;
    }
    return measure;
}

// The face of colour emoji runs; -1 without the emoji font.
int EmojiFace() {
    Frames& f = State().frames;
    if (f.emojiFace == -2) f.emojiFace = EmojiFamily().isEmpty() ? -1 : f.faces.FaceOf(QFont(EmojiFamily()));
    return f.emojiFace;
}

// Qt may have loaded glyphs of the faces of a text's runs.
void NoteFaces(bool plain, int face, bool emoji) {
    FaceChanges& faces = State().frames.faces;
    if (plain) faces.Note(face);
    if (emoji) faces.Note(EmojiFace());
}

// A text's measures, remembered while the cache is on. Measuring a new
// text may load glyphs: what was recorded is painted first, as it would
// have been by now without the cache.
TextMeasure MeasureOf(const FontEntry& font, const std::string& text, bool withReach) {
    Frames& f = State().frames;
    if (!f.cache) return Measure(font, text, withReach);
    if (const TextMeasure* kept = f.measures.Find(font.serial, text)) return *kept;
    PaintPending();
    const TextMeasure measure = Measure(font, text, true);
    NoteFaces(measure.plain, font.face, measure.emoji);
    f.measures.Keep(font.serial, text, measure);
    return measure;
}

// Qt draws text of this pixel size at the scale as outlines rather than
// from its glyph cache (the rule of QPaintEngineEx::shouldDrawCachedGlyphs).
bool DrawnAsOutlines(int pixelSize, double scale) {
    static const int limit = [] {
        const int set = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE");
        return set != 0 ? set : 64;
    }();
    const double size = pixelSize;
    return size * size * (scale * scale) > static_cast<double>(limit) * limit;
}

std::uint64_t FaceChangesOf(const DrawOp& op) {
    const FaceChanges& faces = State().frames.faces;
    return faces.Of(op.face) + faces.Of(op.emojiFace);
}

// The device pixels drawing the text at (x, y) may change: any of them
// when the measure has no reach.
QRect ReachOf(const TextMeasure& measure, int x, int y) {
    if (!measure.hasReach) return State().backBuffer.rect();
    if (measure.reach.isEmpty()) return {};
    const double scale = State().scale;
    const QRectF reach = measure.reach.translated(x, y);
    return InBuffer(std::floor(reach.left() * scale) - ReachMargin, std::floor(reach.top() * scale) - ReachMargin,
                    std::ceil(reach.right() * scale) + ReachMargin, std::ceil(reach.bottom() * scale) + ReachMargin);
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

// The box, then the text: copied when the same text was drawn here before
// over the same pixels (and, drawn as outlines, with nothing loaded in its
// faces since), else drawn (and kept, from its second drawing over its
// whole reach on).
void PaintText(DrawOp& op, LazyPainter& painter) {
    Backend& s = State();
    if (op.box) FillDevice(op.boxRect, op.background);
    const QRect area = op.reach & paintClip;
    if (area.isEmpty()) return;
    if (!s.frames.cache) {
        DrawText(op, painter.Get(), nullptr);
        return;
    }
    TextImages& images = s.frames.images;
    TextImage* image = images.Find(op);
    const bool settled = !op.outline || (image != nullptr && image->stamp == FaceChangesOf(op));
    if (image != nullptr && settled && image->DrawnOver(s.backBuffer, area)) {
        image->CopyTo(s.backBuffer, area);
        op.drawnAt = image->stamp;
        return;
    }
    const bool whole = area == op.reach;
    const bool keep = image != nullptr && whole;
    if (keep) image->TakeBefore(s.backBuffer, op.reach);
    op.drawnAt = FaceChangesOf(op);
    DrawText(op, painter.Get(), whole ? nullptr : &area);
    // Outlines load no glyph into Qt's cache.
    NoteFaces(!op.outline && op.face >= 0, op.face, op.emojiFace >= 0);
    if (keep) {
        image->TakeAfter(s.backBuffer);
        image->stamp = op.drawnAt;
        images.Kept(*image);
    }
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
    const QSize size = State().backBuffer.size();
    return changes.Area() * 2 <= std::int64_t{size.width()} * size.height();
}

// The frame's calls are all recorded: painted, and kept to compare the
// next frame with.
void EndFrame() {
    Frames& f = State().frames;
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
    f.painted = 0;
    f.intact = true;
}

// A fresh call at the end of the frame's list, its plain fields reset.
DrawOp& NewOp(DrawKind kind) {
    DrawOp& op = State().frames.recording.Append();
    std::string text = std::move(op.text);
    op = DrawOp{};
    op.text = std::move(text);
    op.text.clear();
    op.kind = kind;
    return op;
}

// The call just recorded: with the cache off, painted at once.
void Recorded() {
    Frames& f = State().frames;
    if (f.cache) return;
    PaintPending();
}

void RecordFill(const QRect& device, QRgb colour) {
    if (device.isEmpty()) return;
    DrawOp& op = NewOp(DrawKind::Fill);
    op.bounds = device;
    op.colour = colour;
    Recorded();
}

QFont DefaultFontImpl() {
    QFont font(InterfaceFontFamily());
    font.setPixelSize(12);
    return font;
}

// Widgets other than the view (the menu bar, the menus, the dialogs)
// paint text with Qt: any of them painting may load glyphs of any face.
class WidgetPaints : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched != State().view) State().frames.faces.NoteAll();
        return false;
    }
};

}  // namespace

QFont DefaultFont() { return DefaultFontImpl(); }

FontEntry MakeFontEntry(const QFont& font, std::uint64_t serial) {
    const QFontMetricsF metrics(font);
    return {font, serial, metrics.height(), metrics.ascent(), State().frames.faces.FaceOf(font)};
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
    f.images.Clear();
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

QRect TextReach(const std::string& text, int x, int y) {
    return ReachOf(Measure(CurrentFont(), text, true), x, y);
}

// Inter's metrics are close to those the screens were laid out for; the
// desktop's own interface font (DejaVu Sans on a stock Debian) is wider.
QString InterfaceFontFamily() {
    const QString inter = QStringLiteral("Inter");
    return QFontDatabase::hasFamily(inter) ? inter : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

const QImage& BackBuffer() {
    PaintPending();
    return State().backBuffer;
}

const std::vector<DrawnText>& DrawnTexts() { return State().texts; }

QFont PreparedFont(int number) {
    const Backend& s = State();
    const auto found = s.fonts.find(number);
    return found != s.fonts.end() ? found->second.font : DefaultFont();
}

}  // namespace qtbackend

namespace qtbackend::service {

bool OpenGameScreen() {
    Backend& s = State();
    if (s.window == nullptr) return false;
    if (s.frames.widgetPaints == nullptr && s.app != nullptr) {
        s.frames.widgetPaints = new WidgetPaints(s.app);
        s.app->installEventFilter(s.frames.widgetPaints);
    }
    s.screenOpen = true;
    FollowShownSize();
    return !s.backBuffer.isNull();
}

bool BeginDrawing() {
    Backend& s = State();
    s.inPass = false;
    if (s.reshapePending) ShapeBackBuffer();
    if (s.backBuffer.isNull()) return false;
    s.inPass = true;
    s.textTransparent = false;
    s.texts.clear();
    return true;
}

void EndDrawing() {
    Backend& s = State();
    s.inPass = false;
    if (!s.backBuffer.isNull()) EndFrame();
    if (s.reshapePending) ShapeBackBuffer();
}

void ClearFrame(Colour colour) { RecordFill(DeviceRect(0, 0, ScreenWidth, ScreenHeight), Pixel(colour)); }

void FillRect(int x, int y, int width, int height, Colour colour) {
    if (width <= 0 || height <= 0) return;
    RecordFill(DeviceRect(x, y, std::int64_t{x} + width, std::int64_t{y} + height), Pixel(colour));
}

void FillCircle(int x, int y, int radius, Colour colour) {
    if (radius < 0 || State().backBuffer.isNull()) return;
    const double scale = State().scale;
    const QRect bounds = InBuffer(std::floor(scale * (double(x) - radius)), std::floor(scale * (double(y) - radius)),
                                  std::ceil(scale * (double(x) + radius)) + 1, std::ceil(scale * (double(y) + radius)) + 1);
    if (bounds.isEmpty()) return;
    DrawOp& op = NewOp(DrawKind::Circle);
    op.x = x;
    op.y = y;
    op.w = radius;
    op.colour = Pixel(colour);
    op.bounds = bounds;
    Recorded();
}

void DrawLine(int x, int y, int width, int height, Colour colour) {
    if (width == 0 || height == 0) return;
    const std::int64_t endX = std::int64_t{x} + width - Sign(width);
    const std::int64_t endY = std::int64_t{y} + height - Sign(height);
    const QRect bounds = DeviceRect(std::min<std::int64_t>(x, endX), std::min<std::int64_t>(y, endY),
                                    std::max<std::int64_t>(x, endX) + 1, std::max<std::int64_t>(y, endY) + 1);
    if (bounds.isEmpty()) return;
    DrawOp& op = NewOp(DrawKind::Line);
    op.x = x;
    op.y = y;
    op.w = width;
    op.h = height;
    op.colour = Pixel(colour);
    op.bounds = bounds;
    Recorded();
}

void SetTextTransparent() { State().textTransparent = true; }

void DrawString(const std::string& text, int x, int y, Colour colour, Colour background) {
    Backend& s = State();
    const FontEntry& font = CurrentFont();
    const bool cache = s.frames.cache;
    const TextMeasure measure = MeasureOf(font, text, cache);
    if (s.inPass) s.texts.push_back({text, QRectF(x, y, measure.width, font.height)});
    if (s.backBuffer.isNull()) return;
    const bool box = !s.textTransparent;
    QRect boxRect;
    if (box) {
        // The measured box, widened to whole device pixels so that it
        // covers the text.
        const double left = static_cast<double>(DeviceEdge(x));
        const double top = static_cast<double>(DeviceEdge(y));
        boxRect = InBuffer(left, top, left + std::ceil(measure.width * s.scale), top + std::ceil(font.height * s.scale));
    }
    const QRect reach = ReachOf(measure, x, y);
    if (boxRect.isEmpty() && reach.isEmpty()) return;
    DrawOp& op = NewOp(DrawKind::Text);
    op.x = x;
    op.y = y;
    op.colour = Pixel(colour);
    op.box = box;
    op.background = box ? Pixel(background) : 0;
    op.font = font.serial;
    op.fontNumber = s.currentFont;
    op.text = text;
    op.boxRect = boxRect;
    op.reach = reach;
    op.bounds = boxRect | reach;
    op.outline = measure.plain && DrawnAsOutlines(font.font.pixelSize(), s.scale);
    op.face = measure.plain ? font.face : -1;
    op.emojiFace = measure.emoji ? EmojiFace() : -1;
    Recorded();
}

double MeasureTextWidth(const std::string& text) { return MeasureOf(CurrentFont(), text, false).width; }

double MeasureTextHeight(const std::string&) { return CurrentFont().height; }

// A family installed here is used as named; "" and any other family mean
// the user-interface font, in the weight asked for.
void PrepareFont(int number, const std::string& family, int size, bool bold) {
    PaintPending();
    Backend& s = State();
    const QString name = QString::fromUtf8(family);
    QFont font(!name.isEmpty() && QFontDatabase::hasFamily(name) ? name : InterfaceFontFamily());
    font.setPixelSize(std::max(1, size));
    font.setBold(bold);
    s.fonts[number] = MakeFontEntry(font, ++s.fontSerials);
}

void UseFont(int number) { State().currentFont = number; }

}  // namespace qtbackend::service
