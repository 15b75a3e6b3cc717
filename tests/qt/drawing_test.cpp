// Pixels of the drawing operations on the back buffer, and the present.
#include "tests/qt/qt_fixture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cmath>

#include <sys/resource.h>

namespace {

// The background the fixture clears to. Pixel searches pass it as the colour that counts as
// unpainted.
const QColor Black(0, 0, 0);

// Gives each test an open drawing pass on a black surface. A test that ends the pass itself opens
// another before it returns, because TearDown ends one.
class DrawingTest : public QtBackendTest {
protected:
    void SetUp() override {
        QtBackendTest::SetUp();
        // A fatal failure in SetUp skips the test body, so no test draws without a pass.
        ASSERT_TRUE(BeginDrawing());
        ClearFrame(PackColour(0, 0, 0));
    }
    void TearDown() override { EndDrawing(); }
};

// The expected pixels of a rectangle, clipped to the surface. The right and lower edges are
// exclusive: -5,-5 with size 10x10 leaves x and y from 0 to 4, which is 25 pixels.
std::set<std::pair<int, int>> Rect(int x, int y, int w, int h) {
    std::set<std::pair<int, int>> pixels;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (i >= 0 && i < ScreenWidth && j >= 0 && j < ScreenHeight) pixels.insert({i, j});
    return pixels;
}

TEST_F(DrawingTest, ColoursUseThePackedLayoutAndIgnoreAlpha) {
    struct Case {
        Colour colour;
        QColor expected;
    };
    const Case cases[] = {
        {PackColour(255, 0, 0), QColor(255, 0, 0)},
        {PackColour(0, 255, 0), QColor(0, 255, 0)},
        {PackColour(0, 0, 255), QColor(0, 0, 255)},
        {PackColourAlpha(10, 20, 30, 0), QColor(10, 20, 30)},
        {PackColourAlpha(10, 20, 30, 128), QColor(10, 20, 30)},
        {PackColourAlpha(200, 100, 50, 255), QColor(200, 100, 50)},
    };
    for (const Case& c : cases) {
        ClearFrame(PackColour(0, 0, 0));
        FillRect(10, 10, 5, 5, c.colour);
        // The pixel is the middle of the square, which covers 10 to 14 both ways. Even alpha 0
        // must paint the full colour.
        EXPECT_EQ(Pixel(12, 12), c.expected) << std::hex << c.colour;
        // Painting twice with a translucent colour must not blend.
        FillRect(10, 10, 5, 5, c.colour);
        // Blending would show already: alpha 128 over black would turn 10,20,30 into about
        // 5,10,15.
        EXPECT_EQ(Pixel(12, 12), c.expected) << std::hex << c.colour;
    }
}

TEST_F(DrawingTest, FillRectCoversExactlyItsPixels) {
    struct Case {
        int x, y, w, h;
    };
    const Case cases[] = {
        {10, 20, 30, 5}, {0, 0, 1, 1}, {-5, -5, 10, 10}, {795, 590, 20, 20},
        {100, 100, 0, 10}, {100, 100, 10, 0}, {100, 100, -10, 10}, {0, 80, 800, 600},
    };
    for (const Case& c : cases) {
        ClearFrame(PackColour(0, 0, 0));
        FillRect(c.x, c.y, c.w, c.h, Red);
        // A width or height of zero or less must paint nothing.
        const auto expected = (c.w > 0 && c.h > 0) ? Rect(c.x, c.y, c.w, c.h) : std::set<std::pair<int, int>>{};
        // Looks two pixels beyond the rectangle so that paint spilling over an edge is caught. The
        // absolute values keep the search area valid for negative sizes, and the intersection
        // below keeps it on the surface.
        const QRect around(std::max(0, c.x - 2), std::max(0, c.y - 2), std::abs(c.w) + 4, std::abs(c.h) + 4);
        EXPECT_EQ(PaintedPixels(around.intersected(QRect(0, 0, 800, 600)), Black), expected)
            << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

// Surface pixels are whole blocks of device pixels on a high-density
// screen (the suite also runs with QT_SCALE_FACTOR=2).
TEST_F(DrawingTest, BackBufferIsAtTheDevicePixelRatio) {
    const qreal ratio = qtbackend::GameWindowWidget()->devicePixelRatio();
    FillRect(10, 10, 3, 2, Red);
    // A diagonal of three pixels: 20,10 then 21,11 and 22,12.
    DrawLine(20, 10, 3, 3, Red);
    const QImage& image = qtbackend::BackBuffer();
    RecordProperty("ratio", std::to_string(ratio));
    EXPECT_EQ(image.devicePixelRatio(), ratio);
    // The image is counted in device pixels: at ratio 2 it is 1600x1200, while drawing still uses
    // 800x600 coordinates.
    EXPECT_EQ(image.size(), QSize(static_cast<int>(800 * ratio), static_cast<int>(600 * ratio)));
    // At a fractional ratio a surface pixel does not cover a whole number of device pixels, so the
    // exact comparison below applies to whole ratios only.
    if (ratio != std::floor(ratio)) GTEST_SKIP() << "fractional ratio";
    const int r = static_cast<int>(ratio);
    for (int dy = 0; dy < 20 * r; ++dy) {
        for (int dx = 0; dx < 30 * r; ++dx) {
            // Integer division maps a device pixel to its surface pixel: at ratio 2, device
            // columns 20 and 21 both belong to surface column 10.
            const int x = dx / r, y = dy / r;
            const bool inside = (x >= 10 && x < 13 && y >= 10 && y < 12) || (x >= 20 && x < 23 && x - 20 == y - 10);
            ASSERT_EQ(image.pixelColor(dx, dy), inside ? QColor(255, 0, 0) : Black) << dx << "," << dy;
        }
    }
}

TEST_F(DrawingTest, ClearFrameFillsEverythingAlsoOutsideAPass) {
    // Ends the pass from SetUp so that the next clear happens outside one.
    EndDrawing();
    ClearFrame(PackColour(0, 0, 200));
    EXPECT_EQ(Pixel(0, 0), QColor(0, 0, 200));
    EXPECT_EQ(Pixel(799, 599), QColor(0, 0, 200));
    EXPECT_EQ(Pixel(400, 300), QColor(0, 0, 200));
    // Opened again for the second clear, made inside a pass with alpha 0, and for TearDown.
    ASSERT_TRUE(BeginDrawing());
    ClearFrame(PackColourAlpha(1, 2, 3, 0));
    EXPECT_EQ(Pixel(799, 0), QColor(1, 2, 3));
}

TEST_F(DrawingTest, FillCircleIsTheDiscAroundItsCentre) {
    for (int r : {0, 1, 5, 9}) {
        ClearFrame(PackColour(0, 0, 0));
        FillCircle(100, 100, r, Red);
        // The exact disc by the distance rule. Radius 0 is the centre alone, radius 1 a cross of
        // five pixels, and at radius 5 the offset 3,4 is just inside, as 9 + 16 = 25.
        std::set<std::pair<int, int>> expected;
        for (int j = -r; j <= r; ++j)
            for (int i = -r; i <= r; ++i)
                if (i * i + j * j <= r * r) expected.insert({100 + i, 100 + j});
        // Reaches two pixels past the disc on each side: for radius 5 it spans 93 to 107 around
        // the centre at 100.
        EXPECT_EQ(PaintedPixels(QRect(100 - r - 2, 100 - r - 2, 2 * r + 5, 2 * r + 5), Black), expected)
            << "radius " << r;
    }
    // Half off the surface: the visible part only, no wrap-around.
    ClearFrame(PackColour(0, 0, 0));
    FillCircle(0, 300, 5, Red);
    EXPECT_EQ(Pixel(5, 300), QColor(255, 0, 0));
    // In a row-by-row buffer, a write left of column 0 lands at the end of the row above. Both row
    // 300 and row 299 are therefore checked at the right edge.
    EXPECT_EQ(Pixel(799, 300), Black);
    EXPECT_EQ(Pixel(799, 299), Black);
}

// Width and height count pixels from the start point, with the sign giving the direction. The end
// is x + w - 1 for a positive w and x + w + 1 for a negative one: 20 with -5 ends at 16. If either
// is zero, nothing is drawn.
TEST_F(DrawingTest, DrawLineRunsToTheEndPointRule) {
    struct Case {
        int x, y, w, h;
        std::vector<std::pair<int, int>> expected;
    };
    // Exact diagonals built by stepping both coordinates. The 14-pixel ones run from 93 to 106,
    // and from 107 back to 94.
    std::vector<std::pair<int, int>> diagonal, antiDiagonal, upwards, spike, backSpike;
    for (int i = 0; i < 5; ++i) diagonal.push_back({10 + i, 10 + i});
    for (int i = 0; i < 5; ++i) antiDiagonal.push_back({20 - i, 10 + i});
    for (int i = 0; i < 5; ++i) upwards.push_back({10 + i, 20 - i});
    for (int i = 0; i < 14; ++i) spike.push_back({93 + i, 93 + i});
    for (int i = 0; i < 14; ++i) backSpike.push_back({107 - i, 93 + i});
    const Case cases[] = {
        {10, 10, 5, 1, {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}}},
        {10, 10, 1, 4, {{10, 10}, {10, 11}, {10, 12}, {10, 13}}},
        {20, 10, -5, 1, {{16, 10}, {17, 10}, {18, 10}, {19, 10}, {20, 10}}},
        {10, 20, 1, -3, {{10, 18}, {10, 19}, {10, 20}}},
        {10, 10, 1, 1, {{10, 10}}},
        {10, 10, -1, -1, {{10, 10}}},
        {10, 10, 5, 5, diagonal},
        {20, 10, -5, 5, antiDiagonal},
        {10, 20, 5, -5, upwards},
        {93, 93, 14, 14, spike},
        {107, 93, -14, 14, backSpike},
        {10, 10, 0, 5, {}},
        {10, 10, 5, 0, {}},
        {10, 10, 0, 0, {}},
    };
    for (const Case& c : cases) {
        ClearFrame(PackColour(0, 0, 0));
        DrawLine(c.x, c.y, c.w, c.h, Red);
        // Turned into a set so that the order in which a case lists its pixels does not matter.
        const std::set<std::pair<int, int>> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(PaintedPixels(QRect(0, 0, 130, 130), Black), expected)
            << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST_F(DrawingTest, SteepAndShallowLinesHaveOnePixelPerStepAndBothEnds) {
    struct Case {
        int x, y, w, h;
    };
    const Case cases[] = {{10, 10, 30, 7}, {40, 10, -30, 7}, {10, 10, 7, 30}, {10, 50, 7, -30}};
    for (const Case& c : cases) {
        ClearFrame(PackColour(0, 0, 0));
        DrawLine(c.x, c.y, c.w, c.h, Red);
        // The last pixel by the same end rule: 40,10 with -30,7 ends at 11,16.
        const int endX = c.x + c.w - (c.w > 0 ? 1 : -1);
        const int endY = c.y + c.h - (c.h > 0 ? 1 : -1);
        const auto painted = PaintedPixels(QRect(0, 0, 60, 60), Black);
        EXPECT_TRUE(painted.count({c.x, c.y})) << c.w << "x" << c.h;
        EXPECT_TRUE(painted.count({endX, endY})) << c.w << "x" << c.h;
        // The longer side sets the number of pixels, 30 in each of these cases. More would mean
        // doubled steps, fewer would mean gaps.
        EXPECT_EQ(painted.size(), static_cast<std::size_t>(std::max(std::abs(c.w), std::abs(c.h))))
            << c.w << "x" << c.h;
        // Connected: every pixel but the ends touches two others.
        for (const auto& [px, py] : painted) {
            // Counts painted pixels among the eight around this one, diagonals included. The bound
            // is one because an end of the line has a single neighbour.
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && painted.count({px + dx, py + dy})) ++neighbours;
            EXPECT_GE(neighbours, 1);
        }
    }
}

TEST_F(DrawingTest, HugeLinesAreClippedToTheSurface) {
    // Ends at column 99999999, so the line crosses the whole of row 5. Both coordinates and the
    // length are close to the limits of a 32-bit int.
    DrawLine(-2000000000, 5, 2100000000, 1, Red);
    EXPECT_EQ(PaintedPixels(QRect(0, 4, 800, 3), Black), Rect(0, 5, 800, 1));
    ClearFrame(PackColour(0, 0, 0));
    // Starts a billion pixels outside on both axes, yet must still pass exactly through 0,0 and
    // 599,599. The black pixel at 600,599 shows that clipping has not shifted it sideways.
    DrawLine(-1000000000, -1000000000, 2000000000, 2000000000, Red);
    EXPECT_EQ(Pixel(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(Pixel(599, 599), QColor(255, 0, 0));
    EXPECT_EQ(Pixel(600, 599), Black);
    // The square of this radius is 4e18, far beyond 32 bits. The disc covers the whole surface,
    // and the corner checked next is not on the diagonal drawn before.
    FillCircle(400, 300, 2000000000, Red);
    EXPECT_EQ(Pixel(799, 599), QColor(255, 0, 0));
}

// Adds two prepared fonts to the open pass: number 4 at 14 pixels, regular, and number 1 at 32
// pixels, bold, which starts out selected.
class TextTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        PrepareFont(4, "", 14, false);
        PrepareFont(1, "", 32, true);
        UseFont(1);
    }
};

// The extent of the pixels of one colour in an area.
QRect Extent(const QRect& area, const QColor& colour) {
    // Starts as a null rectangle and grows by each matching pixel, so it stays empty when the
    // colour is absent. The match is exact: blended edge pixels of letters do not count.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Pixel(x, y) == colour) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(TextTest, BoxOfTheMeasuredSizeIsFilledWithTheBackground) {
    const std::string text = "GAME PAUSED";
    const double w = MeasureTextWidth(text);
    const double h = MeasureTextHeight(text);
    DrawString(text, 100, 200, PackColour(255, 255, 0), PackColour(0, 0, 255));
    // The search starts ten pixels left of and above the text position, so a box that begins too
    // early is seen too.
    const QRect box = Extent(QRect(90, 190, 400, 100), QColor(0, 0, 255));
    EXPECT_EQ(box.topLeft(), QPoint(100, 200));
    // Measured sizes are fractional while the box covers whole pixels, so it is rounded up: a
    // width of 210.3 would give 211.
    EXPECT_EQ(box.width(), static_cast<int>(std::ceil(w)));
    EXPECT_EQ(box.height(), static_cast<int>(std::ceil(h)));
    // The text itself is painted in its colour inside the box.
    EXPECT_FALSE(Extent(box, QColor(255, 255, 0)).isEmpty());
}

TEST_F(TextTest, DefaultBackgroundIsBlack) {
    ClearFrame(PackColour(0, 100, 0));
    DrawString("Lives:", 50, 50, PackColour(255, 255, 255));
    EXPECT_EQ(Pixel(50, 50), Black);
    // The pixel just left of the text position keeps the green, so the box begins exactly at x.
    EXPECT_EQ(Pixel(49, 50), QColor(0, 100, 0));
}

TEST_F(TextTest, TransparentTextHasNoBoxUntilTheNextPass) {
    ClearFrame(PackColour(0, 100, 0));
    DrawString("..", 50, 50, PackColour(255, 255, 255), PackColour(0, 0, 255));
    // Dots leave the upper left corner of their box free of ink, so this pixel shows the
    // background and not the text.
    EXPECT_EQ(Pixel(50, 50), QColor(0, 0, 255));
    // Holds for the rest of this pass, so the blue passed to the next DrawString must not appear.
    SetTextTransparent();
    DrawString("..", 50, 150, PackColour(255, 255, 255), PackColour(0, 0, 255));
    EXPECT_EQ(Pixel(50, 150), QColor(0, 100, 0));
    EXPECT_TRUE(Extent(QRect(40, 140, 100, 60), QColor(0, 0, 255)).isEmpty());
    EndDrawing();
    // A new pass brings the boxes back. Each of the three texts has a row of its own, so none is
    // judged by what an earlier one left.
    ASSERT_TRUE(BeginDrawing());
    DrawString("..", 50, 250, PackColour(255, 255, 255), PackColour(0, 0, 255));
    EXPECT_EQ(Pixel(50, 250), QColor(0, 0, 255));
}

TEST_F(TextTest, MetricsAreRealValuedAndFollowTheSelectedFont) {
    UseFont(4);
    const double small = MeasureTextWidth("Score: 120");
    const double smallHeight = MeasureTextHeight("Wg");
    UseFont(1);
    const double large = MeasureTextWidth("Score: 120");
    EXPECT_GT(small, 0.0);
    // The sizes are 32 and 14 pixels, a ratio of about 2.29. The bound of 1.8 leaves room for
    // differences of weight and rounding.
    EXPECT_GT(large, 1.8 * small);
    EXPECT_GT(MeasureTextHeight("Wg"), 1.8 * smallHeight);
    // The height is the font's, whatever the text.
    EXPECT_EQ(MeasureTextHeight("a"), MeasureTextHeight("Wg"));
    EXPECT_EQ(MeasureTextWidth(""), 0.0);
    // Widths add up along a text; the tolerance of one pixel is for rounding.
    EXPECT_NEAR(MeasureTextWidth("WWWW"), 2 * MeasureTextWidth("WW"), 1.0);
}

// The family the program names, "" and any other family this desktop lacks
// all give the interface font, in the size and weight asked for: Inter where
// it is installed (the set-up installs it), else the desktop's own.
TEST_F(TextTest, FontsAreThePixelSizedInterfaceFont) {
    const QString interfaceFamily = qtbackend::InterfaceFontFamily();
    // Follows the rule the backend is expected to use, so the test holds on desktops with and
    // without this family.
    if (QFontDatabase::hasFamily(QStringLiteral("Inter"))) {
        EXPECT_EQ(interfaceFamily, QStringLiteral("Inter"));
    } else {
        EXPECT_EQ(interfaceFamily, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    }
    PrepareFont(0, "", 116, true);
    PrepareFont(5, "", 12, false);
    PrepareFont(7, "No Such Family Anywhere", 20, true);  // unknown: the same
    struct Case {
        int number;
        int pixels;
        bool bold;
    };
    for (const Case& c : {Case{0, 116, true}, Case{5, 12, false}, Case{7, 20, true}}) {
        const QFont font = qtbackend::PreparedFont(c.number);
        EXPECT_EQ(font.family(), interfaceFamily) << c.number;
        // QFont gives the family asked for, QFontInfo the one really matched. Checking both shows
        // a silent substitution by the font system.
        EXPECT_EQ(QFontInfo(font).family(), interfaceFamily) << c.number;
        EXPECT_EQ(font.pixelSize(), c.pixels) << c.number;
        EXPECT_EQ(font.bold(), c.bold) << c.number;
    }
    UseFont(0);
    // The measured height is that of a line, ascent and descent together, which here must exceed
    // the 116 pixels of the font size.
    EXPECT_GT(MeasureTextHeight("Wg"), 116.0);
}

// A family that is installed is used as named (DejaVu is in the set-up).
TEST_F(TextTest, AnInstalledFamilyIsUsedAsNamed) {
    const QString other = QStringLiteral("DejaVu Sans Mono");
    // Asserted first, because without the family the fallback to the interface font would apply
    // and the check below would test nothing.
    ASSERT_TRUE(QFontDatabase::hasFamily(other));
    PrepareFont(6, other.toStdString(), 14, false);
    // Asks QFontInfo, since the QFont alone would repeat the requested name even if another family
    // were used.
    EXPECT_EQ(QFontInfo(qtbackend::PreparedFont(6)).family(), other);
}

TEST_F(TextTest, CoffinEmojiIsPainted) {
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji"))) {
        GTEST_SKIP() << "the colour emoji font is not installed";
    }
    UseFont(2);
    PrepareFont(2, "", 64, true);
    const std::string coffin = "\xE2\x9A\xB0\xEF\xB8\x8F";
    // Without a box, every pixel that is not black comes from the glyph itself.
    SetTextTransparent();
    DrawString(coffin, 100, 100, PackColour(255, 255, 255));
    const int w = static_cast<int>(std::ceil(MeasureTextWidth(coffin)));
    const int h = static_cast<int>(std::ceil(MeasureTextHeight(coffin)));
    // Rules out a missing or zero-width glyph before the loops below depend on the width.
    ASSERT_GT(w, 10);
    // Drawn, and in colour: some pixel is not a grey of the white pen.
    int coloured = 0;
    for (int y = 100; y < 100 + h; ++y)
        for (int x = 100; x < 100 + w; ++x) {
            const QColor c = Pixel(x, y);
            // White text over black gives greys, with equal channels even at smoothed edges. A gap
            // of more than 40 between channels therefore needs a coloured glyph.
            if (std::abs(c.red() - c.blue()) > 40 || std::abs(c.red() - c.green()) > 40) ++coloured;
        }
    EXPECT_GT(coloured, 20);
    // All of it inside the measured width, which centring relies on.
    const auto painted = PaintedPixels(QRect(60, 60, 200, 160), Black);
    ASSERT_FALSE(painted.empty());
    for (const auto& [px, py] : painted) {
        // One pixel of tolerance on each side: the box itself covers columns 100 to 99 + w.
        EXPECT_GE(px, 99);
        EXPECT_LE(px, 100 + w);
    }
}

// The device pixels of the back buffer whose colour differs between two
// images of it.
std::vector<QPoint> Changed(const QImage& before, const QImage& after) {
    // Expects two images of the same size and compares device pixels, not surface pixels, because
    // the reach is given in device pixels too.
    std::vector<QPoint> changed;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) changed.emplace_back(x, y);
    return changed;
}

// What the drawing cache keeps of a text and compares before copying it is
// its reach: every pixel any text of the game's fonts changes lies inside
// it, drawn over black and over white, at whole, fractional and shrinking
// scales, also half off the surface.
TEST_F(TextTest, EveryPixelATextChangesIsInsideItsReach) {
    struct Case {
        int font;
        const char* text;
        int x, y;
    };
    const Case cases[] = {
        {0, "ZORVANDER", 37, 19},
        {1, "Press Return to Play", 236, 501},
        {1, "WWWWWWWWWWWWWWWW: 99999999", 5, 200},
        {2, "GAME OVER", 245, 31},
        {2, "\xE2\x9A\xB0\xEF\xB8\x8F", 368, 171},
        {3, "Use \xE2\x86\x90 \xE2\x86\x92 to move, space to fire", 270, 320},
        {3, "Famous Zorvanders", -40, 120},
        {4, "Score: 1250", 10, 570},
        {5, "Depth Charges: 17", 760, 590},
        {5, "150", 503, 306},
    };
    // The index is the font number; each entry holds the pixel size and 1 for bold.
    const int sizes[][2] = {{116, 1}, {32, 1}, {64, 1}, {16, 1}, {14, 0}, {12, 0}};
    for (int i = 0; i < 6; ++i) PrepareFont(i, "", sizes[i][0], sizes[i][1] != 0);
    // Turned off so that the pixels come from drawing the text itself and not from a kept copy.
    qtbackend::SetDrawingCache(false);
    // The sizes give scales of 1.8 and 0.75 against the 800x600 surface; 0x0 stands for the
    // window's own size.
    for (const QSize& shown : {QSize(0, 0), QSize(1440, 1080), QSize(600, 450)}) {
        // The shown size is changed between passes, and the next BeginDrawing starts one at the
        // new size.
        EndDrawing();
        qtbackend::SetShownSize(shown.width(), shown.height());
        ASSERT_TRUE(BeginDrawing());
        // Has to be repeated for each size, as the setting ends with its pass. With a box, the
        // background would count as changed pixels too.
        SetTextTransparent();
        for (const Case& c : cases) {
            UseFont(c.font);
            // Taken once for both backgrounds, since it depends on the font, the text, the place
            // and the scale, but not on what lies under the text.
            const QRect reach = qtbackend::TextReach(c.text, c.x, c.y);
            for (const Colour under : {PackColour(0, 0, 0), PackColour(255, 255, 255)}) {
                ClearFrame(under);
                // A deep copy, because BackBuffer refers to the image that the next call draws on.
                const QImage before = qtbackend::BackBuffer().copy();
                DrawString(c.text, c.x, c.y, Yellow);
                for (const QPoint& p : Changed(before, qtbackend::BackBuffer())) {
                    ASSERT_TRUE(reach.contains(p)) << "\"" << c.text << "\" at " << c.x << "," << c.y << " shown at "
                                                   << shown.width() << "x" << shown.height() << ": device pixel "
                                                   << p.x() << "," << p.y() << " outside the reach";
                }
            }
        }
    }
    // The shown size and the cache setting belong to the backend and outlast this test, so both
    // are put back before the pass that TearDown ends is opened.
    EndDrawing();
    qtbackend::SetShownSize(0, 0);
    qtbackend::SetDrawingCache(true);
    ASSERT_TRUE(BeginDrawing());
}

TEST_F(DrawingTest, PresentShowsTheBackBufferInTheWindow) {
    FillRect(0, 0, 800, 600, PackColour(0, 0, 0));
    FillRect(100, 50, 20, 10, PackColour(0, 255, 0));
    // The drawing is completed before it is presented.
    EndDrawing();
    PresentFrame();
    QWidget* view = qtbackend::GameViewWidget();
    QWindow* window = qtbackend::GameWindowWidget()->windowHandle();
    // The grab below takes coordinates within the window, so the view's offset in it has to be
    // added.
    const QPoint origin = view->mapTo(view->window(), QPoint(0, 0));
    const QImage shown =
        window->screen()->grabWindow(window->winId(), origin.x(), origin.y(), 800, 600).toImage();
    ASSERT_FALSE(shown.isNull());
    // The grabbed image may have more pixels than the surface: at ratio 2, surface column 105 is
    // image column 210.
    const qreal ratio = shown.devicePixelRatio();
    EXPECT_EQ(shown.pixelColor(static_cast<int>(105 * ratio), static_cast<int>(55 * ratio)), QColor(0, 255, 0));
    // Column 99 is the last one left of the green rectangle, so a picture shifted or stretched by
    // a pixel to the left would fail here.
    EXPECT_EQ(shown.pixelColor(static_cast<int>(99 * ratio), static_cast<int>(55 * ratio)), QColor(0, 0, 0));
    ASSERT_TRUE(BeginDrawing());
}

struct ThreadUsage {
    double cpuSeconds = 0.0;
    long voluntarySwitches = 0;  // times the thread blocked (slept)
};

ThreadUsage Usage() {
    rusage usage{};
    // RUSAGE_THREAD counts the calling thread alone, so work on other threads of the process does
    // not disturb the figures. User and system time are added, with microseconds turned into
    // seconds.
    getrusage(RUSAGE_THREAD, &usage);
    return {static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
            usage.ru_nvcsw};
}

// PresentFrame waits for the display refresh by sleeping: many presents
// take at least their refresh periods of wall time, the thread blocks in
// them (a spinning wait, preempted on a busy machine, does not) and uses
// little CPU time.
TEST_F(DrawingTest, PresentSleepsUntilTheNextRefresh) {
    EndDrawing();
    const int frames = 30;
    const double period = 1.0 / qtbackend::RefreshRate();
    // One present before the clock starts, so that the measured ones begin just after a refresh
    // and not at a random point between two.
    PresentFrame();
    const auto wallStart = std::chrono::steady_clock::now();
    const ThreadUsage start = Usage();
    for (int i = 0; i < frames; ++i) PresentFrame();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const ThreadUsage end = Usage();
    const double cpu = end.cpuSeconds - start.cpuSeconds;
    // One period fewer than the frames, as the first wait may be shorter: at 60 Hz, 30 presents
    // must take at least 29/60, about 0.48 seconds.
    EXPECT_GE(wall, (frames - 1) * period);
    // A wait that sleeps blocks about once per present; asking for 15 in 30 leaves room for
    // presents that come late and need no sleep.
    EXPECT_GE(end.voluntarySwitches - start.voluntarySwitches, frames / 2);
    // A spinning wait would use nearly as much CPU time as wall time, so half is a wide margin
    // even on a slow machine.
    EXPECT_LT(cpu, 0.5 * wall) << "cpu " << cpu << " s over " << wall << " s";
    ASSERT_TRUE(BeginDrawing());
}

}  // namespace
