// Start-up: its order, the menus and fonts it sets up, and its failures.
#include "tests/shell/scenario.h"

namespace shell_test {
namespace {

using Item = headless::MenuItemState;

// Actions given to At run while their frame is being presented, so a key pushed there shows its
// effect in a later frame at the earliest. The lambdas capture the two arrays by reference, which
// works because both outlive Run().
TEST_F(ShellScenario, StartUpPreparesEverythingBeforeTheFirstTitleFrame) {
    At(3, [] { Press(Key::Return); });
    At(6, [] { Down(Key::Escape); });
    std::array<double, 6> sizes{};
    std::array<bool, 6> bold{};
    // Reading the fonts inside the first frame's action proves that they are ready when the title
    // is first shown, not merely by the end of the run.
    At(1, [&] {
        for (int i = 0; i < 6; ++i) {
            sizes[static_cast<std::size_t>(i)] = headless::FontSize(i);
            bold[static_cast<std::size_t>(i)] = headless::FontBold(i);
        }
    });

    // Run() starts from -1 and takes over a status only from ProgramExit, so 0 also proves that
    // the program ended through that exception and did not simply return.
    EXPECT_EQ(Run(), 0);

    // The array index is the font number that draw calls carry. Classify recognises the title
    // screen by text in font 0, the 116 one, so renumbering the fonts would break more than this
    // check.
    EXPECT_EQ(sizes, (std::array<double, 6>{116, 32, 64, 16, 14, 12}));
    EXPECT_EQ(bold, (std::array<bool, 6>{true, true, true, true, false, false}));

    // Return is fetched by the fourth pass, which is the last title frame.
    ASSERT_EQ(FirstFrameOf(Screen::Play), 5) << Screens();
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(F(n).screen, Screen::Title);
        EXPECT_EQ(F(n).windowTitle, "ZORVANDER v1.02");
        EXPECT_EQ(F(n).checks, (std::array<bool, 3>{false, false, false}));
        EXPECT_EQ(F(n).soundItem, "Sound is On");
    }
    // A count of 1 in the first frame means the effect was built before that frame was presented.
    // The fixture counts it by comparing image bytes with the one captured in SetUpTestSuite.
    EXPECT_EQ(F(1).titleEffects, 1);
    // Frame numbers are 1-based and the vector is 0-based, so index 4 is frame 5, the first frame
    // of play.
    for (std::size_t i = 4; i < frames_.size(); ++i) {
        SCOPED_TRACE(frames_[i].number);
        EXPECT_EQ(frames_[i].screen, Screen::Play);
        EXPECT_EQ(frames_[i].windowTitle, "ZORVANDER v1.02 (Easy Difficulty)");
        EXPECT_EQ(frames_[i].checks, (std::array<bool, 3>{true, false, false}));
        EXPECT_EQ(frames_[i].session.difficulty, Easy);
        EXPECT_TRUE(frames_[i].soundOn);
        EXPECT_FALSE(frames_[i].session.paused);
        EXPECT_EQ(frames_[i].session.level, 1);  // NewGame ran
    }
    // Escape held at the end of the sixth frame's iteration: one more frame
    // is drawn (the one fetching the key) and the program ends.
    EXPECT_EQ(frames_.size(), 7u) << Screens();
    EXPECT_TRUE(headless::ShutDownCalled());
    EXPECT_FALSE(headless::WindowOpen());
    EXPECT_TRUE(headless::Dialogs().empty());
}

TEST_F(ShellScenario, MenuBarHoldsTheGameAndDifficultyMenusInOrder) {
    // Return is pushed at frame 1 and frame 2 is the last title frame, so play has begun by frame
    // 3. The check mark on Easy expected below depends on getting that far.
    At(1, [] { Press(Key::Return); });
    At(3, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);

    EXPECT_TRUE(headless::MenuBarBuilt());
    EXPECT_TRUE(headless::AboutItemActive());
    EXPECT_EQ(headless::MenuTitles(), (std::vector<std::string>{"Game", "Difficulty"}));
    struct Expected {
        int menu;
        int identifier;
        std::string text;
    };
    // The first column is an index into MenuTitles(), so 0 is Game and 1 is Difficulty. The 0
    // identifiers of the separators are fillers that are not compared.
    const std::vector<Expected> expected = {
        {0, NewGameItem, "New Game"},
        {0, 0, "-"},
        {0, ShowLeaderboardItem, "Show Leaderboard"},
        {0, ClearHighScoresItem, "Clear High Scores"},
        {0, 0, "-"},
        {0, PauseResumeItem, "Pause/Resume Game"},
        {0, SoundItem, "Sound is On"},
        {1, EasyItem, "Easy"},
        {1, MediumItem, "Medium"},
        {1, HardItem, "Hard"},
    };
    std::vector<Item> items;
    for (const Item& item : headless::MenuItems()) {
        if (item.menu >= 0) items.push_back(item);
    }
    // This has to stop the test on a mismatch, because the loop below indexes items by the size of
    // expected.
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].menu, expected[i].menu);
        EXPECT_EQ(items[i].text, expected[i].text);
        if (expected[i].text != "-") {
            EXPECT_EQ(items[i].identifier, expected[i].identifier);
        }
        EXPECT_EQ(items[i].checked, expected[i].identifier == EasyItem);
    }
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The plain function pointer accepts only lambdas without captures.
struct StartFailure {
    const char* name;
    void (*arrange)();
};

class StartFailures : public ShellScenario, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(StartFailures, EndTheProgramAtOnceWithoutShowingAnything) {
    // The failure is arranged in the test body because SetUp has already called headless::Reset()
    // by then, and it must be in place before Run().
    GetParam().arrange();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(headless::PresentCount(), 0);
    EXPECT_TRUE(headless::Recording().empty());
    EXPECT_TRUE(headless::Dialogs().empty());
    EXPECT_FALSE(headless::MenuBarBuilt());
    // No frame was recorded, so the fixture's running counter is read directly; Last() would have
    // nothing to return.
    EXPECT_EQ(titleEffects_, 0);
}

INSTANTIATE_TEST_SUITE_P(Window, StartFailures,
                         ::testing::Values(StartFailure{"NoWindow", [] { headless::FailWindow(true); }},
                                           StartFailure{"NoScreen", [] { headless::FailScreen(true); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellScenario, WithoutAMenuBarTheGameRunsOn) {
    headless::FailMenuBar(true);
    At(2, [] { Press(Key::Return); });
    At(6, [] { Press(Key::P); });
    At(10, [] { Down(Key::Escape); });
    EXPECT_EQ(Run(), 0);

    EXPECT_FALSE(headless::MenuBarBuilt());
    EXPECT_EQ(F(1).screen, Screen::Title);
    // FirstFrameOf gives -1 for a screen that never appeared. Without this check, a missing play
    // screen would let the comparison below pass for any pause frame.
    ASSERT_GT(FirstFrameOf(Screen::Play), 0) << Screens();
    EXPECT_GT(FirstFrameOf(Screen::Pause), FirstFrameOf(Screen::Play)) << Screens();
    EXPECT_EQ(Last().windowTitle, "ZORVANDER v1.02 (Easy Difficulty)");
    EXPECT_EQ(Last().session.difficulty, Easy);
}

TEST_F(ShellScenario, ADifficultyChosenOnTheFirstTitleScreenIsOverriddenByEasy) {
    At(2, [] { Menu(HardItem); });
    At(5, [] { Press(Key::Return); });
    At(9, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);

    // Passes 1-2 of the first title screen, the nested one from pass 3 on;
    // Return ends the nested one and then the outer one in the next pass.
    const int play = FirstFrameOf(Screen::Play);
    // Hard pushed at frame 2 opens the nested screen at frame 3. Return pushed at frame 5 ends it
    // with frame 6, the outer screen shows frame 7, and play starts at 8.
    ASSERT_EQ(play, 8) << Screens();
    EXPECT_EQ(F(2).checks, (std::array<bool, 3>{false, false, false}));
    for (int n = 3; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(F(n).checks, (std::array<bool, 3>{false, false, true}));
        EXPECT_EQ(F(n).session.difficulty, Hard);
        // Choosing Hard changes the difficulty and the check mark at once, but the window title
        // stays bare until a new game is set up.
        EXPECT_EQ(F(n).windowTitle, "ZORVANDER v1.02");
    }
    // The outer pass after the nested screen: the nested NewGame titled the
    // window for Hard.
    EXPECT_EQ(F(7).screen, Screen::Title);
    EXPECT_EQ(F(7).windowTitle, "ZORVANDER v1.02 (Hard Difficulty)");
    for (int n = play; n <= static_cast<int>(frames_.size()); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(F(n).session.difficulty, Easy);
        EXPECT_EQ(F(n).checks, (std::array<bool, 3>{true, false, false}));
        EXPECT_EQ(F(n).windowTitle, "ZORVANDER v1.02 (Easy Difficulty)");
    }
    // Each title screen played its effect.
    EXPECT_EQ(Last().titleEffects, 2);
}

}  // namespace
}  // namespace shell_test
