// The drawing surface: an 800 x 600 back buffer at the screen's device
// pixel ratio. Shapes are rasterised here in whole surface pixels (no
// antialiasing); text goes through QPainter in the prepared fonts.
#include "platform/qt/internal.h"
#include "platform/qt/qt_backend.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qtbackend {

namespace {

// Alpha never changes how anything is painted.
QColor Opaque(Colour colour) {
    return QColor(ColourRed(colour), ColourGreen(colour), ColourBlue(colour));
}

void SetUpPainter(QPainter& painter) {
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

// Fills the surface pixels [left, right) x [top, bottom), clipped to the
// surface; 64-bit so that any int arguments are safe.
void FillClipped(QPainter& painter, std::int64_t left, std::int64_t top, std::int64_t right,
                 std::int64_t bottom, const QColor& colour) {
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, ScreenWidth);
    bottom = std::min<std::int64_t>(bottom, ScreenHeight);
    if (left >= right || top >= bottom) return;
    painter.fillRect(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                           static_cast<int>(bottom - top)),
                     colour);
}

std::int64_t Sign(std::int64_t v) { return (v > 0) - (v < 0); }

// floor(a / b) for b > 0.
std::int64_t FloorDiv(__int128 a, __int128 b) {
    __int128 q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return static_cast<std::int64_t>(q);
}

std::int64_t IntegerSqrt(std::int64_t v) {
    auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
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

void PaintBackBuffer(QPainter& painter) {
    const Backend& s = State();
    const QRect area(0, 0, ScreenWidth, ScreenHeight);
    if (s.backBuffer.isNull()) {
        painter.fillRect(area, Qt::black);
        return;
    }
    painter.drawImage(area, s.backBuffer);
}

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
    const qreal ratio = std::max<qreal>(1.0, s.window->devicePixelRatio());
    s.backBuffer = QImage(static_cast<int>(std::ceil(ScreenWidth * ratio)),
                          static_cast<int>(std::ceil(ScreenHeight * ratio)), QImage::Format_RGB32);
    if (s.backBuffer.isNull()) return false;
    s.backBuffer.setDevicePixelRatio(ratio);
    s.backBuffer.fill(Qt::black);
    return true;
}

bool BeginDrawing() {
    Backend& s = State();
    if (s.backBuffer.isNull()) return false;
    s.pass.reset();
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

void EndDrawing() { State().pass.reset(); }

void ClearFrame(Colour colour) {
    Paint([&](QPainter& p) { FillClipped(p, 0, 0, ScreenWidth, ScreenHeight, Opaque(colour)); });
}

void FillRect(int x, int y, int width, int height, Colour colour) {
    if (width <= 0 || height <= 0) return;
    Paint([&](QPainter& p) {
        FillClipped(p, x, y, std::int64_t{x} + width, std::int64_t{y} + height, Opaque(colour));
    });
}

// The pixels (i, j) with (i - x)^2 + (j - y)^2 <= radius^2.
void FillCircle(int x, int y, int radius, Colour colour) {
    if (radius < 0) return;
    Paint([&](QPainter& p) {
        const QColor c = Opaque(colour);
        const std::int64_t r = radius;
        const std::int64_t first = std::max<std::int64_t>(-r, -std::int64_t{y});
        const std::int64_t last = std::min<std::int64_t>(r, ScreenHeight - 1 - std::int64_t{y});
        for (std::int64_t dy = first; dy <= last; ++dy) {
            const std::int64_t half = IntegerSqrt(r * r - dy * dy);
            FillClipped(p, x - half, y + dy, x + half + 1, y + dy + 1, c);
        }
    });
}

// From (x, y) to (x + width - s, y + height - t). Along the longer axis
// every pixel is drawn; the other coordinate is the exact one rounded,
// halves upwards, so horizontal, vertical and 45-degree lines are exact.
void DrawLine(int x, int y, int width, int height, Colour colour) {
    if (width == 0 || height == 0) return;
    Paint([&](QPainter& p) {
        const QColor c = Opaque(colour);
        const std::int64_t dx = std::int64_t{width} - Sign(width);
        const std::int64_t dy = std::int64_t{height} - Sign(height);
        const bool alongX = std::abs(dx) >= std::abs(dy);
        const std::int64_t n = alongX ? std::abs(dx) : std::abs(dy);
        if (n == 0) {
            FillClipped(p, x, y, std::int64_t{x} + 1, std::int64_t{y} + 1, c);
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
                FillClipped(p, lo, runMinor, hi, runMinor + 1, c);
            } else {
                FillClipped(p, runMinor, lo, runMinor + 1, hi, c);
            }
            runStart = i;
            runMinor = minor;
        }
    });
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
    Paint([&](QPainter& p) {
        if (box) {
            // The measured box, widened to whole device pixels so that it
            // covers the text.
            const qreal ratio = s.backBuffer.devicePixelRatio();
            const qreal w = std::ceil(width * ratio) / ratio;
            const qreal h = std::ceil(metrics.height() * ratio) / ratio;
            p.fillRect(QRectF(x, y, w, h), Opaque(background));
        }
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
