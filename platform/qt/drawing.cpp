// The drawing surface: the 800 x 600 field painted at the size it is shown
// (screen.cpp gives the back buffer its size and the scale). Rectangles and
// lines are runs of whole surface pixels, each covering the device pixels
// its edges round to; circles are rasterised on the device pixels, so they
// stay round at any scale; text goes through QPainter in the prepared fonts,
// scaled, so it stays sharp. At scale 1 a device pixel is a surface pixel.
#include "platform/qt/internal.h"
#include "platform/qt/qt_backend.h"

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

// Alpha never changes how anything is painted.
QColor Opaque(Colour colour) {
    return QColor(ColourRed(colour), ColourGreen(colour), ColourBlue(colour));
}

QRgb Pixel(Colour colour) { return qRgb(ColourRed(colour), ColourGreen(colour), ColourBlue(colour)); }

// The painter works in surface pixels. QPainter scales by the back
// buffer's pixel ratio (the scale) only from 1 up: below it, by hand.
void SetUpPainter(QPainter& painter) {
    const double scale = State().scale;
    if (scale < 1.0) painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Runs f with the painter of the current pass, or a painter of its own
// outside a pass.
template <typename F>
void Paint(F&& f) {
    Backend& s = State();
    if (s.backBuffer.isNull()) return;
    if (s.pass) {
        f(*s.pass);
        return;
    }
    QPainter painter(&s.backBuffer);
    SetUpPainter(painter);
    f(painter);
}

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
// buffer, clipped to it.
void FillDevice(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, QRgb colour) {
    QImage& image = State().backBuffer;
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, image.width());
    bottom = std::min<std::int64_t>(bottom, image.height());
    for (std::int64_t y = top; y < bottom && left < right; ++y) {
        FillRow(reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y))) + left, right - left, colour);
    }
}

// The device pixel edge of a surface edge.
std::int64_t DeviceEdge(std::int64_t surface) {
    const double scale = State().scale;
    return scale == 1.0 ? surface : std::llround(static_cast<double>(surface) * scale);
}

// Fills the surface pixels [left, right) x [top, bottom), clipped to the
// surface; 64-bit so that any int arguments are safe.
void FillClipped(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, QRgb colour) {
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, ScreenWidth);
    bottom = std::min<std::int64_t>(bottom, ScreenHeight);
    if (left >= right || top >= bottom) return;
    FillDevice(DeviceEdge(left), DeviceEdge(top), DeviceEdge(right), DeviceEdge(bottom), colour);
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
    const std::int64_t height = State().backBuffer.height();
    const std::int64_t first = std::max<std::int64_t>(-radius, -cy);
    const std::int64_t last = std::min<std::int64_t>(radius, height - 1 - cy);
    for (std::int64_t dy = first; dy <= last; ++dy) {
        const std::int64_t half = IntegerSqrt(__int128{radius} * radius - __int128{dy} * dy);
        FillDevice(cx - half, cy + dy, cx + half + 1, cy + dy + 1, colour);
    }
}

// The same rule with a centre and radius between device pixels (a
// fractional scale).
void FillDisc(double cx, double cy, double radius, QRgb colour) {
    const QImage& image = State().backBuffer;
    const double width = image.width();
    const double first = std::max(std::ceil(cy - radius), 0.0);
    const double last = std::min(std::floor(cy + radius), image.height() - 1.0);
    for (double v = first; v <= last; ++v) {
        const double half = std::sqrt(std::max(radius * radius - (v - cy) * (v - cy), 0.0));
        const double left = std::clamp(std::ceil(cx - half), 0.0, width);
        const double right = std::clamp(std::floor(cx + half) + 1.0, 0.0, width);
        const auto row = static_cast<std::int64_t>(v);
        FillDevice(static_cast<std::int64_t>(left), row, static_cast<std::int64_t>(right), row + 1, colour);
    }
}

QFont DefaultFont() {
    QFont font(InterfaceFontFamily());
    font.setPixelSize(12);
    return font;
}

const QFont& CurrentFont() {
    static const QFont fallback = DefaultFont();
    const Backend& s = State();
    const auto found = s.fonts.find(s.currentFont);
    return found != s.fonts.end() ? found->second : fallback;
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

double TextWidth(const QString& text, const QFont& font) {
    double width = 0.0;
    for (const Run& run : SplitRuns(text)) width += QFontMetricsF(RunFont(run, font)).horizontalAdvance(run.text);
    return width;
}

QFontMetricsF Metrics() { return QFontMetricsF(CurrentFont()); }

}  // namespace

// Inter's metrics are close to those the screens were laid out for; the
// desktop's own interface font (DejaVu Sans on a stock Debian) is wider.
QString InterfaceFontFamily() {
    const QString inter = QStringLiteral("Inter");
    return QFontDatabase::hasFamily(inter) ? inter : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

const QImage& BackBuffer() { return State().backBuffer; }

const std::vector<DrawnText>& DrawnTexts() { return State().texts; }

QFont PreparedFont(int number) {
    const Backend& s = State();
    const auto found = s.fonts.find(number);
    return found != s.fonts.end() ? found->second : DefaultFont();
}

}  // namespace qtbackend

namespace qtbackend::service {

bool OpenGameScreen() {
    Backend& s = State();
    if (s.window == nullptr) return false;
    s.screenOpen = true;
    FollowShownSize();
    return !s.backBuffer.isNull();
}

bool BeginDrawing() {
    Backend& s = State();
    s.pass.reset();
    if (s.reshapePending) ShapeBackBuffer();
    if (s.backBuffer.isNull()) return false;
    s.pass = std::make_unique<QPainter>();
    if (!s.pass->begin(&s.backBuffer)) {
        s.pass.reset();
        return false;
    }
    SetUpPainter(*s.pass);
    s.textTransparent = false;
    s.texts.clear();
    return true;
}

void EndDrawing() {
    Backend& s = State();
    s.pass.reset();
    if (s.reshapePending) ShapeBackBuffer();
}

void ClearFrame(Colour colour) { FillClipped(0, 0, ScreenWidth, ScreenHeight, Pixel(colour)); }

void FillRect(int x, int y, int width, int height, Colour colour) {
    if (width <= 0 || height <= 0) return;
    FillClipped(x, y, std::int64_t{x} + width, std::int64_t{y} + height, Pixel(colour));
}

// The pixels (i, j) with (i - x)^2 + (j - y)^2 <= radius^2, on the device
// pixels: a device pixel is painted when its top-left corner, in surface
// coordinates, lies in the disc. At a whole scale k that is the same rule
// on the device pixels with centre (kx, ky) and radius kr.
void FillCircle(int x, int y, int radius, Colour colour) {
    const double scale = State().scale;
    if (radius < 0 || State().backBuffer.isNull()) return;
    if (scale == std::floor(scale)) {
        const auto k = static_cast<std::int64_t>(scale);
        FillDiscExactly(k * x, k * y, k * radius, Pixel(colour));
    } else {
        FillDisc(scale * x, scale * y, scale * radius, Pixel(colour));
    }
}

// From (x, y) to (x + width - s, y + height - t). Along the longer axis
// every pixel is drawn; the other coordinate is the exact one rounded,
// halves upwards, so horizontal, vertical and 45-degree lines are exact.
void DrawLine(int x, int y, int width, int height, Colour colour) {
    if (width == 0 || height == 0) return;
    {
        const QRgb c = Pixel(colour);
        const std::int64_t dx = std::int64_t{width} - Sign(width);
        const std::int64_t dy = std::int64_t{height} - Sign(height);
        const bool alongX = std::abs(dx) >= std::abs(dy);
        const std::int64_t n = alongX ? std::abs(dx) : std::abs(dy);
        if (n == 0) {
            FillClipped(x, y, std::int64_t{x} + 1, std::int64_t{y} + 1, c);
            return;
        }
        const std::int64_t major0 = alongX ? x : y;
        const std::int64_t minor0 = alongX ? y : x;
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
}

void SetTextTransparent() { State().textTransparent = true; }

void DrawString(const std::string& text, int x, int y, Colour colour, Colour background) {
    Backend& s = State();
    const QString string = QString::fromUtf8(text);
    const QFont& font = CurrentFont();
    const QFontMetricsF metrics(font);
    const bool box = !s.textTransparent;
    const double width = TextWidth(string, font);
    if (s.pass) s.texts.push_back({text, QRectF(x, y, width, metrics.height())});
    if (box) {
        // The measured box, widened to whole device pixels so that it
        // covers the text.
        const std::int64_t left = DeviceEdge(x);
        const std::int64_t top = DeviceEdge(y);
        FillDevice(left, top, left + static_cast<std::int64_t>(std::ceil(width * s.scale)),
                   top + static_cast<std::int64_t>(std::ceil(metrics.height() * s.scale)), Pixel(background));
    }
    Paint([&](QPainter& p) {
        p.setPen(Opaque(colour));
        qreal left = x;
        for (const Run& run : SplitRuns(string)) {
            const QFont runFont = RunFont(run, font);
            p.setFont(runFont);
            p.drawText(QPointF(left, y + metrics.ascent()), run.text);
            left += QFontMetricsF(runFont).horizontalAdvance(run.text);
        }
    });
}

double MeasureTextWidth(const std::string& text) {
    return TextWidth(QString::fromUtf8(text), CurrentFont());
}

double MeasureTextHeight(const std::string&) { return Metrics().height(); }

// A family installed here is used as named; "" and any other family mean
// the user-interface font, in the weight asked for.
void PrepareFont(int number, const std::string& family, int size, bool bold) {
    const QString name = QString::fromUtf8(family);
    QFont font(!name.isEmpty() && QFontDatabase::hasFamily(name) ? name : InterfaceFontFamily());
    font.setPixelSize(std::max(1, size));
    font.setBold(bold);
    State().fonts[number] = font;
}

void UseFont(int number) { State().currentFont = number; }

}  // namespace qtbackend::service
