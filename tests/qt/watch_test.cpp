// What the Qt backend offers the watching of a recorded game: the
// viewer's keys, noted in order beside the game's key table, the
// window's placement, for a watching started over in a new process to
// open where the old one was, and frames shown under the watching's
// caption at the cost of their changes. On an offscreen screen of
// 1920 x 1080.
#include "tests/qt/qt_fixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QMainWindow>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <optional>
#include <vector>

namespace {

using qtbackend::WatchKey;

// A key event Qt delivers to the game view at the next processing of events.
void PostKey(QEvent::Type type, Qt::Key key, bool autoRepeat = false, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QCoreApplication::postEvent(qtbackend::GameViewWidget(), new QKeyEvent(type, key, modifiers, QString(), autoRepeat));
}

std::vector<WatchKey> Taken() {
    std::vector<WatchKey> keys;
    while (const std::optional<WatchKey> key = qtbackend::TakeWatchKey()) keys.push_back(*key);
    return keys;
}

class WatchKeysTest : public QtBackendTest {
protected:
    void TearDown() override { qtbackend::NoteWatchKeys(false); }
};

TEST_F(WatchKeysTest, PressesAreNotedInOrderWhileAsked) {
    struct Press {
        Qt::Key key;
        bool autoRepeat;
        Qt::KeyboardModifiers modifiers;
    };
    struct Case {
        const char* name;
        bool noted;
        std::vector<Press> presses;
        std::vector<WatchKey> taken;
    };
    const std::vector<Case> cases = {
        {"the four keys, in order", true,
         {{Qt::Key_Right, false, Qt::NoModifier}, {Qt::Key_Home, false, Qt::NoModifier},
          {Qt::Key_Space, false, Qt::NoModifier}, {Qt::Key_Left, false, Qt::NoModifier}},
         {WatchKey::Right, WatchKey::Home, WatchKey::Space, WatchKey::Left}},
        {"a held key's repeats are no presses", true,
         {{Qt::Key_Right, false, Qt::NoModifier}, {Qt::Key_Right, true, Qt::NoModifier}, {Qt::Key_Right, true, Qt::NoModifier}},
         {WatchKey::Right}},
        {"the keypad's Home", true, {{Qt::Key_Home, false, Qt::KeypadModifier}}, {WatchKey::Home}},
        {"with a modifier they are not the viewer's", true, {{Qt::Key_Home, false, Qt::ControlModifier}}, {}},
        {"other keys", true, {{Qt::Key_P, false, Qt::NoModifier}, {Qt::Key_End, false, Qt::NoModifier}}, {}},
        {"not asked: nothing noted", false, {{Qt::Key_Home, false, Qt::NoModifier}, {Qt::Key_Space, false, Qt::NoModifier}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qtbackend::NoteWatchKeys(c.noted);
        for (const Press& p : c.presses) PostKey(QEvent::KeyPress, p.key, p.autoRepeat, p.modifiers);
        QCoreApplication::processEvents();
        EXPECT_EQ(Taken(), c.taken);
    }
}

// The game's keys among them still reach the key table.
TEST_F(WatchKeysTest, TheGamesKeysStillReachTheKeyTable) {
    qtbackend::NoteWatchKeys(true);
    PostKey(QEvent::KeyPress, Qt::Key_Space);
    QCoreApplication::processEvents();
    DrainEvents();
    EXPECT_TRUE(IsKeyHeld(Key::Space));
    EXPECT_EQ(Taken(), std::vector<WatchKey>{WatchKey::Space});
    PostKey(QEvent::KeyRelease, Qt::Key_Space);
    QCoreApplication::processEvents();
    DrainEvents();
    EXPECT_FALSE(IsKeyHeld(Key::Space));
}

TEST_F(WatchKeysTest, AtMostThirtyTwoWait) {
    qtbackend::NoteWatchKeys(true);
    for (int i = 0; i < 40; ++i) PostKey(QEvent::KeyPress, Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(Taken().size(), 32u);
}

// The region of the view painted while it lives.
class ViewPaints : public QObject {
public:
    ViewPaints() { qtbackend::GameViewWidget()->installEventFilter(this); }
    ~ViewPaints() override { qtbackend::GameViewWidget()->removeEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A frame of play (a square at x) and the watching's caption over it, a
// pass of its own that does not cover the field, then the present.
void FrameUnderCaption(int x) {
    ASSERT_TRUE(BeginDrawing());
    ClearFrame(Black);
    FillRect(0, 0, ScreenWidth, 100, SkyBlue);
    FillRect(x, 300, 40, 40, Red);
    EndDrawing();
    ASSERT_TRUE(BeginDrawing());
    FillRect(650, 6, 144, 20, Charcoal);
    DrawString("1:00 / 2:00", 656, 9, LightGrey, Charcoal);
    EndDrawing();
    PresentFrame();
}

// The watching draws its caption over every frame: the next frame is
// still painted and shown only where it changed, and where the caption
// lies.
TEST_F(QtBackendTest, AFrameUnderTheWatchingsCaptionIsShownWhereItChanged) {
    qtbackend::SetShownSize(0, 0);
    UseFont(0);
    for (int i = 0; i < 3; ++i) FrameUnderCaption(100);
    const ViewPaints paints;
    FrameUnderCaption(108);
    ASSERT_FALSE(paints.painted.isEmpty());
    // The window's view shows the field as it is, pixel for pixel.
    ASSERT_EQ(qtbackend::ShownSize(), QSize(ScreenWidth, ScreenHeight));
    const QRegion allowed = QRegion(QRect(100, 300, 48, 40)) + QRegion(QRect(650, 6, 144, 20));
    const QRect outside = (paints.painted - allowed).boundingRect();
    EXPECT_TRUE(outside.isEmpty()) << "painted outside the changes and the caption: " << outside.width() << " x "
                                   << outside.height() << " at " << outside.x() << "," << outside.y();
    EXPECT_EQ(Pixel(104, 320), QColor(0, 0, 0));
    EXPECT_EQ(Pixel(144, 320), QColor(255, 0, 0));
    EXPECT_EQ(Pixel(651, 7), QColor(50, 50, 50));
}

// Opens the window anew (a fresh application, as a new process has).
void Reopen(const std::string& placement) {
    ShutDownWindow();
    qtbackend::PlaceWindowAs(placement);
    OpenTestWindow();
    ReadyTestWindow();
}

TEST(WatchPlacement, TheWindowOpensAsItWas) {
    OpenTestWindow();
    QMainWindow* window = qtbackend::GameWindowWidget();
    const QRect centred = window->geometry();
    window->setGeometry(QRect(130, 90, 1000, 790));
    ASSERT_TRUE(WaitUntil([&] { return window->geometry() == QRect(130, 90, 1000, 790); }));
    const std::string moved = qtbackend::WindowPlacement();
    ASSERT_FALSE(moved.empty());

    Reopen(moved);
    EXPECT_EQ(qtbackend::GameWindowWidget()->geometry(), QRect(130, 90, 1000, 790));
    EXPECT_FALSE(qtbackend::IsFullScreen());

    // In full screen: it opens in full screen, and leaving it gives back
    // the window as it was.
    qtbackend::SetFullScreen(true);
    ASSERT_TRUE(WaitUntil([] { return qtbackend::GameWindowWidget()->isFullScreen(); }));
    const std::string full = qtbackend::WindowPlacement();
    Reopen(full);
    EXPECT_TRUE(qtbackend::IsFullScreen());
    EXPECT_TRUE(WaitUntil([] { return qtbackend::GameViewWidget()->size() == QSize(1920, 1080); }));
    qtbackend::SetFullScreen(false);
    EXPECT_TRUE(WaitUntil([] { return qtbackend::GameWindowWidget()->geometry() == QRect(130, 90, 1000, 790); }));

    // No placement, or text that is none: centred at the usual size.
    for (const std::string& none : {std::string(), std::string("not a placement"), std::string("00ff")}) {
        SCOPED_TRACE(none);
        Reopen(none);
        EXPECT_EQ(qtbackend::GameWindowWidget()->geometry(), centred);
    }
}

}  // namespace
