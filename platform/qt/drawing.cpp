// The drawing surface: the 800 x 600 field painted at the size it is shown
// (screen.cpp gives the back buffer its size and the scale). Rectangles and
// lines are runs of whole surface pixels, each covering the device pixels
// its edges round to; circles are rasterised on the device pixels, so they
// stay round at any scale; text goes through QPainter in the prepared fonts,
// scaled, so it stays sharp. At scale 1 a device pixel is a surface pixel.
//
// The calls of a frame are recorded as they come (draw_list.h) and painted
// (painting.cpp) when the frame ends at EndDrawing, or sooner when something
// needs the pixels (the present, a reshape, an inspection). A frame that begins by
// covering the whole buffer and makes the calls the last one made is
// painted only inside the bounds of the calls that differ, and a text drawn
// again over the same pixels is copied (text_cache.h). None of this changes
// a pixel: with the drawing cache off (SetDrawingCache) every call is
// painted as it comes, and the frames are the same.
#include "platform/qt/internal.h"
#include "platform/qt/painting.h"
#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qtbackend {

namespace {

QRgb Pixel(Colour colour) { return qRgb(ColourRed(colour), ColourGreen(colour), ColourBlue(colour)); }

// Device pixels a text may reach beyond its font's bounding rectangle
// (antialiasing, hinting at the scaled size).
constexpr int ReachMargin = 2;

}  // namespace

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

// The font a recorded text was drawn in: PrepareFont paints what was
// recorded before it changes a font.
const FontEntry& FontOf(const DrawOp& op) {
    static const FontEntry fallback = MakeFontEntry(DefaultFont(), 0);
    const Backend& s = State();
    const auto found = s.fonts.find(op.fontNumber);
    return found != s.fonts.end() && found->second.serial == op.font ? found->second : fallback;
}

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

std::uint64_t FaceChangesOf(const DrawOp& op) {
    const FaceChanges& faces = State().frames.faces;
    return faces.Of(op.face) + faces.Of(op.emojiFace);
}

namespace {

const FontEntry& CurrentFont() {
    static const FontEntry fallback = MakeFontEntry(DefaultFont(), 0);
    const Backend& s = State();
    const auto found = s.fonts.find(s.currentFont);
    return found != s.fonts.end() ? found->second : fallback;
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
