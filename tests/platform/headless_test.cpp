// The headless backend's behaviour that the program's tests rely on.
#include "platform/headless/headless.h"
#include "tests/platform/backend_contract.h"

#include <gtest/gtest.h>

namespace {

// Drives the platform's public calls against the virtual-time backend and uses the headless calls
// to push input, queue dialog answers, force failures and read back what was recorded. The clock,
// the raw event queue and the recordings live outside the fixture, so it resets them before and
// after each test. A typical test pushes events or draws, moves the clock with SleepMs or
// PresentFrame, fetches with NextWindowEvent and then compares. The same backend also runs through
// the shared contract suite, by way of a driver that turns each user action into a raw event.
class Headless : public ::testing::Test {
protected:
    void SetUp() override { headless::Reset(); }
    void TearDown() override { headless::Reset(); }
};

// Raw input is pushed at the current virtual time: pending at once.
struct HeadlessDriver {
    static void SetUpSuite() {}
    // Starts from a reset backend and opens the window before the menu bar. ASSERT_TRUE returns
    // from this function alone, which is why it must return void; if the window does not open, the
    // menu bar is not attempted.
    static void SetUp() {
        headless::Reset();
        ASSERT_TRUE(OpenGameWindow("ZORVANDER"));
        ASSERT_TRUE(BuildMenuBar());
    }
    static void TearDown() { headless::Reset(); }
    static void Press(Key key) { headless::PushKey(NowMs(), key, true); }
    static void Release(Key key) { headless::PushKey(NowMs(), key, false); }
    static void ChooseMenuItem(int identifier) { headless::PushMenu(NowMs(), identifier); }
    static void AnotherWindowBecomesKey() { headless::PushFocusLost(NowMs()); }
    static void GameWindowBecomesKeyAgain() { headless::PushFocusGained(NowMs()); }
    static void Minimise() { headless::PushMinimise(NowMs()); }
};

// Runs the whole typed contract once, with HeadlessDriver as its type parameter. A new contract
// test is picked up here without any change, as long as the driver has the functions it calls.
INSTANTIATE_TYPED_TEST_SUITE_P(Headless, BackendContract, ::testing::Types<HeadlessDriver>);

// ---------------------------------------------------------------- clock

TEST_F(Headless, PresentMovesToTheNextRefreshStrictlyLater) {
    // Both times are in microseconds. The division drops the fraction: refresh 1 is at 16666 and
    // refresh 2 at 33333, so a start of 16666 must give 33333 and not stay where it is.
    struct Case {
        std::int64_t from;
        std::int64_t to;
    };
    // Refresh k is at k * 1000000 / 60 microseconds.
    const Case cases[] = {
        {0, 16666},         // on a refresh: the next one
        {1, 16666},
        {16665, 16666},
        {16666, 33333},     // exactly on refresh 1
        {33333, 50000},
        {50000, 66666},
        {999999, 1000000},
        {1000000, 1016666},
    };
    for (const auto& c : cases) {
        // The clock is set outright, so the rows do not depend on each other, and it may go back:
        // the first row ends at 16666 and the second starts at 1.
        headless::SetClockMicros(c.from);
        PresentFrame();
        EXPECT_EQ(headless::ClockMicros(), c.to) << "from " << c.from;
    }
    // One present for each row above, counted since the fixture's reset; a row added to the table
    // changes this number.
    EXPECT_EQ(headless::PresentCount(), 8);
}

TEST_F(Headless, SleepAddsMillisecondsAndNothingForZeroOrLess) {
    SleepMs(5);
    EXPECT_EQ(NowMs(), 5);
    SleepMs(0);
    // A negative sleep must neither turn the clock back nor lower the total slept.
    SleepMs(-3);
    EXPECT_EQ(NowMs(), 5);
    EXPECT_EQ(headless::TotalSleptMs(), 5);
    PresentFrame();  // 5000 us -> 16666 us
    // 16666 microseconds read as 16 whole milliseconds, the fraction dropped. The wait for the
    // refresh moves the clock but does not count as sleep, so the total below stays at 5.
    EXPECT_EQ(NowMs(), 16);
    EXPECT_EQ(headless::TotalSleptMs(), 5);
}

TEST_F(Headless, ClockHookSeesEveryMove) {
    std::vector<std::int64_t> seen;
    headless::OnClock([&](std::int64_t now) { seen.push_back(now); });
    SleepMs(3);
    PresentFrame();
    SleepMs(0);
    // The hook is given milliseconds: 3 after the sleep, then 16 for the refresh at 16666
    // microseconds. The sleep of zero moves nothing and so makes no call.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{3, 16}));
}

TEST_F(Headless, ResetPutsTheClockBackToZero) {
    SleepMs(1234);
    headless::Reset();
    EXPECT_EQ(NowMs(), 0);
    EXPECT_EQ(headless::TotalSleptMs(), 0);
}

// ---------------------------------------------------------------- events

// Raw events become pending at their time, in time order (ties in the
// order they were added).
TEST_F(Headless, RawEventsBecomePendingInTimeOrder) {
    // The clock stands at 0, so the first two events are due at once and come in the order they
    // were pushed. The other two wait for 5 and 2 ms.
    headless::PushMenu(0, 7);
    headless::PushClose(0);
    headless::PushMenu(5, 8);
    headless::PushMenu(2, 9);  // earlier time, added later

    EXPECT_EQ(NextWindowEvent().item, 7);
    EXPECT_EQ(NextWindowEvent().kind, ShellEventKind::CloseRequested);
    EXPECT_EQ(NextWindowEvent().kind, ShellEventKind::NoEvent);  // nothing due yet
    EXPECT_EQ(headless::PendingRawEvents(), 2u);

    // Both remaining events are now due. Item 9, at 2 ms, comes before item 8, at 5 ms, although
    // it was pushed after it.
    SleepMs(5);
    EXPECT_EQ(NextWindowEvent().item, 9);
    EXPECT_EQ(NextWindowEvent().item, 8);
    EXPECT_EQ(headless::PendingRawEvents(), 0u);
}

TEST_F(Headless, FocusAndMinimiseEvents) {
    headless::PushFocusLost(0);
    headless::PushFocusGained(0);
    headless::PushMinimise(0);
    headless::PushFocusGained(0);

    EXPECT_EQ(NextWindowEvent().kind, ShellEventKind::FocusLost);
    EXPECT_FALSE(headless::WindowIsKey());
    // A focus gain is consumed and makes the window key, yet the caller gets NoEvent for it.
    // NoEvent therefore does not prove that the queue is empty: two more events are still waiting
    // here.
    EXPECT_EQ(NextWindowEvent().kind, ShellEventKind::NoEvent);
    EXPECT_TRUE(headless::WindowIsKey());
    EXPECT_EQ(NextWindowEvent().kind, ShellEventKind::Minimised);
    EXPECT_FALSE(headless::WindowIsKey());
    RaiseGameWindow();  // a minimised window is not visible: stays as it is
    EXPECT_FALSE(headless::WindowIsKey());
    EXPECT_EQ(NextWindowEvent().kind, ShellEventKind::NoEvent);
    EXPECT_TRUE(headless::WindowIsKey());
}

// ---------------------------------------------------------------- keys

// While the window is not key the queries answer false and remember
// nothing, and keys pressed meanwhile (in another window) are not seen.
TEST_F(Headless, QueriesAnswerFalseAndChangeNothingWhileNotKey) {
    headless::PushKey(0, Key::P, true);
    headless::PushFocusLost(0);
    headless::PushKey(0, Key::Space, true);
    headless::PushKey(0, Key::P, false);
    headless::PushFocusGained(0);
    NextWindowEvent();  // P down
    NextWindowEvent();  // focus lost
    EXPECT_FALSE(IsKeyHeld(Key::P));
    EXPECT_FALSE(WasKeyReleased(Key::P));  // must not remember P as seen
    NextWindowEvent();  // Space down, elsewhere
    NextWindowEvent();  // P up
    NextWindowEvent();  // focus back
    // P went up while another window had the keyboard. Had the query made during the focus loss
    // remembered P as held, this one would see it go from held to up and answer true.
    EXPECT_FALSE(WasKeyReleased(Key::P));
    EXPECT_FALSE(IsKeyHeld(Key::Space));
}

// ---------------------------------------------------------------- dialogs

TEST_F(Headless, DialogTakesTheFocusAndGivesItBack) {
    ASSERT_TRUE(OpenGameWindow("t"));
    // Return is pushed and fetched before the dialog opens, so that the false answer inside the
    // dialog comes from the lost focus and not from a key that was never down.
    headless::PushKey(0, Key::Return, true);
    NextWindowEvent();
    // Both flags start true, so the checks below fail if the hook is never called.
    bool keyInside = true;
    bool heldInside = true;
    headless::OnDialog([&](const headless::DialogRecord&) {
        keyInside = headless::WindowIsKey();
        heldInside = IsKeyHeld(Key::Return);
    });
    // The answer has to be queued before the call, because nobody acts on the dialog while it is
    // open.
    headless::AnswerYesNo(true);
    SleepMs(40);
    EXPECT_TRUE(AskYesNo("Title", "Text"));
    EXPECT_FALSE(keyInside);
    EXPECT_FALSE(heldInside);
    EXPECT_TRUE(headless::WindowIsKey());
    EXPECT_EQ(NowMs(), 40);  // a dialog takes no virtual time

    // The program fetches the focus loss afterwards; the window stays key.
    ShellEvent e = NextWindowEvent();
    EXPECT_EQ(e.kind, ShellEventKind::FocusLost);
    EXPECT_TRUE(headless::WindowIsKey());
    EXPECT_FALSE(IsKeyHeld(Key::Return));  // keys are let go with the focus

    ASSERT_EQ(headless::Dialogs().size(), 1u);
    EXPECT_EQ(headless::Dialogs()[0].kind, "yesno");
    EXPECT_EQ(headless::Dialogs()[0].title, "Title");
    EXPECT_EQ(headless::Dialogs()[0].text, "Text");
    EXPECT_EQ(headless::Dialogs()[0].atMs, 40);
}

TEST_F(Headless, DialogAnswersInOrderThenDefaults) {
    headless::AnswerYesNo(true);
    headless::AnswerText("ACE");
    headless::AnswerAlert(1);
    EXPECT_TRUE(AskYesNo("a", "b"));
    // The queued answers are used up by now, so the defaults apply: false here, an empty text
    // below and not the initial one, and button 0 for the alert.
    EXPECT_FALSE(AskYesNo("a", "b"));
    EXPECT_EQ(AskForText("t", "p", "initial"), "ACE");
    EXPECT_EQ(AskForText("t", "p", "initial"), "");
    EXPECT_EQ(ShowAlert("m", "d", {"Ok", "More"}), 1);
    EXPECT_EQ(ShowAlert("m", "d", {"Ok", "More"}), 0);
    ShowNotice("n", "x");
    // Two questions, two texts, two alerts and a notice make seven records in call order: index 4
    // is the first alert and index 6 the notice.
    ASSERT_EQ(headless::Dialogs().size(), 7u);
    EXPECT_EQ(headless::Dialogs()[4].kind, "alert");
    EXPECT_EQ(headless::Dialogs()[4].buttons, (std::vector<std::string>{"Ok", "More"}));
    EXPECT_EQ(headless::Dialogs()[6].kind, "notice");
    // Each dialog queued one focus loss.
    EXPECT_EQ(headless::PendingRawEvents(), 7u);
}

// ---------------------------------------------------------------- drawing

TEST_F(Headless, TextBoxesAreFilledUntilTransparentInTheSamePass) {
    ASSERT_TRUE(BeginDrawing());
    DrawString("a", 0, 0, 1);
    SetTextTransparent();
    DrawString("b", 0, 0, 1);
    EndDrawing();
    DrawString("c", 0, 0, 1);  // outside a pass: still recorded, still transparent
    // A new pass goes back to filled boxes, which is why "d" is filled again. EndDrawing alone
    // does not, as "c" shows.
    ASSERT_TRUE(BeginDrawing());
    DrawString("d", 0, 0, 1, 7);
    EndDrawing();
    PresentFrame();

    std::vector<std::pair<std::string, bool>> texts;
    for (const auto& c : headless::Recording()) {
        if (c.op == headless::Op::Text) texts.emplace_back(c.text, c.boxFilled);
    }
    EXPECT_EQ(texts, (std::vector<std::pair<std::string, bool>>{
                         {"a", true}, {"b", false}, {"c", false}, {"d", true}}));
    EXPECT_EQ(headless::Recording().back().op, headless::Op::Present);
}

TEST_F(Headless, FixedTextMetrics) {
    EXPECT_DOUBLE_EQ(MeasureTextWidth("abc"), 18.0);  // unprepared: size 12
    EXPECT_DOUBLE_EQ(MeasureTextHeight(""), 15.0);
    PrepareFont(3, "Any", 16, true);
    UseFont(3);
    EXPECT_DOUBLE_EQ(MeasureTextWidth("Wg"), 16.0);
    // Six bytes but two code points, so 2 * 8 = 16 at size 16. Counting bytes would give 48.
    EXPECT_DOUBLE_EQ(MeasureTextWidth("\xE2\x9A\xB0\xEF\xB8\x8F"), 16.0);  // two code points
    EXPECT_DOUBLE_EQ(MeasureTextHeight("x"), 20.0);
    PrepareFont(4, "", 15, false);
    UseFont(4);
    EXPECT_DOUBLE_EQ(MeasureTextWidth("abc"), 22.5);
    EXPECT_TRUE(headless::FontBold(3));
    EXPECT_FALSE(headless::FontBold(4));
    DrawString("abc", 1, 2, 3);  // 22.5 x 18.75
    const headless::DrawCall& text = headless::Recording().back();
    EXPECT_EQ(text.font, 4);
    // The width of 22.5 lies halfway and goes to the even 22; the height of 18.75 goes to the
    // nearer 19.
    EXPECT_EQ(text.w, 22);  // the box rounded, halves to even
    EXPECT_EQ(text.h, 19);
}

TEST_F(Headless, FailedBeginAndFrameHook) {
    std::vector<std::size_t> frameSizes;
    headless::OnPresent([&](const std::vector<headless::DrawCall>& f) { frameSizes.push_back(f.size()); });
    ASSERT_TRUE(BeginDrawing());
    ClearFrame(0);
    FillRect(1, 2, 3, 4, 5);
    EndDrawing();
    PresentFrame();
    headless::FailDrawing(true);
    EXPECT_FALSE(BeginDrawing());
    PresentFrame();
    // The first frame holds the begin, the clear, the rectangle, the end and the present itself. A
    // failed begin records nothing, so the second frame holds just its present.
    EXPECT_EQ(frameSizes, (std::vector<std::size_t>{5, 1}));
}

TEST_F(Headless, LimitRecordingKeepsTheNewestCalls) {
    headless::LimitRecording(10);
    for (int i = 0; i < 1000; ++i) FillRect(i, 0, 1, 1, 0);
    const auto& rec = headless::Recording();
    ASSERT_EQ(rec.size(), 10u);
    // Of the calls numbered 0 to 999 the last ten remain, oldest first, so the front is 990.
    EXPECT_EQ(rec.front().x, 990);
    EXPECT_EQ(rec.back().x, 999);
}

// ---------------------------------------------------------------- window and menus

TEST_F(Headless, StartUpFailuresAndExit) {
    headless::FailWindow(true);
    EXPECT_FALSE(OpenGameWindow("x"));
    headless::FailScreen(true);
    EXPECT_FALSE(OpenGameScreen());
    headless::FailMenuBar(true);
    EXPECT_FALSE(BuildMenuBar());
    EXPECT_FALSE(headless::MenuBarBuilt());
    AddMenu("Game");  // without a bar: nothing
    EXPECT_TRUE(headless::MenuTitles().empty());
    // Here ExitProcess throws instead of ending the process, so the test can catch the status and
    // the run goes on. FAIL is reached only if the call returns.
    try {
        ExitProcess(0);
        FAIL() << "ExitProcess returned";
    } catch (const headless::ProgramExit& e) {
        EXPECT_EQ(e.status, 0);
    }
}

TEST_F(Headless, MenuModel) {
    ASSERT_TRUE(BuildMenuBar());
    EXPECT_FALSE(headless::AboutItemActive());
    AddMenuItem(AppAboutItem, "About It");
    EXPECT_TRUE(headless::AboutItemActive());
    AddMenu("Game");
    AddMenuItem(2, "New Game");
    AddMenuSeparator();
    AddMenuItem(0, "Zero");
    AddMenu("Difficulty");
    AddMenuItem(9, "Easy");
    CheckMenuItem(9, true);
    RenameMenuItem(2, "Again");
    CheckMenuItem(0, true);   // the separator is not item 0
    CheckMenuItem(42, true);  // unknown: nothing
    RenameMenuItem(42, "x");

    auto items = headless::MenuItems();
    // About and Quit come first, then New Game, the separator, Zero and Easy. Quit is there
    // although this test never adds it. The size is asserted before the indexing below.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].identifier, AppAboutItem);
    EXPECT_EQ(items[0].text, "About It");
    EXPECT_EQ(items[1].identifier, AppQuitItem);
    EXPECT_EQ(items[3].text, "-");
    EXPECT_FALSE(items[3].checked);
    EXPECT_EQ(headless::FindMenuItem(2)->text, "Again");
    // Menus are numbered from 0 in the order they were added: Game is 0 and Difficulty is 1.
    EXPECT_EQ(headless::FindMenuItem(2)->menu, 0);
    EXPECT_TRUE(headless::FindMenuItem(0)->checked);
    EXPECT_TRUE(headless::FindMenuItem(9)->checked);
    EXPECT_EQ(headless::FindMenuItem(9)->menu, 1);
    EXPECT_EQ(headless::FindMenuItem(42), nullptr);
    EXPECT_EQ(headless::MenuTitles(), (std::vector<std::string>{"Game", "Difficulty"}));
}

TEST_F(Headless, WindowRecords) {
    ASSERT_TRUE(OpenGameWindow("One"));
    ChangeWindowTitle("Two");
    RaiseGameWindow();
    OpenWithSystem("https://example.invalid/");
    ShutDownWindow();
    EXPECT_EQ(headless::WindowTitle(), "Two");
    // Opening the window does not count as a raise; just the explicit call does.
    EXPECT_EQ(headless::RaiseCount(), 1);
    EXPECT_EQ(headless::OpenedAddresses(), (std::vector<std::string>{"https://example.invalid/"}));
    EXPECT_TRUE(headless::ShutDownCalled());
    headless::Reset();
    EXPECT_FALSE(headless::ShutDownCalled());
    EXPECT_TRUE(headless::OpenedAddresses().empty());
}

TEST_F(Headless, NoSoundDeviceUnlessEnabled) {
    EXPECT_FALSE(StartSoundOutput());
    EXPECT_FALSE(SlotHasSound(1));
}

}  // namespace
