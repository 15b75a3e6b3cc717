// How the surface is shown: the field and its bars for any shown size, the
// painting at a scale (rectangle edges, round circles, sharp text), full
// screen with its bar and pointer, the menus from the keyboard, and the
// window's size and icon. Runs on an offscreen screen of 1920 x 1080 (and
// the placement test also on a small one).
#include "tests/qt/qt_fixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <functional>

namespace {

using qtbackend::IsFullScreen;
using qtbackend::SetFullScreen;
using qtbackend::SetShownSize;

const QColor BlackColour(0, 0, 0);
const QColor RedColour(255, 0, 0);
const QColor GreenColour(0, 255, 0);

QWindow* Handle() { return qtbackend::GameWindowWidget()->windowHandle(); }

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Handle(), key, modifiers);
}

QColor Device(int u, int v) { return qtbackend::BackBuffer().pixelColor(u, v); }

// Every test starts and ends with the window deciding the shown size.
class ShowingTest : public QtBackendTest {
protected:
    void TearDown() override { SetShownSize(0, 0); }

    // Shows the surface at that size and starts a pass on a black frame.
    static void DrawAt(const QSize& shown) {
        SetShownSize(shown.width(), shown.height());
        ASSERT_TRUE(BeginDrawing());
        ClearFrame(Black);
    }
};

TEST(FieldRect, KeepsFourThirdsCentredBetweenBars) {
    struct Case {
        QSize shown;
        QRect field;
    };
    const Case cases[] = {
        {{800, 600}, {0, 0, 800, 600}},
        {{1920, 1080}, {240, 0, 1440, 1080}},
        {{3840, 2160}, {480, 0, 2880, 2160}},
        {{1600, 1200}, {0, 0, 1600, 1200}},
        {{1024, 1024}, {0, 128, 1024, 768}},
        {{1000, 700}, {33, 0, 933, 700}},
        {{400, 300}, {0, 0, 400, 300}},
        {{0, 0}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qtbackend::FieldRectFor(c.shown), c.field) << c.shown.width() << "x" << c.shown.height();
    }
}

TEST_F(ShowingTest, ShownSizeSetsTheScaleTheBackBufferAndTheBars) {
    struct Case {
        QSize shown;
        double scale;
    };
    const Case cases[] = {{{1920, 1080}, 1.8}, {{3840, 2160}, 3.6}, {{1600, 1200}, 2.0}, {{1024, 1024}, 1.28}};
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.shown.width()) + "x" + std::to_string(c.shown.height());
        DrawAt(c.shown);
        ClearFrame(SkyBlue);
        FillRect(0, 0, 1, 1, White);
        FillRect(799, 599, 1, 1, Yellow);
        EndDrawing();
        const QRect field = qtbackend::FieldRect();
        EXPECT_EQ(qtbackend::ShownSize(), c.shown) << name;
        EXPECT_EQ(field, qtbackend::FieldRectFor(c.shown)) << name;
        EXPECT_DOUBLE_EQ(qtbackend::Scale(), c.scale) << name;
        EXPECT_EQ(qtbackend::BackBuffer().size(), field.size()) << name;
        EXPECT_DOUBLE_EQ(qtbackend::BackBuffer().devicePixelRatio(), c.scale) << name;

        QImage frame;
        qtbackend::PaintShownFrame(frame);
        ASSERT_EQ(frame.size(), c.shown) << name;
        EXPECT_EQ(frame.pixelColor(field.topLeft()), QColor(255, 255, 255)) << name;
        EXPECT_EQ(frame.pixelColor(field.bottomRight()), QColor(255, 255, 0)) << name;
        EXPECT_EQ(frame.pixelColor(field.center()), QColor(135, 206, 250)) << name;
        for (const QPoint bar : {QPoint(field.left() - 1, field.center().y()), QPoint(field.right() + 1, 5),
                                 QPoint(field.center().x(), field.top() - 1), QPoint(5, field.bottom() + 1)}) {
            if (!frame.rect().contains(bar)) continue;
            EXPECT_EQ(frame.pixelColor(bar), BlackColour) << name << " bar at " << bar.x() << "," << bar.y();
        }
    }
    SetShownSize(0, 0);
    EXPECT_EQ(qtbackend::ShownSize(), QSize(800, 600));
    EXPECT_DOUBLE_EQ(qtbackend::Scale(), 1.0);
    EXPECT_EQ(qtbackend::BackBuffer().size(), QSize(800, 600));
}

// The painted box of the non-black device pixels.
QRect PaintedBox() {
    const QImage& image = qtbackend::BackBuffer();
    QRect box;
    for (int v = 0; v < image.height(); ++v) {
        for (int u = 0; u < image.width(); ++u) {
            if (image.pixelColor(u, v) != BlackColour) box |= QRect(u, v, 1, 1);
        }
    }
    return box;
}

// A size that changes while a frame is being drawn (the window resized
// meanwhile) takes effect once the frame is done; that frame stays on show,
// scaled, until the next one.
TEST_F(ShowingTest, ASizeChangedDuringAPassTakesEffectAfterIt) {
    DrawAt({800, 600});
    ClearFrame(Yellow);
    SetShownSize(1600, 1200);
    EXPECT_EQ(qtbackend::BackBuffer().size(), QSize(800, 600));
    FillRect(0, 0, 400, 600, Red);
    EndDrawing();
    EXPECT_EQ(qtbackend::BackBuffer().size(), QSize(1600, 1200));
    EXPECT_DOUBLE_EQ(qtbackend::Scale(), 2.0);
    EXPECT_EQ(Device(100, 600), RedColour);
    EXPECT_EQ(Device(1500, 600), QColor(255, 255, 0));
}

// Neighbouring rectangles meet on the same device pixel edge: no gap, no
// overlap, at any scale.
TEST_F(ShowingTest, RectanglesTileWithoutGapsAtAnyScale) {
    for (const QSize shown : {QSize(600, 450), QSize(1000, 750), QSize(1920, 1080), QSize(1600, 1200),
                              QSize(3840, 2160)}) {
        DrawAt(shown);
        const double s = qtbackend::Scale();
        for (int i = 0; i < 100; ++i) FillRect(7 * i, 10, 7, 5, i % 2 ? Red : Green);
        const int row = static_cast<int>(std::lround(12 * s));
        int runs = 0;
        QColor last = BlackColour;
        const int end = static_cast<int>(std::lround(700 * s));
        for (int u = 0; u < end; ++u) {
            const QColor c = Device(u, row);
            ASSERT_TRUE(c == RedColour || c == GreenColour) << "scale " << s << " gap at " << u;
            runs += c != last;
            last = c;
        }
        EXPECT_EQ(runs, 100) << "scale " << s;
        EXPECT_EQ(Device(end, row), BlackColour) << "scale " << s;
        EXPECT_EQ(Device(0, static_cast<int>(std::lround(10 * s))), GreenColour) << "scale " << s;
        EXPECT_EQ(Device(0, static_cast<int>(std::lround(10 * s)) - 1), BlackColour) << "scale " << s;
        EXPECT_EQ(Device(0, static_cast<int>(std::lround(15 * s))), BlackColour) << "scale " << s;
        EXPECT_EQ(Device(0, static_cast<int>(std::lround(15 * s)) - 1), GreenColour) << "scale " << s;
        EndDrawing();
    }
}

// A scaled circle is the ideal disc of the scaled radius on the device
// pixels, not the surface's rows blown up (whose steps are a whole surface
// pixel, several device pixels, wide).
TEST_F(ShowingTest, CirclesStayRoundAtAnyScale) {
    for (const QSize shown : {QSize(600, 450), QSize(1920, 1080), QSize(2000, 1500), QSize(3840, 2160)}) {
        for (const int radius : {5, 9, 40}) {
            DrawAt(shown);
            FillCircle(400, 300, radius, Red);
            const double s = qtbackend::Scale();
            const double cx = s * 400, cy = s * 300, r = s * radius;
            std::int64_t painted = 0;
            for (int v = static_cast<int>(cy - r) - 3; v <= static_cast<int>(cy + r) + 3; ++v) {
                for (int u = static_cast<int>(cx - r) - 3; u <= static_cast<int>(cx + r) + 3; ++u) {
                    const double d = std::hypot(u - cx, v - cy);
                    const bool red = Device(u, v) == RedColour;
                    painted += red;
                    if (d <= r - 1 || d >= r + 1) {
                        ASSERT_EQ(red, d <= r - 1) << "scale " << s << " radius " << radius << " at " << u << "," << v;
                    }
                }
            }
            EXPECT_NEAR(painted, M_PI * r * r, 2 * M_PI * r) << "scale " << s << " radius " << radius;
            EndDrawing();
        }
    }
}

// Shapes far larger than the surface, or far off it, are clipped to it at
// any scale.
TEST_F(ShowingTest, HugeShapesAreClippedAtAnyScale) {
    for (const QSize shown : {QSize(1920, 1080), QSize(1600, 1200)}) {
        DrawAt(shown);
        const QSize field = qtbackend::BackBuffer().size();
        FillCircle(-2000000000, 300, 5, Red);
        FillCircle(400, 2000000000, 1999999000, Red);
        FillRect(-2000000000, -2000000000, 2000000000, 2000000000, Red);
        DrawLine(-2000000000, 2000000000, 1000000000, -1000000000, Red);
        EXPECT_EQ(PaintedBox(), QRect()) << qtbackend::Scale();
        FillCircle(400, 300, 2000000000, Red);
        EXPECT_EQ(Device(0, 0), RedColour) << qtbackend::Scale();
        EXPECT_EQ(Device(field.width() - 1, field.height() - 1), RedColour) << qtbackend::Scale();
        EndDrawing();
    }
}

// Rows of the box equal to the row above: a small image blown up repeats
// each of its rows.
double RepeatedRows(const QRect& box) {
    const QImage& image = qtbackend::BackBuffer();
    int repeated = 0;
    for (int v = box.top() + 1; v <= box.bottom(); ++v) {
        bool same = true;
        for (int u = box.left(); u <= box.right() && same; ++u) same = image.pixel(u, v) == image.pixel(u, v - 1);
        repeated += same;
    }
    return repeated / double(box.height());
}

// Text is painted at the scaled size, sharp, and measures the same at any
// scale (the screens' layout and the recordings depend on the measures).
TEST_F(ShowingTest, TextIsPaintedAtTheScaledSizeAndMeasuresTheSame) {
    const std::string text = "WAVY VAXW";
    PrepareFont(1, "", 32, true);
    struct Drawn {
        QRect box;
        double width = 0;
    };
    auto draw = [&](const QSize& shown) {
        DrawAt(shown);
        UseFont(1);
        SetTextTransparent();
        DrawString(text, 100, 100, White);
        Drawn drawn{PaintedBox(), MeasureTextWidth(text)};
        EndDrawing();
        return drawn;
    };
    const Drawn one = draw({800, 600});
    ASSERT_FALSE(one.box.isEmpty());
    for (const double scale : {0.5, 2.5}) {
        const Drawn scaled = draw({static_cast<int>(800 * scale), static_cast<int>(600 * scale)});
        EXPECT_EQ(scaled.width, one.width) << scale;
        EXPECT_NEAR(scaled.box.width(), scale * one.box.width(), 6) << scale;
        EXPECT_NEAR(scaled.box.height(), scale * one.box.height(), 6) << scale;
        EXPECT_NEAR(scaled.box.left(), scale * one.box.left(), 4) << scale;
        EXPECT_NEAR(scaled.box.top(), scale * one.box.top(), 4) << scale;
        if (scale > 1) {
            EXPECT_LT(RepeatedRows(scaled.box), 0.3) << scale;
        }
    }
}

// ---------------------------------------------------------------- full screen

class FullScreenTest : public QtBackendTest {
protected:
    void TearDown() override {
        SetFullScreen(false);
        WaitUntil([] { return qtbackend::GameViewWidget()->size() == QSize(800, 600); });
    }

    static bool FullScreenShown() {
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        return qtbackend::GameWindowWidget()->isFullScreen() && qtbackend::GameViewWidget()->size() == screen;
    }
    static bool WindowShown() {
        return !qtbackend::GameWindowWidget()->isFullScreen() && qtbackend::GameViewWidget()->size() == QSize(800, 600);
    }
};

bool NoFocusLost(const std::vector<ShellEvent>& events) {
    for (const ShellEvent& event : events) {
        if (event.kind == ShellEventKind::FocusLost || event.kind == ShellEventKind::Minimised) return false;
    }
    return true;
}

TEST_F(FullScreenTest, CoversTheScreenWithTheFieldBetweenBarsAndComesBack) {
    QMainWindow* window = qtbackend::GameWindowWidget();
    const QRect before = window->geometry();
    SetFullScreen(true);
    ASSERT_TRUE(WaitUntil(FullScreenShown));
    EXPECT_TRUE(IsFullScreen());
    EXPECT_TRUE(qtbackend::MenuBarWidget()->isHidden());
    EXPECT_EQ(qtbackend::ShownSize(), QSize(1920, 1080));
    EXPECT_EQ(qtbackend::FieldRect(), QRect(240, 0, 1440, 1080));
    EXPECT_DOUBLE_EQ(qtbackend::Scale(), 1.8);
    EXPECT_TRUE(NoFocusLost(DrainEvents()));

    SetFullScreen(false);
    ASSERT_TRUE(WaitUntil(WindowShown));
    EXPECT_FALSE(qtbackend::MenuBarWidget()->isHidden());
    EXPECT_EQ(window->geometry(), before);
    EXPECT_DOUBLE_EQ(qtbackend::Scale(), 1.0);
    EXPECT_TRUE(NoFocusLost(DrainEvents()));
}

// F11 goes in and out; a key held meanwhile stays held, and Escape still
// reaches the game in full screen.
TEST_F(FullScreenTest, F11TogglesWithoutLosingAHeldKey) {
    QTest::keyPress(Handle(), Qt::Key_Left);
    DrainEvents();
    ASSERT_TRUE(IsKeyHeld(Key::Left));
    Key(Qt::Key_F11);
    ASSERT_TRUE(WaitUntil(FullScreenShown));
    std::vector<ShellEvent> events = DrainEvents();
    EXPECT_TRUE(NoFocusLost(events));
    EXPECT_TRUE(IsKeyHeld(Key::Left));

    QTest::keyPress(Handle(), Qt::Key_Escape);
    DrainEvents();
    EXPECT_TRUE(IsKeyHeld(Key::Escape));
    QTest::keyRelease(Handle(), Qt::Key_Escape);

    Key(Qt::Key_F11);
    ASSERT_TRUE(WaitUntil(WindowShown));
    events = DrainEvents();
    EXPECT_TRUE(NoFocusLost(events));
    EXPECT_TRUE(IsKeyHeld(Key::Left));
    QTest::keyRelease(Handle(), Qt::Key_Left);
    DrainEvents();
    EXPECT_FALSE(IsKeyHeld(Key::Left));
}

// Over the game in full screen the pointer is hidden; moved, it shows
// until it keeps still a while.
TEST_F(FullScreenTest, PointerHidesWhilePlayingAndShowsWhenMoved) {
    QWidget* view = qtbackend::GameViewWidget();
    auto hidden = [view] { return view->testAttribute(Qt::WA_SetCursor) && view->cursor().shape() == Qt::BlankCursor; };
    EXPECT_FALSE(hidden());
    SetFullScreen(true);
    ASSERT_TRUE(WaitUntil(FullScreenShown));
    EXPECT_TRUE(hidden());
    QTest::mouseMove(view, QPoint(300, 300));
    ASSERT_TRUE(WaitUntil([&] { return !hidden(); }, 1000));
    EXPECT_TRUE(WaitUntil(hidden, 5000));
    SetFullScreen(false);
    ASSERT_TRUE(WaitUntil(WindowShown));
    EXPECT_FALSE(hidden());
}

// ---------------------------------------------------------------- menus

class MenuKeysTest : public FullScreenTest {
protected:
    static void SetUpTestSuite() {
        FullScreenTest::SetUpTestSuite();
        AddMenuItem(AppAboutItem, "");
        AddMenu("Game");
        AddMenuItem(2, "New Game");
        AddMenu("Difficulty");
        AddMenuItem(9, "Easy");
    }

    static QMenu* Title(int index) { return qtbackend::MenuBarWidget()->actions().at(index)->menu(); }
    static QWidget* Popup() { return QApplication::activePopupWidget(); }
    static void CloseWithEscape() {
        QTest::keyClick(Popup(), Qt::Key_Escape);
        ASSERT_TRUE(WaitUntil([] { return Popup() == nullptr; }));
        DrainEvents();
    }
};

// F10 opens the bar's first menu (the application menu) with its first
// item active; Right walks on to the next menu.
TEST_F(MenuKeysTest, F10OpensTheFirstMenuInTheWindowAndInFullScreen) {
    for (const bool full : {false, true}) {
        SetFullScreen(full);
        ASSERT_TRUE(WaitUntil(full ? FullScreenShown : WindowShown));
        Key(Qt::Key_F10);
        ASSERT_TRUE(WaitUntil([] { return Popup() == Title(0); })) << "full screen " << full;
        EXPECT_FALSE(qtbackend::MenuBarWidget()->isHidden());
        EXPECT_EQ(Title(0)->activeAction(), qtbackend::AboutAction());
        QTest::keyClick(Popup(), Qt::Key_Right);
        EXPECT_TRUE(WaitUntil([] { return Popup() == Title(1); })) << "full screen " << full;
        EXPECT_EQ(Title(1)->activeAction(), qtbackend::FindMenuAction(2));
        CloseWithEscape();
        // In full screen the bar shows only while a menu is open.
        EXPECT_EQ(qtbackend::MenuBarWidget()->isHidden(), full);
        EXPECT_TRUE(NoFocusLost(DrainEvents()));
    }
}

TEST_F(MenuKeysTest, AltAndATitlesLetterOpensItsMenu) {
    for (const bool full : {false, true}) {
        SetFullScreen(full);
        ASSERT_TRUE(WaitUntil(full ? FullScreenShown : WindowShown));
        Key(Qt::Key_D, Qt::AltModifier);
        EXPECT_TRUE(WaitUntil([] { return Popup() == Title(2); })) << "full screen " << full;
        if (Popup() != nullptr) CloseWithEscape();
        Key(Qt::Key_G, Qt::AltModifier);
        EXPECT_TRUE(WaitUntil([] { return Popup() == Title(1); })) << "full screen " << full;
        if (Popup() != nullptr) CloseWithEscape();
        EXPECT_EQ(qtbackend::MenuBarWidget()->isHidden(), full);
        // The letters alone are the game's keys.
        EXPECT_FALSE(IsKeyHeld(Key::S));
    }
}

// The Quit shortcut works with the bar hidden in full screen as it does in
// the window, and the Q it is made with is not the game's.
TEST_F(MenuKeysTest, ControlQQuitsInTheWindowAndInFullScreen) {
    for (const bool full : {false, true}) {
        SetFullScreen(full);
        ASSERT_TRUE(WaitUntil(full ? FullScreenShown : WindowShown));
        DrainEvents();
        Key(Qt::Key_Q, Qt::ControlModifier);
        std::vector<int> commands;
        for (const ShellEvent& event : DrainEvents()) {
            if (event.kind == ShellEventKind::MenuCommand) commands.push_back(event.item);
        }
        EXPECT_EQ(commands, std::vector<int>{AppQuitItem}) << "full screen " << full;
        EXPECT_FALSE(IsKeyHeld(Key::Q)) << "full screen " << full;
    }
}

// ---------------------------------------------------------------- window

// The window opens with 800 x 600 of content when the screen has room for
// it and the title bar, otherwise with the largest 4:3 content that fits.
TEST(WindowPlacement, ContentFitsTheScreen) {
    OpenTestWindow();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize view = qtbackend::GameViewWidget()->size();
    const int bar = qtbackend::MenuBarWidget()->height();
    RecordProperty("screen", std::to_string(area.width()) + "x" + std::to_string(area.height()));
    if (area.width() >= 800 && area.height() >= 600 + bar + 40) {
        EXPECT_EQ(view, QSize(800, 600));
    } else {
        EXPECT_LE(view.width(), area.width());
        EXPECT_LE(view.height() + bar, area.height());
        EXPECT_NEAR(view.width() * 3.0, view.height() * 4.0, 4);
        EXPECT_GT(view.height(), area.height() / 2);
    }
    const QRect frame = qtbackend::GameWindowWidget()->geometry();
    EXPECT_TRUE(area.contains(frame.center(), true));
}

// The ship icon of desktop/icon.py, at every size, on the application and
// so on its windows.
TEST(WindowIcon, IsTheShipAtEverySize) {
    OpenTestWindow();
    const QIcon icon = QGuiApplication::windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : {16, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    const QImage image = icon.pixmap(QSize(64, 64)).toImage();
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(image.pixelColor(32, 2), QColor(135, 206, 250));    // the sky
    EXPECT_EQ(image.pixelColor(32, 17), QColor(255, 255, 255));   // the hull
    EXPECT_EQ(image.pixelColor(32, 48), QColor(0, 0, 128));       // the submarine
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);                 // a round corner
}

}  // namespace
