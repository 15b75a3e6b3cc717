// The key table, the raw event queue handed over one event per call, and
// the menu bar.
#include "tests/platform/backend_contract.h"
#include "tests/qt/qt_fixture.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The native window behind the game window. Keys sent to it take Qt's usual path through shortcuts
// and the focus widget, which sending them straight to the view would bypass. It exists only once
// the window has been created natively.
QWindow* Handle() { return qtbackend::GameWindowWidget()->windowHandle(); }

// Only puts the key event into the window. The key table follows when the event is handed over, so
// tests call DrainEvents before they query it.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyPress(Handle(), key, modifiers);
}
void Release(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyRelease(Handle(), key, modifiers);
}
// A key event that Qt delivers at the next processing of events.
void PostKey(QEvent::Type type, Qt::Key key, bool autoRepeat, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QCoreApplication::postEvent(qtbackend::GameViewWidget(),
                                new QKeyEvent(type, key, modifiers, QString(), autoRepeat));
}

bool IsNoEvent(const ShellEvent& event) { return event.kind == ShellEventKind::NoEvent; }

// Raw input reaches the window as Qt's own events; a helper widget takes
// the keyboard away.
struct QtDriver {
    // A function-local static keeps the helper widget alive between AnotherWindowBecomesKey and
    // the later call that removes it. TearDown resets it as well, so a test that stops early
    // leaves no window to hold the keyboard in the next one.
    static std::unique_ptr<QWidget>& Other() {
        static std::unique_ptr<QWidget> other;
        return other;
    }
    static Qt::Key QtKey(Key key) {
        // Without a default label, compilers can warn when a Key is added but not mapped here. A
        // value outside the list ends at Key_unknown.
        switch (key) {
            case Key::Return: return Qt::Key_Return;
            case Key::Escape: return Qt::Key_Escape;
            case Key::Left: return Qt::Key_Left;
            case Key::Right: return Qt::Key_Right;
            case Key::Space: return Qt::Key_Space;
            case Key::P: return Qt::Key_P;
            case Key::Q: return Qt::Key_Q;
            case Key::S: return Qt::Key_S;
        }
        return Qt::Key_unknown;
    }
    static void SetUpSuite() { OpenTestWindow(); }
    static void SetUp() { ReadyTestWindow(); }
    static void TearDown() { Other().reset(); }
    // The leading :: picks the free function. Unqualified, the name would find this member, which
    // takes a Key and not a Qt::Key.
    static void Press(Key key) { ::Press(QtKey(key)); }
    static void Release(Key key) { ::Release(QtKey(key)); }
    static void ChooseMenuItem(int identifier) { qtbackend::FindMenuAction(identifier)->trigger(); }
    static void AnotherWindowBecomesKey() {
        Other() = std::make_unique<QWidget>();
        Other()->show();
        Other()->activateWindow();
        // ASSERT_TRUE returns from this function only; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(WaitUntil([] { return !qtbackend::GameWindowWidget()->isActiveWindow(); }));
    }
    static void GameWindowBecomesKeyAgain() {
        // The helper goes first so that it cannot keep the keyboard. showNormal then undoes a
        // possible Minimise before the window is raised, as a minimised window would not become
        // active.
        Other().reset();
        qtbackend::GameWindowWidget()->showNormal();
        RaiseGameWindow();
        ASSERT_TRUE(WaitUntil([] { return qtbackend::GameWindowWidget()->isActiveWindow(); }));
    }
    static void Minimise() {
        qtbackend::GameWindowWidget()->showMinimized();
        // Waits for the raw queue to fill rather than for the window state, so the contract test
        // finds something to be handed over when it asks for the next event.
        ASSERT_TRUE(WaitUntil([] { return qtbackend::PendingRawEvents() > 0; }));
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, BackendContract, ::testing::Types<QtDriver>);

class KeyTest : public QtBackendTest {};

TEST_F(KeyTest, LettersMatchWithShift) {
    // Qt reports the same key code for s and S and gives Shift as a modifier, so the table must
    // match on the code alone.
    QTest::keyPress(Handle(), Qt::Key_S, Qt::ShiftModifier);
    DrainEvents();
    EXPECT_TRUE(IsKeyHeld(Key::S));
    QTest::keyRelease(Handle(), Qt::Key_S, Qt::ShiftModifier);
    DrainEvents();
    EXPECT_FALSE(IsKeyHeld(Key::S));
}

// A held key may arrive as pairs of release and press marked as auto-repeat. If the releases
// counted, the key would appear to be let go many times a second while the finger stays on it.
TEST_F(KeyTest, AutoRepeatIsIgnored) {
    Press(Qt::Key_Left);
    DrainEvents();
    ASSERT_TRUE(IsKeyHeld(Key::Left));
    for (int i = 0; i < 3; ++i) {
        PostKey(QEvent::KeyRelease, Qt::Key_Left, true);
        PostKey(QEvent::KeyPress, Qt::Key_Left, true);
    }
    // One call takes in all six posted repeats and still answers NoEvent. None may stay in the raw
    // queue either, or it would grow for as long as a key is held.
    EXPECT_TRUE(IsNoEvent(NextWindowEvent()));
    EXPECT_EQ(qtbackend::PendingRawEvents(), 0u);
    EXPECT_TRUE(IsKeyHeld(Key::Left));
    // This query also sees Left down, which the later query needs in order to report a release.
    EXPECT_FALSE(WasKeyReleased(Key::Left));
    // The same event without the repeat mark is a true release. It also yields NoEvent, since a
    // key shows its effect in the table and not as a returned event.
    PostKey(QEvent::KeyRelease, Qt::Key_Left, false);
    EXPECT_TRUE(IsNoEvent(NextWindowEvent()));
    EXPECT_FALSE(IsKeyHeld(Key::Left));
    EXPECT_TRUE(WasKeyReleased(Key::Left));
}

// Keys the game does not use leave the table alone.
TEST_F(KeyTest, OtherKeysLeaveTheTableAlone) {
    Press(Qt::Key_A);
    // Key_Enter is the keypad key and differs from Key_Return, so Key::Return must stay up.
    Press(Qt::Key_Enter);
    DrainEvents();
    for (Key key : {Key::Return, Key::Escape, Key::Left, Key::Right, Key::Space, Key::P, Key::Q, Key::S}) {
        EXPECT_FALSE(IsKeyHeld(key)) << static_cast<int>(key);
    }
    // Lets both keys go again, so that no press is left open for the tests that follow.
    Release(Qt::Key_A);
    Release(Qt::Key_Enter);
    DrainEvents();
}

// In a layout without Latin letters P, Q and S are the keys in their
// places (X and Wayland key codes 33, 24, 39); a Latin layout's keys, or
// its other characters in those places, are never taken for them.
TEST_F(KeyTest, ALayoutWithoutLatinLettersHasTheLettersInTheirPlaces) {
    struct Case {
        const char* layout;
        int qtKey;
        quint32 scanCode;
        std::optional<Key> expected;
    };
    const Case cases[] = {
        {"Cyrillic ze, P's place", 0x0417, 33, Key::P},
        {"Cyrillic short i, Q's place", 0x0419, 24, Key::Q},
        {"Cyrillic yeru, S's place", 0x042B, 39, Key::S},
        {"Greek pi, P's place", 0x03A0, 33, Key::P},
        {"Cyrillic ef, A's place", 0x0424, 38, std::nullopt},
        {"AZERTY A, Q's place", Qt::Key_A, 24, std::nullopt},
        {"Dvorak apostrophe, Q's place", Qt::Key_Apostrophe, 24, std::nullopt},
        {"Dvorak L, P's place", Qt::Key_L, 33, std::nullopt},
        {"Latin P, any place", Qt::Key_P, 27, Key::P},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QCoreApplication::postEvent(qtbackend::GameViewWidget(),
                                        new QKeyEvent(type, c.qtKey, Qt::NoModifier, c.scanCode, 0, 0));
            DrainEvents();
            for (Key key : {Key::P, Key::Q, Key::S}) {
                const bool expected = c.expected == key;
                EXPECT_EQ(IsKeyHeld(key), expected && type == QEvent::KeyPress) << static_cast<int>(key);
                EXPECT_EQ(WasKeyReleased(key), expected && type == QEvent::KeyRelease) << static_cast<int>(key);
            }
        }
    }
}

// While another window is key both queries answer false and change
// nothing; handing over the focus loss then lets every held key go.
TEST_F(KeyTest, QueriesAreInertWhileTheWindowIsNotKey) {
    QMainWindow* window = qtbackend::GameWindowWidget();
    Press(Qt::Key_P);
    DrainEvents();
    ASSERT_FALSE(WasKeyReleased(Key::P));  // P seen down

    // A second window takes the keyboard while P is down, so the game window gets no release for
    // it.
    auto other = std::make_unique<QWidget>();
    other->show();
    other->activateWindow();
    // The wait lets Qt process events but hands none over to the program. The focus loss therefore
    // stays queued while the queries below are made.
    ASSERT_TRUE(WaitUntil([&] { return !window->isActiveWindow(); }));
    EXPECT_FALSE(IsKeyHeld(Key::P));
    EXPECT_FALSE(WasKeyReleased(Key::P));

    other.reset();
    RaiseGameWindow();
    ASSERT_TRUE(WaitUntil([&] { return window->isActiveWindow(); }));
    EXPECT_TRUE(IsKeyHeld(Key::P));  // untouched until the focus loss is handed over

    bool sawFocusLost = false;
    // Draining goes on after the first hit, and |= keeps it, so later events cannot turn the
    // result back to false.
    for (const ShellEvent& event : DrainEvents()) sawFocusLost |= event.kind == ShellEventKind::FocusLost;
    EXPECT_TRUE(sawFocusLost);
    EXPECT_FALSE(IsKeyHeld(Key::P));
    EXPECT_FALSE(WasKeyReleased(Key::P));  // the release happened elsewhere
}

TEST_F(KeyTest, ControlQReachesTheQuitShortcut) {
    // Sent through the native window, so Qt looks for a matching shortcut before the view gets the
    // key.
    QTest::keyClick(Handle(), Qt::Key_Q, Qt::ControlModifier);
    std::vector<int> commands;
    for (const ShellEvent& event : DrainEvents()) {
        if (event.kind == ShellEventKind::MenuCommand) commands.push_back(event.item);
    }
    // Comparing whole vectors demands exactly one quit command: none, or one each for the press
    // and the release, would fail.
    EXPECT_EQ(commands, std::vector<int>{AppQuitItem});
    EXPECT_FALSE(IsKeyHeld(Key::Q));
}

// The same with the key in Q's place in a layout without Latin letters;
// Ctrl with another Cyrillic letter, or that key without Ctrl, is no quit.
TEST_F(KeyTest, ControlAndTheKeyInQsPlaceQuitInALayoutWithoutLatinLetters) {
    struct Case {
        int qtKey;
        quint32 scanCode;
        Qt::KeyboardModifiers modifiers;
        bool quits;
    };
    const Case cases[] = {
        {0x0419, 24, Qt::ControlModifier, true},
        {0x0419, 24, Qt::NoModifier, false},
        {0x0424, 38, Qt::ControlModifier, false},
        {0x0419, 24, Qt::ControlModifier | Qt::ShiftModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qtKey + c.modifiers.toInt());
        QCoreApplication::postEvent(qtbackend::GameViewWidget(),
                                    new QKeyEvent(QEvent::KeyPress, c.qtKey, c.modifiers, c.scanCode, 0, 0));
        std::vector<int> commands;
        for (const ShellEvent& event : DrainEvents()) {
            if (event.kind == ShellEventKind::MenuCommand) commands.push_back(event.item);
        }
        EXPECT_EQ(commands, c.quits ? std::vector<int>{AppQuitItem} : std::vector<int>{});
        QCoreApplication::postEvent(qtbackend::GameViewWidget(),
                                    new QKeyEvent(QEvent::KeyRelease, c.qtKey, c.modifiers, c.scanCode, 0, 0));
        DrainEvents();
    }
}

class EventTest : public QtBackendTest {};

TEST_F(EventTest, CloseButtonAsksAndTheWindowStaysOpen) {
    QMainWindow* window = qtbackend::GameWindowWidget();
    // close() returns false when the window refuses the close event. The request must instead
    // reach the program as a single event, which leaves the decision to it.
    EXPECT_FALSE(window->close());
    const std::vector<ShellEvent> events = DrainEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ShellEventKind::CloseRequested);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(qtbackend::BackBuffer().isNull());
}

TEST_F(EventTest, QuitRequestOfThePlatformIsTheQuitCommand) {
    // Delivery waits until DrainEvents lets Qt run. The request arrives as the same command as the
    // Quit item, so the program needs one path for both.
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    const std::vector<ShellEvent> events = DrainEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ShellEventKind::MenuCommand);
    EXPECT_EQ(events[0].item, AppQuitItem);
    EXPECT_TRUE(qtbackend::GameWindowWidget()->isVisible());
}

// Opening a menu of the bar keeps the window key: no focus loss.
TEST_F(EventTest, MenuPopupIsNoFocusLoss) {
    // The front action is the application menu, which is in the bar before a test adds anything.
    QMenu* menu = qtbackend::MenuBarWidget()->actions().front()->menu();
    ASSERT_NE(menu, nullptr);
    // Left is held before the menu opens and is not released in this test. The last check
    // therefore passes only if the menu itself made the key go.
    Press(Qt::Key_Left);
    DrainEvents();
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
    // The condition is never true, so this runs the event loop for the full 100 ms and its result
    // is ignored. A focus change that comes with a delay still lands in the queue that is checked
    // below.
    WaitUntil([] { return false; }, 100);  // the menu stays open a while
    menu->hide();
    QMainWindow* window = qtbackend::GameWindowWidget();
    EXPECT_TRUE(WaitUntil([&] { return window->isActiveWindow(); }));
    for (const ShellEvent& event : DrainEvents()) EXPECT_NE(event.kind, ShellEventKind::FocusLost);
    // The keys held meanwhile went to the menu: none stays stuck.
    EXPECT_FALSE(IsKeyHeld(Key::Left));
}

// The keyboard stays with the game whatever the menu bar went through, and
// an open menu holds the program as a modal dialog does.
class MenuKeyboardTest : public QtBackendTest {
protected:
    // The new menu is found as the last action of the bar, so it must be looked up before another
    // menu is added. Item 2 goes into it, as the menu added last.
    void SetUp() override {
        QtBackendTest::SetUp();
        AddMenu("Game");
        AddMenuItem(2, "New Game");
        game_ = qtbackend::MenuBarWidget()->actions().back()->menu();
    }

    // Opens the "Game" menu by a click on its title, as a person does.
    QMenu* OpenByClick() {
        QMenuBar* bar = qtbackend::MenuBarWidget();
        const QRect title = bar->actionGeometry(bar->actions().back());
        // The title is an area of the bar and no widget of its own, so the click goes to the bar
        // at the centre of that area.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title.center());
        // EXPECT and not ASSERT, because ASSERT can only leave functions that return void.
        EXPECT_TRUE(WaitUntil([&] { return game_->isVisible(); }));
        return game_;
    }

    // Borrowed from the menu bar; the fixture does not delete it.
    QMenu* game_ = nullptr;
};

// True when no menu or other popup is open. As a plain function it can be handed to WaitUntil by
// name.
bool NoPopup() { return QApplication::activePopupWidget() == nullptr; }

// The cases run one after another on the same window, so a menu bar left in keyboard mode by one
// would also disturb those after it. Each must end with the view as focus widget and with a key
// that goes down and up in the table.
TEST_F(MenuKeyboardTest, KeysReachTheGameAfterEveryWayAMenuCloses) {
    QMainWindow* window = qtbackend::GameWindowWidget();
    QWidget* view = qtbackend::GameViewWidget();
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Escape", [&] { QTest::keyClick(OpenByClick(), Qt::Key_Escape); }},
        {"Alt alone", [] { QTest::keyClick(Handle(), Qt::Key_Alt); }},
        {"Alt alone, twice", [] {
             QTest::keyClick(Handle(), Qt::Key_Alt);
             QTest::keyClick(Handle(), Qt::Key_Alt);
         }},
        {"Escape, then Alt", [&] {
             QTest::keyClick(OpenByClick(), Qt::Key_Escape);
             QTest::keyClick(Handle(), Qt::Key_Alt);
         }},
        {"an item chosen", [&] {
             QMenu* menu = OpenByClick();
             // Marks item 2 as the current one, so that Return chooses it without depending on
             // where the pointer or the first selection is.
             menu->setActiveAction(qtbackend::FindMenuAction(2));
             QTest::keyClick(menu, Qt::Key_Return);
         }},
        // The open menu has the pointer: a click elsewhere goes to it.
        {"a click on the game view", [&] {
             QMenu* menu = OpenByClick();
             // Converts the middle of the view to screen coordinates and then to those of the
             // menu, because the event is sent to the menu but has to name a point on the game
             // picture.
             const QPoint spot = menu->mapFromGlobal(view->mapToGlobal(QPoint(400, 300)));
             QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, spot);
         }},
    };
    for (const Case& c : cases) {
        c.act();
        ASSERT_TRUE(WaitUntil(NoPopup)) << c.name;
        DrainEvents();
        // The view is the window's focus widget, so it has the keys while
        // the window is key. (On the offscreen platform a closing popup
        // leaves no window key, where a desktop keeps the game window key.)
        EXPECT_EQ(window->focusWidget(), view) << c.name;
        RaiseGameWindow();
        ASSERT_TRUE(WaitUntil([&] { return window->isActiveWindow(); })) << c.name;
        // Raising the window may queue further focus events. They are taken out before P is
        // pressed, since a focus loss handed over afterwards would let the key go and fail the
        // check.
        DrainEvents();
        Press(Qt::Key_P);
        DrainEvents();
        EXPECT_TRUE(IsKeyHeld(Key::P)) << c.name;
        Release(Qt::Key_P);
        DrainEvents();
        EXPECT_FALSE(IsKeyHeld(Key::P)) << c.name;
    }
}

// NextWindowEvent does not return while a menu is open: the program stands
// still until it closes, then gets what the menu did.
TEST_F(MenuKeyboardTest, AnOpenMenuHoldsNextWindowEventUntilItCloses) {
    struct Case {
        const char* name;
        std::function<void(QMenu*)> close;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {"item chosen", [](QMenu* menu) {
             menu->setActiveAction(qtbackend::FindMenuAction(2));
             QTest::keyClick(menu, Qt::Key_Return);
         }, {2}},
        {"Escape", [](QMenu* menu) { QTest::keyClick(menu, Qt::Key_Escape); }, {}},
    };
    for (const Case& c : cases) {
        QMenu* menu = OpenByClick();
        bool closed = false;
        // The timer fires inside NextWindowEvent, which has to keep Qt's event loop running while
        // it waits; otherwise nothing could close the menu. With the menu as context, the timer is
        // dropped if the menu is destroyed.
        QTimer::singleShot(300, menu, [&] {
            c.close(menu);
            closed = true;
        });
        QElapsedTimer held;
        held.start();
        // The result is not looked at. The chosen item is expected from the drain below, after the
        // call has returned.
        NextWindowEvent();
        EXPECT_TRUE(closed) << c.name;
        // 10 ms less than the timer, because the stopwatch starts a little after it and both have
        // limited precision.
        EXPECT_GE(held.elapsed(), 290) << c.name;
        EXPECT_TRUE(NoPopup()) << c.name;
        std::vector<int> commands;
        for (const ShellEvent& event : DrainEvents()) {
            // Holding the program must not look like losing the window: a focus loss here would
            // let keys go, or make the program act on it, each time a menu closes.
            EXPECT_NE(event.kind, ShellEventKind::FocusLost) << c.name;
            if (event.kind == ShellEventKind::MenuCommand) commands.push_back(event.item);
        }
        EXPECT_EQ(commands, c.commands) << c.name;
    }
}

// A quit asked for while a menu is open is not held: the menu closes and
// the program gets the Quit command at once.
TEST_F(MenuKeyboardTest, AQuitAskedWhileAMenuIsOpenIsNotHeld) {
    struct Case {
        const char* name;
        std::function<void(QMenu*)> ask;
    };
    const Case cases[] = {
        {"Ctrl+Q", [](QMenu* menu) { QTest::keyClick(menu, Qt::Key_Q, Qt::ControlModifier); }},
        {"the platform's quit request", [](QMenu*) { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); }},
    };
    for (const Case& c : cases) {
        QMenu* menu = OpenByClick();
        QTimer::singleShot(100, menu, [&] { c.ask(menu); });
        // Should the hold go on, the menu is closed after a while.
        QTimer fallback;
        fallback.setSingleShot(true);
        QObject::connect(&fallback, &QTimer::timeout, menu, [menu] { menu->hide(); });
        fallback.start(3000);
        QElapsedTimer held;
        held.start();
        NextWindowEvent();
        EXPECT_LT(held.elapsed(), 2000) << c.name;
        EXPECT_TRUE(NoPopup()) << c.name;
        std::vector<int> commands;
        for (const ShellEvent& event : DrainEvents()) {
            if (event.kind == ShellEventKind::MenuCommand) commands.push_back(event.item);
        }
        EXPECT_EQ(commands, std::vector<int>{AppQuitItem}) << c.name;
    }
}

class MenuTest : public QtBackendTest {};

// The text a menu's title shows: its mnemonic marker is not shown.
QString Shown(const QAction* title) { return title->iconText(); }

QKeySequence Alt(Qt::Key key) { return QKeySequence(QKeyCombination(Qt::AltModifier, key)); }

TEST_F(MenuTest, ApplicationMenuComesFirstWithAboutAndQuit) {
    const QList<QAction*> bar = qtbackend::MenuBarWidget()->actions();
    ASSERT_FALSE(bar.isEmpty());
    EXPECT_EQ(Shown(bar.front()), QStringLiteral("ZORVANDER"));
    EXPECT_EQ(QKeySequence::mnemonic(bar.front()->text()), Alt(Qt::Key_Z));
    QAction* about = qtbackend::AboutAction();
    QAction* quit = qtbackend::QuitAction();
    EXPECT_EQ(about->text(), QStringLiteral("About ZORVANDER"));
    EXPECT_EQ(quit->text(), QStringLiteral("Quit"));
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_FALSE(about->isEnabled());

    about->trigger();  // inactive: nothing happens
    EXPECT_TRUE(DrainEvents().empty());
    AddMenuItem(AppAboutItem, "");
    EXPECT_TRUE(about->isEnabled());
    about->trigger();
    quit->trigger();
    const std::vector<ShellEvent> events = DrainEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].item, AppAboutItem);
    EXPECT_EQ(events[1].item, AppQuitItem);
}

TEST_F(MenuTest, ProgramMenusHoldItemsSeparatorsAndTexts) {
    const qsizetype before = qtbackend::MenuBarWidget()->actions().size();
    AddMenu("Game");
    AddMenuItem(2, "New Game");
    AddMenuSeparator();
    AddMenuItem(4, "Pause/Resume Game");
    AddMenuItem(5, "");
    RenameMenuItem(5, "Sound is On");
    AddMenu("Difficulty");
    AddMenuItem(9, "Easy");

    const QList<QAction*> bar = qtbackend::MenuBarWidget()->actions();
    ASSERT_EQ(bar.size(), before + 2);
    QAction* gameMenu = bar[before];
    QAction* difficultyMenu = bar[before + 1];
    EXPECT_EQ(Shown(gameMenu), QStringLiteral("Game"));
    EXPECT_EQ(Shown(difficultyMenu), QStringLiteral("Difficulty"));
    // Alt and the title's letter open the menu.
    EXPECT_EQ(QKeySequence::mnemonic(gameMenu->text()), Alt(Qt::Key_G));
    EXPECT_EQ(QKeySequence::mnemonic(difficultyMenu->text()), Alt(Qt::Key_D));
    QStringList game;
    for (QAction* action : gameMenu->menu()->actions()) {
        game << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    EXPECT_EQ(game, QStringList({"New Game", "-", "Pause/Resume Game", "Sound is On"}));
    EXPECT_EQ(difficultyMenu->menu()->actions().front(), qtbackend::FindMenuAction(9));

    RenameMenuItem(5, "Sound is Off");
    EXPECT_EQ(qtbackend::FindMenuAction(5)->text(), QStringLiteral("Sound is Off"));
    // A text with '&' is shown as it is, not as a mnemonic.
    RenameMenuItem(5, "Sound & Music");
    EXPECT_EQ(qtbackend::FindMenuAction(5)->iconText(), QStringLiteral("Sound & Music"));
}

// Choosing an item leaves its mark as the program set it.
TEST_F(MenuTest, CheckMarksChangeOnlyByTheProgram) {
    AddMenu("Difficulty");
    AddMenuItem(9, "Easy");
    AddMenuItem(10, "Medium");
    AddMenuItem(11, "Hard");
    CheckMenuItem(9, true);
    CheckMenuItem(10, false);
    CheckMenuItem(11, false);
    QAction* easy = qtbackend::FindMenuAction(9);
    QAction* medium = qtbackend::FindMenuAction(10);
    EXPECT_TRUE(easy->isChecked());
    EXPECT_FALSE(medium->isChecked());

    // A checkable QAction flips its own mark when triggered. Left at that, these two calls would
    // end with Medium marked and Easy not, the reverse of what is expected, so the mark has to be
    // put back after each choice.
    medium->trigger();
    easy->trigger();
    EXPECT_FALSE(medium->isChecked());
    EXPECT_TRUE(easy->isChecked());
    const std::vector<ShellEvent> events = DrainEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].item, 10);
    EXPECT_EQ(events[1].item, 9);

    // The program moves the mark with two calls, clearing the old item and setting the new one.
    CheckMenuItem(9, false);
    CheckMenuItem(10, true);
    EXPECT_FALSE(easy->isChecked());
    EXPECT_TRUE(medium->isChecked());
}

TEST_F(MenuTest, WindowOpensAt800x600UnderTheBarAndCanBeResized) {
    QMainWindow* window = qtbackend::GameWindowWidget();
    QWidget* view = qtbackend::GameViewWidget();
    EXPECT_EQ(view->size(), QSize(800, 600));
    EXPECT_LT(window->minimumSize().height(), 600);
    EXPECT_GT(window->maximumSize().height(), 2160);
    EXPECT_GE(view->mapTo(window, QPoint(0, 0)).y(), qtbackend::MenuBarWidget()->height());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ZORVANDER v1.02"));
    ChangeWindowTitle("ZORVANDER v1.02 (Easy Difficulty)");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ZORVANDER v1.02 (Easy Difficulty)"));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
}

}  // namespace
