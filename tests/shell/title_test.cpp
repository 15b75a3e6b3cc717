// The title screen: its drawing, colour cycle, prompt, nesting and menu
// commands; the pause screen's drawing.
#include "tests/shell/scenario.h"

#include "platform/pixels.h"

#include <pthread.h>

namespace shell_test {
namespace {


struct Line {
    std::string text;
    int font;
    Colour colour;
    int y;  // the line's Y: the top of its box is Y minus the height of "Wg"
};

std::vector<headless::DrawCall> TextsOf(const Frame& f) {
    std::vector<headless::DrawCall> out;
    for (const auto& c : f.calls) {
        if (c.op == headless::Op::Text) out.push_back(c);
    }
    return out;
}

// Centred with the headless metrics: a code point is size/2 wide, a line
// size * 1.25 high.
void ExpectCentredLines(const Frame& f, const std::vector<Line>& lines, const std::vector<int>& codePoints,
                        Colour background) {
    const auto texts = TextsOf(f);
    ASSERT_EQ(texts.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].text);
        const double size = headless::FontSize(lines[i].font);
        const std::int64_t w = RoundHalfEven(codePoints[i] * size / 2);
        const std::int64_t h = RoundHalfEven(size * 1.25);
        EXPECT_EQ(texts[i].text, lines[i].text);
        EXPECT_EQ(texts[i].font, lines[i].font);
        EXPECT_EQ(texts[i].colour, lines[i].colour);
        EXPECT_EQ(texts[i].background, background);
        EXPECT_TRUE(texts[i].boxFilled);
        EXPECT_EQ(texts[i].x, 400 - w / 2);
        EXPECT_EQ(texts[i].y, lines[i].y - h);
    }
}

TEST_F(ShellScenario, TitleFrameDrawsEveryLineInItsFontColourAndPlace) {
    At(1, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 1u);
    const Frame& f = F(1);
    ASSERT_GE(f.calls.size(), 4u);
    EXPECT_EQ(f.calls[0].op, headless::Op::Begin);
    EXPECT_EQ(f.calls[1].op, headless::Op::Clear);
    EXPECT_EQ(f.calls[1].colour, Black);
    EXPECT_EQ(f.calls[2].op, headless::Op::Rect);
    EXPECT_EQ(std::vector<int>({f.calls[2].x, f.calls[2].y, f.calls[2].w, f.calls[2].h}),
              std::vector<int>({0, 0, 800, 600}));
    EXPECT_EQ(f.calls[2].colour, Midnight);
    EXPECT_EQ(f.calls[f.calls.size() - 2].op, headless::Op::End);

    const std::vector<Line> lines = {
        {"ZORVANDER", 0, PackColour(255, 0, 0), 160},
        {TitleByline, 1, PackColour(255, 255, 0), 240},
        {TitleWebAddress, 3, PackColour(0, 255, 255), 280},
        {"Use \u2190 \u2192 to move, space to fire", 3, PackColour(255, 255, 0), 340},
        {"Press 'Q' to restart the current game", 3, PackColour(128, 255, 0), 380},
        {"Press 'P' to pause the current game", 3, PackColour(128, 255, 0), 410},
        {"Press 'S' to toggle sound on/off", 3, PackColour(128, 255, 0), 440},
        {"Press Return to Play", 1, PackColour(0, 0, 0), 540},
    };
    std::vector<int> codePoints;
    for (const Line& l : lines) {
        int n = 0;
        for (unsigned char c : l.text) n += (c & 0xC0) != 0x80 ? 1 : 0;
        codePoints.push_back(n);
    }
    ExpectCentredLines(f, lines, codePoints, Midnight);
}

TEST_F(ShellScenario, PauseFrameShowsItsTwoLinesOnBlack) {
    StartPlaying();
    At(2, [] { Menu(PauseResumeItem); });
    At(3, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 3u) << Screens();
    const Frame& f = F(3);
    ASSERT_EQ(f.calls.size(), 8u);  // Begin, Clear, (Font, Text) twice, End, Present
    EXPECT_EQ(f.calls[0].op, headless::Op::Begin);
    EXPECT_EQ(f.calls[1].op, headless::Op::Clear);
    EXPECT_EQ(f.calls[1].colour, Black);
    ExpectCentredLines(f,
                       {{"GAME PAUSED", 1, PackColour(255, 255, 0), 200},
                        {"Press 'P' to Resume", 3, PackColour(255, 255, 255), 320}},
                       {11, 19}, Black);
}

TEST_F(ShellScenario, TitleColourAndPromptFollowTheirCyclesAcrossTitleScreens) {
    // First title screen: 200 passes, then play; Q brings a second one of 30.
    At(199, [] { Press(Key::Return); });
    At(203, [] { Press(Key::Q); });
    At(233, [] { Press(Key::Return); });
    At(237, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);

    const std::vector<Colour> cycle = {PackColour(255, 0, 0), PackColour(255, 165, 0), PackColour(255, 255, 0),
                                       PackColour(0, 255, 0), PackColour(0, 255, 255)};
    const auto titles = FramesOf(Screen::Title);
    ASSERT_EQ(titles.size(), 200u + 30u) << Screens();
    EXPECT_EQ(F(201).screen, Screen::Play);
    EXPECT_EQ(F(205).screen, Screen::Title);

    // The colour moves on at every 11th pass, counted across both screens;
    // the prompt starts dark on each screen and pulses with a period of 170.
    int pass = 0;
    int passOnScreen = 0;
    for (const Frame* f : titles) {
        ++pass;
        passOnScreen = f->number == 205 ? 1 : passOnScreen + 1;
        SCOPED_TRACE(::testing::Message() << "frame " << f->number << " pass " << pass);
        const auto texts = TextsOf(*f);
        ASSERT_EQ(texts.size(), 8u);
        EXPECT_EQ(texts[0].colour, cycle[static_cast<std::size_t>(pass / 11 % 5)]);
        const int k = (passOnScreen - 1) % 170;
        const int grey = k <= 85 ? 3 * k : 3 * (170 - k);
        EXPECT_EQ(texts[7].colour, PackColour(grey, grey, grey));
    }
}

TEST_F(ShellScenario, NestedTitleScreenAndOneReturnEndingBoth) {
    StartPlaying();
    At(3, [] { Press(Key::Q); });            // title from 5
    At(6, [] { Menu(NewGameItem); });        // nested title from 7
    At(9, [] { Down(Key::Return); });        // nested ends at 10, outer at 11
    At(12, [] { Up(Key::Return); });
    At(14, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 14u) << Screens();
    for (int n = 5; n <= 11; ++n) EXPECT_EQ(F(n).screen, Screen::Title) << n << ": " << Screens();
    for (int n = 12; n <= 14; ++n) EXPECT_EQ(F(n).screen, Screen::Play) << n << ": " << Screens();
    // Each title screen played its effect; the nested one started its prompt
    // dark while the outer one carries on.
    EXPECT_EQ(F(7).titleEffects, F(6).titleEffects + 1);
    EXPECT_EQ(TextsOf(F(7))[7].colour, PackColour(0, 0, 0));
    EXPECT_EQ(TextsOf(F(11))[7].colour, PackColour(6, 6, 6));
}

// Title screens nested by restarts chosen on them wait on a stack of the
// program's own: tens of thousands of them fit in a thread's small stack,
// and one Return unwinds them all, each starting a new game.
TEST(TitleScreens, NestWithoutExhaustingTheCallStack) {
    constexpr int Nested = 50000;
    test_support::TempFolder home("zv-nest");
    setenv("HOME", home.path().c_str(), 1);
    headless::Reset();
    // Into play, then a title screen from the menu and the rest nested in it.
    headless::PushKeyPress(0, Key::Return, 20);
    for (int i = 0; i < Nested; ++i) headless::PushMenu(100, i % 2 == 0 ? NewGameItem : HardItem);
    headless::PushKey(200, Key::Return, true);
    headless::PushClose(201);
    std::int64_t newGames = 0;
    headless::OnPresent([&](const std::vector<headless::DrawCall>&) { newGames += gSession.level == 1; });

    struct Run {
        int status = -1;
    } run;
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 512 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* arg) -> void* {
                      try {
                          RunProgram();
                      } catch (const headless::ProgramExit& exit) {
                          static_cast<Run*>(arg)->status = exit.status;
                      }
                      return nullptr;
                  },
                  &run),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    headless::OnPresent({});
    headless::Reset();
    unsetenv("HOME");

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(gSession.difficulty, Hard);
    // Every nested title screen but the first presented a frame with a game
    // set up as it unwound.
    EXPECT_GE(newGames, Nested);
}

TEST_F(ShellScenario, TitleScreenCommandsCarryIntoTheGame) {
    At(2, [] { Menu(PauseResumeItem); });
    At(3, [] { Menu(SoundItem); });
    At(4, [] { Menu(ShowLeaderboardItem); });
    At(6, [] { Press(Key::Return); });
    At(9, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(frames_.size(), 9u) << Screens();
    EXPECT_TRUE(F(3).session.paused);
    EXPECT_FALSE(F(4).soundOn);
    EXPECT_EQ(F(4).soundItem, "Sound is Off");
    EXPECT_TRUE(F(5).session.showLeaderboard);
    EXPECT_EQ(F(5).raises, 0);  // the title screen only sets the flag
    EXPECT_EQ(F(7).screen, Screen::Title);
    // The leaderboard first, then the paused game beneath it.
    EXPECT_EQ(F(8).screen, Screen::Leaderboard);
    EXPECT_EQ(F(8).soundItem, "Sound is Off");
    EXPECT_TRUE(F(8).session.paused);
}

TEST_F(ShellScenario, ClearHighScoresOnTheTitleScreenAsksFirst) {
    headless::AnswerYesNo(false);
    At(2, [] { Menu(ClearHighScoresItem); });
    At(4, [] { headless::PushClose(NowMs()); });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(headless::Dialogs().size(), 1u);
    EXPECT_EQ(headless::Dialogs()[0].kind, "yesno");
    EXPECT_EQ(F(3).dialogs, 1u);
    EXPECT_EQ(F(3).screen, Screen::Title);
}

}  // namespace
}  // namespace shell_test
