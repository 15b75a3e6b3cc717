// What the Qt backend offers the watching of a recorded game: the
// viewer's keys, noted in order beside the game's key table, and the
// window's placement, for a watching started over in a new process to
// open where the old one was. On an offscreen screen of 1920 x 1080.
#include "tests/qt/qt_fixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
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
