// The main loop: ways out, state priority, pacing, window events, keys and
// menu commands.
#include "tests/shell/scenario.h"

#include <sstream>

namespace shell_test {
namespace {

// ---------------------------------------------------------------- ways out

enum class Way { Escape, Close, Quit };

// One case: the screen that must be showing when the way out arrives, and the input that is to end
// the program from there.
struct WayOut {
    Screen state;
    Way way;
};

// Builds names such as "gameover_Close". googletest accepts only letters, digits and underscores
// here, so the space in "game over" has to go.
std::string WayOutName(const ::testing::TestParamInfo<WayOut>& info) {
    std::string state = ScreenName(info.param.state);
    state.erase(std::remove(state.begin(), state.end(), ' '), state.end());
    const char* way = info.param.way == Way::Escape ? "Escape" : info.param.way == Way::Close ? "Close" : "Quit";
    return state + "_" + way;
}

// Crosses screens with ways out; one test body serves them all by working out the scripted frame
// and the expected frame count from the parameter.
class WaysOut : public ShellScenario, public ::testing::WithParamInterface<WayOut> {};

TEST_P(WaysOut, EndTheProgramInThatIterationWithoutAsking) {
    const WayOut p = GetParam();
    // With no file a score of 0 qualifies for the table, so the GameOver cases would open the name
    // box and break the check for no dialogs at the end.
    WriteFullLeaderboard();
    int lastBefore = 2;  // the last frame before the way out is fetched
    if (p.state != Screen::Title) {
        StartPlaying();
        // Frame 1 is the title and frame 2 the first play frame, so a state entered at 2 shows
        // from 3. The way out is then pushed at 4, after two frames of that state.
        At(2, [&] { Enter(p.state); });
        lastBefore = 4;
    }
    // Capturing by reference is fine because the actions run inside Run(), while p and lastBefore
    // are still in scope.
    At(lastBefore, [&] {
        switch (p.way) {
            case Way::Escape: Down(Key::Escape); break;
            case Way::Close: headless::PushClose(NowMs()); break;
            case Way::Quit: Menu(AppQuitItem); break;
        }
    });

    EXPECT_EQ(Run(), 0);

    // Escape is tested at the end of the iteration that fetched it, after its
    // frame; close and Quit end the program before anything is drawn.
    const std::size_t expected = static_cast<std::size_t>(lastBefore) + (p.way == Way::Escape ? 1 : 0);
    // Must stop the test on a mismatch: the loop below starts at size() - 2, which would wrap
    // round for fewer than two frames. With Escape from play 5 frames are expected, with close 4,
    // and with close on the title 2.
    ASSERT_EQ(frames_.size(), expected) << Screens();
    // The last two frames must both show the state under test, which proves that it had been
    // reached before the way out and that no other screen was drawn on the way to the end.
    for (std::size_t i = frames_.size() - 2; i < frames_.size(); ++i) EXPECT_EQ(frames_[i].screen, p.state) << Screens();
    EXPECT_TRUE(headless::ShutDownCalled());
    EXPECT_TRUE(headless::Dialogs().empty());
}

// Title with Escape is left out because that key does not end the program there; the next test
// covers it.
INSTANTIATE_TEST_SUITE_P(
    States, WaysOut,
    ::testing::Values(WayOut{Screen::Play, Way::Escape}, WayOut{Screen::Pause, Way::Escape},
                      WayOut{Screen::Leaderboard, Way::Escape}, WayOut{Screen::GameOver, Way::Escape},
                      WayOut{Screen::Title, Way::Close}, WayOut{Screen::Play, Way::Close},
                      WayOut{Screen::Pause, Way::Close}, WayOut{Screen::Leaderboard, Way::Close},
                      WayOut{Screen::GameOver, Way::Close}, WayOut{Screen::Title, Way::Quit},
                      WayOut{Screen::Play, Way::Quit}, WayOut{Screen::Pause, Way::Quit},
                      WayOut{Screen::Leaderboard, Way::Quit}, WayOut{Screen::GameOver, Way::Quit},
                      // The level summary answers the close button alone.
                      WayOut{Screen::Summary, Way::Close}),
    WayOutName);

TEST_F(ShellScenario, EscapeDoesNothingOnTheTitleScreen) {
    // The key stays down over several title passes, so neither the press, the holding nor the
    // release may end the title. Return at 7 then shows that the screen still answers other keys.
    At(2, [] { Down(Key::Escape); });
    At(5, [] { Up(Key::Escape); });
    At(7, [] { Press(Key::Return); });
    At(11, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    // Return goes down in pass 8, which is still drawn as title, so play starts with 9.
    ASSERT_EQ(FirstFrameOf(Screen::Play), 9) << Screens();
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(F(n).screen, Screen::Title) << n;
    EXPECT_EQ(frames_.size(), 11u);
}

// ---------------------------------------------------------------- priority

TEST_F(ShellScenario, LeaderboardThenPauseThenGameOverThenPlay) {
    // Keeps the game-over screen from asking for a name, as the score here is 0.
    WriteFullLeaderboard();
    StartPlaying();
    // The item is a toggle: the same command pauses here and at 14 but resumes at 12. One sent at
    // frame n shows its effect at n + 1.
    At(3, [] { Menu(PauseResumeItem); });
    At(5, [] { Menu(ShowLeaderboardItem); });
    At(7, [] { Press(Key::Return); });          // closes the leaderboard at 8
    // Setting the flag directly ends the game without playing it out. Pause ranks higher, so
    // frames 11 and 12 still show the pause screen.
    At(10, [] { gSession.gameOver = true; });   // behind the pause screen
    At(12, [] { Menu(PauseResumeItem); });      // game over shows at 13
    At(14, [] { Menu(PauseResumeItem); });      // paused again over game over
    At(16, [] { Menu(ShowLeaderboardItem); });
    // Escape lets the iteration that fetched it finish, so the leaderboard is drawn once more as
    // frame 19.
    At(18, [] { Down(Key::Escape); });
    EXPECT_EQ(Run(), 0);

    // Entry i is frame i + 1. Each change uncovers the state of next rank: closing the leaderboard
    // at 8 shows pause at 9, and resuming at 12 shows the game over set at 10.
    const std::vector<Screen> expected = {
        Screen::Title,       Screen::Play,        Screen::Play,        Screen::Pause,
        Screen::Pause,       Screen::Leaderboard, Screen::Leaderboard, Screen::Leaderboard,
        Screen::Pause,       Screen::Pause,       Screen::Pause,       Screen::Pause,
        Screen::GameOver,    Screen::GameOver,    Screen::Pause,       Screen::Pause,
        Screen::Leaderboard, Screen::Leaderboard, Screen::Leaderboard,
    };
    // Guards the indexing in the loop, which runs over the expected list and reads frames_ at the
    // same index.
    ASSERT_EQ(frames_.size(), expected.size()) << Screens();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(frames_[i].screen, expected[i]) << "frame " << i + 1 << ": " << Screens();
    }
    // Show Leaderboard brings the window to the front.
    EXPECT_EQ(F(6).raises, F(5).raises + 1);
    // Compared with the frame just before, so that only the raise made by this command counts.
    EXPECT_EQ(F(17).raises, F(16).raises + 1);
}

TEST_F(ShellScenario, AHeldReturnActsInEveryIterationItIsDown) {
    WriteFullLeaderboard();
    StartPlaying();
    At(2, [] { gSession.gameOver = true; });
    At(3, [] { Menu(ShowLeaderboardItem); });
    // Down without Up leaves the key held from frame 6 on. Leaderboard 6, game over 7 and title 8
    // each react to it in turn, with no new key event between them.
    At(5, [] { Down(Key::Return); });
    At(9, [] { Up(Key::Return); });
    At(10, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);

    // The same Return closes the leaderboard, restarts from the game-over
    // screen and ends the title screen after its first frame.
    const std::vector<Screen> expected = {
        Screen::Title,       Screen::Play,     Screen::GameOver, Screen::Leaderboard, Screen::Leaderboard,
        Screen::Leaderboard, Screen::GameOver, Screen::Title,    Screen::Play,        Screen::Play,
    };
    ASSERT_EQ(frames_.size(), expected.size()) << Screens();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(frames_[i].screen, expected[i]) << "frame " << i + 1 << ": " << Screens();
    }
    // The flag set at frame 2 is gone once the restart has passed the title screen, so play does
    // not fall straight back to game over.
    EXPECT_FALSE(F(9).session.gameOver);
}

// ---------------------------------------------------------------- pacing

TEST_F(ShellScenario, PlayPauseAndTitleFramesArePaddedOtherStepsAreNot) {
    // Presents cost 1 ms of virtual time instead of a wait for the refresh, which would otherwise
    // hide how long the program itself sleeps.
    FastPresents();
    WriteFullLeaderboard();
    At(3, [] { Press(Key::Return); });              // title ends at frame 4
    At(6, [] { Menu(PauseResumeItem); });           // pause 7-8
    At(8, [] { Menu(PauseResumeItem); });           // play 9-10
    At(10, [] { Menu(ShowLeaderboardItem); });      // leaderboard 11-13
    At(12, [] { Press(Key::Return); });             // play from 14
    At(15, [] { gSession.gameOver = true; });       // game over 16-18
    At(18, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 18u) << Screens();

    // Each frame is measured against its successor, so the last one has no interval; i + 1 <
    // size() also holds up for an empty list.
    for (std::size_t i = 0; i + 1 < frames_.size(); ++i) {
        const Frame& f = frames_[i];
        const Frame& next = frames_[i + 1];
        SCOPED_TRACE(::testing::Message() << "frame " << f.number << " " << ScreenName(f.screen));
        // Title passes are timed from present to present, because frameStart marks main-loop
        // iterations. The step from the last title frame into play is not measured.
        if (f.screen == Screen::Title && next.screen == Screen::Title) {
            // A pass lasts 16 ms: 1 ms of work, 15 ms asleep.
            EXPECT_EQ(next.presentedAt - f.presentedAt, 16);
            EXPECT_EQ(next.sleptBefore - f.sleptBefore, 15);
        }
        if (f.screen == Screen::Title) continue;
        // From the start of one iteration to the start of the next, so it takes in both the
        // present and any sleep after it.
        const std::int64_t iteration = next.frameStart - f.frameStart;
        switch (f.screen) {
            case Screen::Play:
            case Screen::Pause:
                // The 1 ms present is padded with 15 ms of sleep to fill 16 ms.
                EXPECT_EQ(iteration, 16);
                break;
            case Screen::Leaderboard:
                EXPECT_EQ(iteration, 1);
                // Sleep is read at each present, and the game-over screen sleeps before it
                // presents. Its 1 ms would therefore fall in the interval of a leaderboard frame
                // that came just before it.
                EXPECT_EQ(next.sleptBefore - f.sleptBefore, next.screen == Screen::GameOver ? 1 : 0);
                break;
            case Screen::GameOver:
                // Its own 1 ms sleep, then 1 ms to present.
                EXPECT_EQ(iteration, 2);
                EXPECT_EQ(next.sleptBefore - f.sleptBefore, 1);
                break;
            // Title frames were skipped above and the script never clears a level; the two cases
            // keep the switch complete over Screen.
            case Screen::Title:
            case Screen::Summary: break;
        }
    }
}

TEST_F(ShellScenario, AnIterationThatShowsADialogNeverSleeps) {
    FastPresents();
    // The player reads the box for two seconds.
    headless::OnDialog([](const headless::DialogRecord&) {
        // Moves the clock 2,000,000 µs on, far beyond the 16 ms of a frame, so the iteration has
        // no time left to pad.
        headless::SetClockMicros(headless::ClockMicros() + 2'000'000);
    });
    // Pushed at 2, the item is fetched in pass 3 and the command it posts in pass 4, which is
    // where the box opens.
    At(2, [] { Menu(AppAboutItem); });   // title pass 4 shows the box
    At(5, [] { Press(Key::Return); });   // title ends at 6
    At(8, [] { Menu(AppAboutItem); });   // the box at main-loop frame 10
    At(12, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(headless::Dialogs().size(), 2u);
    ASSERT_EQ(frames_.size(), 12u) << Screens();

    // Title pass 4 and main-loop iteration 10 showed the box.
    EXPECT_EQ(F(4).dialogs, 1u);
    EXPECT_EQ(F(3).dialogs, 0u);
    EXPECT_EQ(F(10).dialogs, 2u);
    EXPECT_EQ(F(9).dialogs, 1u);
    // Sleep comes after the present, so what iteration 4 slept shows up only in the total taken at
    // frame 5. The same shift applies to the pairs below.
    EXPECT_EQ(F(5).sleptBefore - F(4).sleptBefore, 0);
    EXPECT_EQ(F(11).sleptBefore - F(10).sleptBefore, 0);
    // The neighbours do sleep.
    EXPECT_EQ(F(4).sleptBefore - F(3).sleptBefore, 15);
    EXPECT_EQ(F(10).sleptBefore - F(9).sleptBefore, 15);
}

// ---------------------------------------------------------------- window events

struct FocusEvent {
    const char* name;
    // A plain function pointer, so only lambdas without captures fit. NowMs() is read when the
    // event is pushed, not when the cases are listed.
    void (*push)();
};

class FocusEvents : public ShellScenario, public ::testing::WithParamInterface<FocusEvent> {};

TEST_P(FocusEvents, PauseWithTheSoundUnlessTheGameIsOver) {
    WriteFullLeaderboard();
    StartPlaying();
    // GetParam() is static in googletest, so the lambda can use it without capturing this.
    At(3, [] { GetParam().push(); });                  // paused at 4, effect
    // Losing the focus sets the pause rather than toggling it: a second event leaves the game
    // paused but builds the effect again.
    At(5, [] { GetParam().push(); });                  // paused again, effect again
    At(7, [] { headless::PushFocusGained(NowMs()); });
    At(8, [] { Menu(PauseResumeItem); });              // play at 9
    At(10, [] { gSession.gameOver = true; });          // game over from 11
    At(12, [] { GetParam().push(); });                 // nothing
    At(15, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 15u) << Screens();

    // The counter runs on from the start of the program, so the checks work from its value just
    // before the first event.
    const int base = F(3).pauseEffects;
    EXPECT_EQ(F(3).screen, Screen::Play);
    EXPECT_EQ(F(4).screen, Screen::Pause);
    EXPECT_EQ(F(4).pauseEffects, base + 1);
    EXPECT_EQ(F(6).screen, Screen::Pause);
    EXPECT_EQ(F(6).pauseEffects, base + 2);
    EXPECT_EQ(F(9).screen, Screen::Play);
    for (int n = 11; n <= 15; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(F(n).screen, Screen::GameOver);
        // The flag is checked as well as the screen: had it been set, the pause screen would have
        // covered the game over.
        EXPECT_FALSE(F(n).session.paused);
        EXPECT_EQ(F(n).pauseEffects, base + 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Window, FocusEvents,
                         ::testing::Values(FocusEvent{"FocusLost", [] { headless::PushFocusLost(NowMs()); }},
                                           FocusEvent{"Minimised", [] { headless::PushMinimise(NowMs()); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellScenario, FocusLostBehindTheLeaderboardPausesOnceItCloses) {
    // No leaderboard file is needed here, as the game never gets to game over.
    StartPlaying();
    At(3, [] { Menu(ShowLeaderboardItem); });
    At(5, [] { headless::PushFocusLost(NowMs()); });
    At(7, [] { headless::PushFocusGained(NowMs()); });
    At(9, [] { Press(Key::Return); });
    At(13, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 13u) << Screens();
    EXPECT_EQ(F(6).screen, Screen::Leaderboard);
    // The pause takes hold and its effect is built at once, although the leaderboard outranks the
    // pause screen and hides it until Return closes the table.
    EXPECT_TRUE(F(6).session.paused);
    EXPECT_EQ(F(6).pauseEffects, F(5).pauseEffects + 1);
    EXPECT_EQ(F(10).screen, Screen::Leaderboard);  // Return held closes it
    EXPECT_EQ(F(11).screen, Screen::Pause);
    EXPECT_EQ(F(13).screen, Screen::Pause);
}

struct DialogCommand {
    const char* name;
    int item;
    int dialogFrame;  // the frame whose iteration shows the dialog
};

// Runs one script for menu items that open a dialog; only the frame in which the dialog appears
// differs.
class DialogCommands : public ShellScenario, public ::testing::WithParamInterface<DialogCommand> {};

TEST_P(DialogCommands, TakeTheFocusAndLeaveTheGamePaused) {
    const DialogCommand p = GetParam();
    StartPlaying();
    At(3, [&] { Menu(p.item); });
    At(9, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 9u) << Screens();

    EXPECT_EQ(F(p.dialogFrame - 1).dialogs, 0u);
    EXPECT_EQ(F(p.dialogFrame).dialogs, 1u);
    // The focus loss is still waiting in the queue when this frame is drawn, so play is shown once
    // more under the dialog's own iteration.
    EXPECT_EQ(F(p.dialogFrame).screen, Screen::Play);
    // The next iteration fetches the focus loss the dialog caused.
    EXPECT_EQ(F(p.dialogFrame + 1).screen, Screen::Pause);
    EXPECT_EQ(F(p.dialogFrame + 1).pauseEffects, F(p.dialogFrame).pauseEffects + 1);
    EXPECT_EQ(Last().screen, Screen::Pause);
}

// About posts a further command and so needs one more iteration than the item itself: pushed at 3,
// its box opens at 5, while Clear High Scores asks at 4.
INSTANTIATE_TEST_SUITE_P(Menu, DialogCommands,
                         ::testing::Values(DialogCommand{"About", AppAboutItem, 5},
                                           DialogCommand{"ClearHighScores", ClearHighScoresItem, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- About box

struct AboutCase {
    const char* name;
    bool onTitle;
    // Position in the box's list of buttons: 0 is "Ok" and 1 is "See My Other Apps".
    // ShowAboutBox() returns other numbers for them, 2 and 1.
    int button;
};

class AboutBox : public ShellScenario, public ::testing::WithParamInterface<AboutCase> {};

TEST_P(AboutBox, ShowsOneIterationAfterItsItemAndOpensTheCatalogueOnRequest) {
    const AboutCase p = GetParam();
    // Queued before the run, since the box opens in the middle of it and takes its answer from
    // there.
    headless::AnswerAlert(p.button);
    if (!p.onTitle) StartPlaying();
    At(3, [] { Menu(AppAboutItem); });
    At(5, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    // One frame more than the close at 5 would give by itself: the focus loss caused by the box is
    // queued ahead of it and takes up iteration 6.
    ASSERT_EQ(frames_.size(), 6u) << Screens();

    // Frame 4 fetched the item, frame 5 the command it posted.
    EXPECT_EQ(F(4).dialogs, 0u);
    // Stops here when no box was shown, since the next line reads the first record.
    ASSERT_EQ(F(5).dialogs, 1u);
    const headless::DialogRecord& box = headless::Dialogs()[0];
    EXPECT_EQ(box.kind, "alert");
    EXPECT_EQ(box.title, "ZORVANDER v1.02\n(Intel)");
    EXPECT_EQ(box.text,
              "\nA retro arcade game for macOS\nmade with great angst\n\r"
              "The ZORVANDER developers, 2026\nzorvander@example.com\n");
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"Ok", "See My Other Apps"}));
    EXPECT_EQ(F(5).raises, F(4).raises + 1);
    if (p.button == 1) {
        EXPECT_EQ(headless::OpenedAddresses(), std::vector<std::string>{catalogueAddress});
    } else {
        EXPECT_TRUE(headless::OpenedAddresses().empty());
    }
    EXPECT_EQ(F(5).screen, p.onTitle ? Screen::Title : Screen::Play);
}

INSTANTIATE_TEST_SUITE_P(Buttons, AboutBox,
                         ::testing::Values(AboutCase{"PlayOk", false, 0}, AboutCase{"PlayOtherApps", false, 1},
                                           AboutCase{"TitleOk", true, 0}, AboutCase{"TitleOtherApps", true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls the function directly, without the fixture or a program run, so it has to reset the
// headless state itself, before and after.
TEST(AboutBoxResult, IsTwoForOkAndOneForSeeMyOtherApps) {
    headless::Reset();
    headless::AnswerAlert(0);
    headless::AnswerAlert(1);
    EXPECT_EQ(ShowAboutBox(), 2);
    EXPECT_EQ(ShowAboutBox(), 1);
    headless::Reset();
}

// ---------------------------------------------------------------- keys and commands

TEST_F(ShellScenario, PauseCommandIsSilentWhilePPlaysThePauseEffect) {
    StartPlaying();
    At(3, [] { Menu(PauseResumeItem); });  // pause at 4
    At(5, [] { Menu(PauseResumeItem); });  // play at 6
    At(7, [] { Press(Key::P); });          // down at 8, up at 9: pauses
    At(11, [] { Press(Key::P); });         // down at 12, up at 13: resumes
    At(16, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 16u) << Screens();

    // Taken before any pause. The menu's pause and resume must leave it as it is, which the check
    // at frame 8 confirms.
    const int base = F(2).pauseEffects;
    const std::vector<Screen> expected = {
        Screen::Title, Screen::Play,  Screen::Play,  Screen::Pause, Screen::Pause, Screen::Play,
        Screen::Play,  Screen::Play,  Screen::Play,  Screen::Pause, Screen::Pause, Screen::Pause,
        Screen::Pause, Screen::Play,  Screen::Play,  Screen::Play,
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(frames_[i].screen, expected[i]) << "frame " << i + 1 << ": " << Screens();
    }
    // The frame in which P is released still completes as play.
    EXPECT_TRUE(F(9).session.paused);
    EXPECT_EQ(F(8).pauseEffects, base);
    EXPECT_EQ(F(9).pauseEffects, base + 1);
    // Still one effect at the end, so resuming with P builds none.
    EXPECT_EQ(Last().pauseEffects, base + 1);
}

TEST_F(ShellScenario, PBuildsThePauseEffectEvenWithTheSoundOff) {
    StartPlaying();
    // The sound is off from frame 4, before P is pressed. What is counted is the building of the
    // effect's image, not its playing.
    At(3, [] { Menu(SoundItem); });
    At(5, [] { Press(Key::P); });
    At(9, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(Last().soundOn);
    EXPECT_EQ(Last().screen, Screen::Pause);
    EXPECT_EQ(Last().pauseEffects, F(5).pauseEffects + 1);
}

TEST_F(ShellScenario, QAndSDoNothingOnThePauseScreenWhileTheSoundItemWorks) {
    StartPlaying();
    At(3, [] { Menu(PauseResumeItem); });
    At(5, [] { Press(Key::Q); });
    At(8, [] { Press(Key::S); });
    At(11, [] { Menu(SoundItem); });
    // Frames 14 to 18 give a remembered key the chance to act: a late Q would bring up the title
    // and a late S would turn the sound back on.
    At(13, [] { Menu(PauseResumeItem); });  // back to play; Q and S stay spent
    At(18, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 18u) << Screens();

    for (int n = 4; n <= 13; ++n) EXPECT_EQ(F(n).screen, Screen::Pause) << n << ": " << Screens();
    for (int n = 14; n <= 18; ++n) EXPECT_EQ(F(n).screen, Screen::Play) << n << ": " << Screens();
    // Still on three frames after S was pressed, so the change at 12 comes from the menu item
    // alone.
    EXPECT_TRUE(F(11).soundOn);
    EXPECT_EQ(F(11).soundItem, "Sound is On");
    EXPECT_FALSE(F(12).soundOn);
    EXPECT_EQ(F(12).soundItem, "Sound is Off");
    EXPECT_FALSE(Last().soundOn);
    EXPECT_EQ(Last().soundItem, "Sound is Off");
}

TEST_F(ShellScenario, SInPlayTogglesTheSoundAndTheItemTogether) {
    StartPlaying();
    At(3, [] { Press(Key::S); });      // off at 5
    At(6, [] { Menu(SoundItem); });    // on at 7
    At(8, [] { Press(Key::S); });      // off at 10
    At(11, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 11u) << Screens();
    // A key press takes two iterations, down and up, and S acts on the second: pressed at 3, off
    // at 5. The menu item needs one: sent at 6, on at 7.
    const std::vector<bool> soundOn = {true, true, true, true, false, false, true, true, true, false, false};
    for (std::size_t i = 0; i < soundOn.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(frames_[i].soundOn, soundOn[i]);
        EXPECT_EQ(frames_[i].soundItem, soundOn[i] ? "Sound is On" : "Sound is Off");
    }
}

TEST_F(ShellScenario, QInPlayRestartsThroughTheTitleScreen) {
    StartPlaying();
    At(6, [] { gSession.score = 1234; });
    At(7, [] { Press(Key::Q); });       // title from frame 9
    At(11, [] { Press(Key::Return); }); // ends at 12
    At(14, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 14u) << Screens();
    EXPECT_EQ(F(8).screen, Screen::Play);
    for (int n = 9; n <= 12; ++n) EXPECT_EQ(F(n).screen, Screen::Title) << n;
    EXPECT_EQ(F(12).session.score, 1234);  // NewGame follows the title screen
    EXPECT_EQ(F(13).screen, Screen::Play);
    EXPECT_EQ(F(13).session.score, 0);
    // Exactly one title effect is built for the restart, counted from the last play frame before
    // it.
    EXPECT_EQ(F(13).titleEffects, F(8).titleEffects + 1);
}

TEST_F(ShellScenario, NewGameWhilePausedStartsAPausedGame) {
    StartPlaying();
    At(3, [] { Menu(PauseResumeItem); });
    At(5, [] { Menu(NewGameItem); });    // title from 6
    At(7, [] { Press(Key::Return); });   // ends at 8
    At(11, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 11u) << Screens();
    for (int n = 6; n <= 8; ++n) EXPECT_EQ(F(n).screen, Screen::Title) << n;
    // The pause flag survives the restart, so the new game opens on the pause screen and waits
    // there to be resumed.
    for (int n = 9; n <= 11; ++n) EXPECT_EQ(F(n).screen, Screen::Pause) << n;
}

TEST_F(ShellScenario, ShowLeaderboardFreezesPlay) {
    StartPlaying();
    std::vector<std::vector<float>> positions;
    // Reads the live tables at each present, because Frame keeps a copy of the session but not of
    // the submarines. Submarines that come or go change the length of the list, so that counts as
    // a difference too.
    Each([&](const Frame& f) {
        if (f.number < 20) return;
        std::vector<float> p{gSession.shipX};
        for (const Submarine& s : gTables.submarines) {
            if (s.active) {
                p.push_back(s.x);
                p.push_back(s.y);
            }
        }
        positions.push_back(p);
    });
    At(22, [] { Menu(ShowLeaderboardItem); });  // leaderboard 23-27
    At(26, [] { Press(Key::Return); });         // closes at 27
    At(30, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 30u) << Screens();
    for (int n = 23; n <= 27; ++n) EXPECT_EQ(F(n).screen, Screen::Leaderboard) << n;
    EXPECT_EQ(F(28).screen, Screen::Play);
    // positions[k] belongs to frame 20 + k.
    ASSERT_EQ(positions.size(), 11u);
    EXPECT_NE(positions[0], positions[2]) << "the submarines should move during play";
    for (int n = 23; n <= 27; ++n) EXPECT_EQ(positions[static_cast<std::size_t>(n - 20)], positions[2]) << n;
    EXPECT_NE(positions[10], positions[2]) << "play should go on after the leaderboard";
}

TEST_F(ShellScenario, DifficultyCommandsRestartThroughTheTitleEvenWhenUnchanged) {
    StartPlaying();
    At(3, [] { Menu(HardItem); });        // title 4-6
    At(5, [] { Press(Key::Return); });
    At(8, [] { Menu(HardItem); });        // title 9-11
    At(10, [] { Press(Key::Return); });
    At(13, [] { Menu(MediumItem); });     // title 14-16
    At(15, [] { Press(Key::Return); });
    At(18, [] { headless::PushClose(NowMs()); });
    Each([](const Frame& f) {
        if (f.number < 2) return;
        int checks = 0;
        for (bool c : f.checks) checks += c ? 1 : 0;
        // Exactly one difficulty item is ticked, and it is the one the session holds; the
        // difficulty serves as the index into checks. The first frame is left out.
        EXPECT_EQ(checks, 1) << "frame " << f.number;
        EXPECT_TRUE(f.checks[static_cast<std::size_t>(f.session.difficulty)]) << "frame " << f.number;
    });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 18u) << Screens();

    struct Expected {
        int frame;
        Screen screen;
        int difficulty;
        const char* title;
    };
    // The session changes as soon as the command is fetched, but the window title follows only
    // when play starts: frame 4 holds Hard under an Easy title, and frame 7 agrees again. Frames 9
    // to 12 show the restart for a choice that was already Hard.
    const std::vector<Expected> expected = {
        {3, Screen::Play, Easy, "ZORVANDER v1.02 (Easy Difficulty)"},
        {4, Screen::Title, Hard, "ZORVANDER v1.02 (Easy Difficulty)"},
        {6, Screen::Title, Hard, "ZORVANDER v1.02 (Easy Difficulty)"},
        {7, Screen::Play, Hard, "ZORVANDER v1.02 (Hard Difficulty)"},
        {9, Screen::Title, Hard, "ZORVANDER v1.02 (Hard Difficulty)"},
        {12, Screen::Play, Hard, "ZORVANDER v1.02 (Hard Difficulty)"},
        {14, Screen::Title, Medium, "ZORVANDER v1.02 (Hard Difficulty)"},
        {17, Screen::Play, Medium, "ZORVANDER v1.02 (Medium Difficulty)"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.frame);
        EXPECT_EQ(F(e.frame).screen, e.screen) << Screens();
        EXPECT_EQ(F(e.frame).session.difficulty, e.difficulty);
        EXPECT_EQ(F(e.frame).windowTitle, e.title);
    }
    EXPECT_EQ(F(12).session.level, 1);
}

TEST_F(ShellScenario, ANewGameFromTheMenuAsksForANameAgainAtTheNextGameOver) {
    // Fresh table: a score of 0 qualifies, and stays out of the table.
    StartPlaying();
    // One answer for each name box the run is expected to open.
    headless::AnswerText("Ann");
    headless::AnswerText("Bob");
    At(3, [] { gSession.gameOver = true; });  // name box in the iteration of 4
    At(6, [] { Menu(NewGameItem); });         // title 7-8
    At(7, [] { Press(Key::Return); });
    At(10, [] { gSession.gameOver = true; }); // name box again at 11
    At(13, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 13u) << Screens();
    EXPECT_EQ(F(4).screen, Screen::GameOver);
    EXPECT_EQ(F(11).screen, Screen::GameOver);
    std::vector<std::string> kinds;
    for (const auto& d : headless::Dialogs()) kinds.push_back(d.kind);
    // Two boxes in the whole run: the game-over frames 5, 6, 12 and 13 do not ask again, and only
    // a new game makes the question due once more.
    EXPECT_EQ(kinds, (std::vector<std::string>{"text", "text"}));
    EXPECT_EQ(F(4).dialogs, 1u);
    EXPECT_EQ(F(11).dialogs, 2u);
}

}  // namespace
}  // namespace shell_test
