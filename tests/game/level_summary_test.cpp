// Level completion: the summary screen, its texts and the next level.
#include "game/game.h"
#include "platform/headless/headless.h"
#include "shell/settings.h"
#include "shell/commands.h"
#include "sound/effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using headless::DrawCall;
using headless::Op;

// Checks the end of a level at two depths: the number and time formatters as plain functions, then
// CompleteLevel run whole on the headless platform. The fixture leaves a finished level behind and
// sets the clock. A test queues its key, menu or close events first, since CompleteLevel does not
// return until it has seen Return held or a close. Afterwards the test reads the recorded draw
// calls and gSession, which carry the screen's texts, the ammo bonus and the next level's set-up.
TEST(FormatAccuracy, TwoDecimalsOfTheExactFloatValue) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0.00"},
        {60.0f, "60.00"},
        {150.0f, "150.00"},
        {100.0f, "100.00"},
        {1700.0f, "1700.00"},
        // Exact ties at the third decimal go to the even digit.
        {0.125f, "0.12"},
        {0.375f, "0.38"},
        {0.625f, "0.62"},
        {0.875f, "0.88"},
        {12.125f, "12.12"},
        {99.375f, "99.38"},
        // Decimal-looking ties are not ties in binary: the float's own value
        // decides (2.675f is 2.67499995..., 1.005f is 1.00499999...,
        // 0.015f is 0.0149999997...).
        {2.675f, "2.67"},
        {1.005f, "1.00"},
        {0.015f, "0.01"},
        {0.035f, "0.04"},  // 0.0350000001...
        {33.333332f, "33.33"},
        {66.66667f, "66.67"},
        {99.995f, "100.00"},  // 99.9950027...
        {99.994995f, "99.99"},
        {0.004999f, "0.00"},
        {0.005001f, "0.01"},
        {1e-30f, "0.00"},
        {16777216.0f, "16777216.00"},
        {1e20f, "100000002004087734272.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatAccuracy(c.value), c.text) << "for " << c.value;
    }
}

// The float's exact value times 100 needs at most 24 + 5 significant bits,
// so a double holds it exactly and rounding it to an integer (halves to
// even) gives the exact hundredths.
std::string ExactHundredths(float accuracy) {
    // nearbyint follows the current rounding mode, which by default sends halves to even: 0.125
    // gives 12.5, then 12, and prints as "0.12".
    const auto n = static_cast<long long>(std::nearbyint(static_cast<double>(accuracy) * 100.0));
    char buffer[32];
    // The padding keeps small hundredths in place: n = 5 prints "0.05". It relies on n not being
    // negative, as n % 100 would otherwise carry its own minus sign.
    std::snprintf(buffer, sizeof buffer, "%lld.%02lld", n / 100, n % 100);
    return buffer;
}

TEST(FormatAccuracy, EveryRatioALevelCanGiveIsExact) {
    // A level sinks at most MaxSubmarines submarines; the charges dropped grow
    // with every restock.
    for (int destroyed = 0; destroyed <= MaxSubmarines; ++destroyed) {
        // Starts at 1 because the ratio divides by the charges dropped. A level finished with none
        // dropped is covered by the first row of AccuracyTimeAndBonusTexts.
        for (int dropped = 1; dropped <= 5000; ++dropped) {
            // The ratio is worked out in double and narrowed to float once, at the end. 1 of 3
            // becomes 33.333332f, and 3 of 2 becomes 150, so values above 100 are part of the
            // range.
            const float a = static_cast<float>(static_cast<double>(destroyed) / dropped * 100.0);
            // ASSERT stops at the first mismatch; with thousands of ratios in the loops, one wrong
            // rule could otherwise flood the log.
            ASSERT_EQ(FormatAccuracy(a), ExactHundredths(a)) << destroyed << " / " << dropped;
        }
    }
}

// Times are cut down to whole seconds, so 59999 ms is still 59 seconds. The wording changes at
// 60000 and 3600000 ms, and "minute(s)" becomes "minutes" once hours appear. Hours do not roll
// over into days: 90061000 ms is 25 hours with 61000 ms left, hence 1 minute and 1 second.
TEST(FormatTimeTaken, SecondsMinutesHours) {
    struct Case {
        std::int64_t ms;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 seconds"},
        {999, "0 seconds"},
        {59999, "59 seconds"},
        {60000, "1 minute(s), 0 seconds"},
        {61999, "1 minute(s), 1 seconds"},
        {3599999, "59 minute(s), 59 seconds"},
        {3600000, "1 hours, 0 minutes, 0 seconds"},
        {3725000, "1 hours, 2 minutes, 5 seconds"},
        {90061000, "25 hours, 1 minutes, 1 seconds"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTimeTaken(c.ms), c.text) << "for " << c.ms << " ms";
    }
}

// Starts each test from a finished level 1 on Easy: no active submarine or charge, three hits from
// five charges and twelve charges left. That makes 60.00% accuracy and a bonus of 12 x 20 = 240
// points.
class LevelSummaryTest : public ::testing::Test {
protected:
    static constexpr std::int64_t StartMs = 100000;

    // Also called by the table-driven tests before every row, so it must rebuild everything a
    // previous CompleteLevel changed, the recording and the event queue included.
    void SetUp() override {
        headless::Reset();
        PrepareGameFonts();
        InitGameState();
        // Assigned after InitGameState, which would put its own defaults over these values. The
        // whole session is replaced, so fields not named here take their default values. The start
        // time lies 12345 ms back, which the summary shows as 12 seconds.
        gSession = {.difficulty = Easy, .score = 1000, .level = 1, .lives = 3, .depthCharges = 12,
                    .chargesDropped = 5, .subsDestroyed = 3, .levelStartTime = StartMs - 12345};
        gTables.submarineCount = 5;
        headless::SetClockMicros(StartMs * 1000);
    }

    // Return goes down at the given time (and stays down).
    static void ReturnAt(std::int64_t ms) { headless::PushKey(ms, Key::Return, true); }

    // The texts of the first summary frame.
    static std::vector<DrawCall> FirstSummaryTexts() {
        std::vector<DrawCall> texts;
        for (const DrawCall& c : headless::Recording()) {
            if (c.op == Op::Present) break;
            if (c.op == Op::Text) texts.push_back(c);
        }
        return texts;
    }
};

TEST_F(LevelSummaryTest, CompleteOnlyWithoutSubmarinesAndCharges) {
    // True although submarineCount is 5: the active flags decide, not the size of the fleet.
    EXPECT_TRUE(LevelComplete());
    gTables.submarines[4].active = 1;
    EXPECT_FALSE(LevelComplete());
    gTables.submarines[4].active = 0;
    gTables.charges[2].active = 1;  // still sinking after the last hit
    EXPECT_FALSE(LevelComplete());
    gTables.charges[2].active = 0;
    gTables.mines[0].active = 1;  // mines do not hold the level
    gTables.texts[0].active = 1;
    EXPECT_TRUE(LevelComplete());
}

TEST_F(LevelSummaryTest, ShowsTheSummaryAndSetsUpTheNextLevel) {
    // A leftover mine, there to show that setting up the next level clears the table.
    gTables.mines[3] = Mine{10, 10, 1};
    // Return comes 100 ms into the summary, so the loop has to present more than one frame before
    // it can leave.
    ReturnAt(StartMs + 100);
    CompleteLevel();

    const std::vector<DrawCall>& calls = headless::Recording();
    ASSERT_FALSE(calls.empty());
    // The first frame, call by call.
    std::vector<std::string> frame;
    // Turns each call into a line of text so that a failed comparison prints both frames in
    // readable form. An operation without a case of its own becomes "other" and fails the match.
    for (const DrawCall& c : calls) {
        char line[160];
        switch (c.op) {
            case Op::Clear: std::snprintf(line, sizeof line, "Clear %08x", c.colour); break;
            case Op::Begin: std::snprintf(line, sizeof line, "Begin"); break;
            case Op::End: std::snprintf(line, sizeof line, "End"); break;
            case Op::Present: std::snprintf(line, sizeof line, "Present"); break;
            case Op::Font: std::snprintf(line, sizeof line, "Font %d", c.font); break;
            case Op::Rect:
                std::snprintf(line, sizeof line, "Rect %d %d %d %d %08x", c.x, c.y, c.w, c.h, c.colour);
                break;
            case Op::Text:
                std::snprintf(line, sizeof line, "Text '%s' %d %d %08x %s %08x", c.text.c_str(), c.x, c.y,
                              c.colour, c.boxFilled ? "box" : "nobox", c.background);
                break;
            default: std::snprintf(line, sizeof line, "other"); break;
        }
        frame.push_back(line);
        // Checked after the push, so the closing Present is part of the compared frame.
        if (c.op == Op::Present) break;
    }
    const std::vector<std::string> expected = {
        "Clear 00000000",
        "Begin",
        "Rect 0 0 800 600 00000000",
        "Font 1",
        // 15 characters of 16 px: 400 - 240 / 2; 100 - 40.
        "Text 'LEVEL COMPLETED' 280 60 0000ffff box 00000000",
        "Font 3",
        "Text 'Accuracy: 60.00%' 250 240 00c8c8c8 box 00000000",
        "Text 'Time Taken: 12 seconds' 250 260 00c8c8c8 box 00000000",
        "Text 'Ammo Bonus: 240 points' 250 280 00c8c8c8 box 00000000",
        "Font 3",
        // 24 characters of 8 px: 400 - 192 / 2; 500 - 20.
        "Text 'Press Return to Continue' 304 480 0000ffff box 00000000",
        "End",
        "Present",
    };
    EXPECT_EQ(frame, expected);

    // 1000 plus 12 left-over charges at 20 points each.
    EXPECT_EQ(gSession.score, 1240);
    EXPECT_EQ(gSession.level, 2);
    EXPECT_EQ(gSession.lives, 3);
    // The charges left are kept and topped up: 12 + 8 + the new level 2 = 22. The stocks in
    // ExtraLifeOnEveryTenthLevelUpToSixLives fit the same sum.
    EXPECT_EQ(gSession.depthCharges, 22);
    EXPECT_EQ(gSession.chargesDropped, 0);
    EXPECT_EQ(gSession.subsDestroyed, 0);
    EXPECT_TRUE(gSession.levelGrace);
    // Exact equality works because the clock has not moved since the next level was set up. Both
    // start times are therefore taken after the summary, so time spent reading it does not count.
    EXPECT_EQ(gSession.levelGraceStart, NowMs());
    EXPECT_EQ(gSession.levelStartTime, NowMs());
    // 1 + 0.02 x 2 for level 2.
    EXPECT_EQ(gSession.spawnSpeedBase, 1.04f);
    EXPECT_FALSE(gTables.mines[3].active);
    // The next level's fleet is out.
    EXPECT_EQ(gTables.submarineCount, 5);
    EXPECT_TRUE(gTables.submarines[0].active);
    // The loop ran at the display rate: it left at the first frame that saw
    // Return held, after the event had been fetched.
    EXPECT_GE(headless::PresentCount(), 2);
    EXPECT_LE(headless::PresentCount(), 9);
    // Waiting for Return did not go through the platform's sleep call.
    EXPECT_EQ(headless::TotalSleptMs(), 0);
}

// The rows hold the odd ratios: nothing dropped shows 0.00% instead of dividing by zero, and three
// hits from two charges show 150.00% without a cap.
TEST_F(LevelSummaryTest, AccuracyTimeAndBonusTexts) {
    struct Case {
        std::int64_t dropped, destroyed, left, elapsedMs;
        std::string accuracy, time, bonus;
    };
    const Case cases[] = {
        {0, 0, 20, 59999, "Accuracy: 0.00%", "Time Taken: 59 seconds", "Ammo Bonus: 400 points"},
        {5, 3, 12, 60000, "Accuracy: 60.00%", "Time Taken: 1 minute(s), 0 seconds", "Ammo Bonus: 240 points"},
        {2, 3, 0, 3725000, "Accuracy: 150.00%", "Time Taken: 1 hours, 2 minutes, 5 seconds",
         "Ammo Bonus: 0 points"},
        {3, 1, 1, 1000, "Accuracy: 33.33%", "Time Taken: 1 seconds", "Ammo Bonus: 20 points"},
        {3, 2, 1, 1000, "Accuracy: 66.67%", "Time Taken: 1 seconds", "Ammo Bonus: 20 points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accuracy);
        SetUp();
        gSession.chargesDropped = c.dropped;
        gSession.subsDestroyed = c.destroyed;
        gSession.depthCharges = c.left;
        // May be negative, as for 3725000 ms, where it is -3625000; what counts is its difference
        // from the clock.
        gSession.levelStartTime = StartMs - c.elapsedMs;
        ReturnAt(StartMs);
        CompleteLevel();
        const auto texts = FirstSummaryTexts();
        // Must be an ASSERT, since the lines below index the texts: the title, accuracy, time,
        // bonus and the prompt.
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts[1].text, c.accuracy);
        EXPECT_EQ(texts[2].text, c.time);
        EXPECT_EQ(texts[3].text, c.bonus);
        EXPECT_EQ(gSession.score, 1000 + 20 * c.left);
    }
}

// The life depends on the level being entered: finishing 9 grants it, finishing 10 does not. It is
// given below six lives, so 5 becomes 6 and 6 stays. A player who already has 7 keeps them.
TEST_F(LevelSummaryTest, ExtraLifeOnEveryTenthLevelUpToSixLives) {
    struct Case {
        std::int64_t level, lives;
        std::int64_t nextLevel, nextLives, nextStock;
    };
    const Case cases[] = {
        {9, 3, 10, 4, 30},   {19, 5, 20, 6, 40},  {29, 1, 30, 2, 50}, {9, 6, 10, 6, 30},
        {19, 7, 20, 7, 40},  {10, 3, 11, 3, 31},  {1, 3, 2, 3, 22},   {34, 3, 35, 3, 55},
        // After level 35 the level stays 35, so no tenth level comes again.
        {35, 3, 35, 3, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " with " + std::to_string(c.lives) + " lives");
        SetUp();
        gSession.level = c.level;
        gSession.lives = c.lives;
        ReturnAt(StartMs);
        CompleteLevel();
        EXPECT_EQ(gSession.level, c.nextLevel);
        EXPECT_EQ(gSession.lives, c.nextLives);
        EXPECT_EQ(gSession.depthCharges, c.nextStock);
        // The speed uses the finished level plus one even where the level itself is held back:
        // after 35 it is 1 + 0.02 x 36 = 1.72 while gSession.level stays 35.
        EXPECT_EQ(gSession.spawnSpeedBase,
                  static_cast<float>(1.0 + 0.02 * static_cast<double>(c.level + 1)));
    }
}

TEST_F(LevelSummaryTest, ReturnAlreadyHeldShowsOneFrame) {
    headless::PushKey(0, Key::Return, true);
    // Takes the key event out of the queue, leaving just the held state. CompleteLevel must leave
    // on that state without waiting for a new key press, and does so after presenting one frame.
    NextWindowEvent();
    ASSERT_TRUE(IsKeyHeld(Key::Return));
    CompleteLevel();
    EXPECT_EQ(headless::PresentCount(), 1);
    EXPECT_EQ(gSession.level, 2);
}

TEST_F(LevelSummaryTest, MenuCommandsAndOtherEventsAreDropped) {
    headless::PushMenu(StartMs, PauseResumeItem);
    headless::PushMenu(StartMs, NewGameItem);
    headless::PushMenu(StartMs, ShowLeaderboardItem);
    headless::PushMenu(StartMs, SoundItem);
    headless::PushFocusLost(StartMs + 20);
    headless::PushFocusGained(StartMs + 40);
    headless::PushKey(StartMs + 10, Key::Escape, true);
    // Return is stamped later than all the other events, so they fall due while the summary is
    // still running.
    ReturnAt(StartMs + 200);
    CompleteLevel();
    // Had the menu items been carried out, the game would now be paused, the leaderboard requested
    // and the sound off.
    EXPECT_FALSE(gSession.paused);
    EXPECT_FALSE(gSession.showLeaderboard);
    EXPECT_TRUE(SoundOn());
    EXPECT_EQ(gSession.level, 2);
    EXPECT_EQ(headless::PendingRawEvents(), 0u);
    // No title screen ran: every frame presented was a summary frame.
    for (const DrawCall& c : headless::Recording()) {
        if (c.op == Op::Text) {
            // rfind with position 0 is a prefix test; the three value lines are matched by their
            // label alone.
            EXPECT_TRUE(c.text == "LEVEL COMPLETED" || c.text == "Press Return to Continue" ||
                        c.text.rfind("Accuracy: ", 0) == 0 || c.text.rfind("Time Taken: ", 0) == 0 ||
                        c.text.rfind("Ammo Bonus: ", 0) == 0)
                << c.text;
        }
    }
}

TEST_F(LevelSummaryTest, CloseButtonAsksToQuit) {
    headless::PushClose(StartMs + 50);
    EXPECT_EQ(CompleteLevel(), Outcome::Quit);
    // The shell ends the program; the summary only reports the close.
    EXPECT_FALSE(headless::ShutDownCalled());
    EXPECT_GE(headless::PresentCount(), 1);
    // Left inside the summary: the next level was never set up.
    EXPECT_EQ(gSession.level, 1);
    // The bonus is added before the summary loop, so it stays in the score even when the player
    // closes the window there.
    EXPECT_EQ(gSession.score, 1240);
}

// Events already due are handled before anything is drawn, so a waiting close leaves without a
// single Present.
TEST_F(LevelSummaryTest, ClosePendingAtCompletionQuitsBeforeTheFirstFrame) {
    headless::PushClose(StartMs);
    EXPECT_EQ(CompleteLevel(), Outcome::Quit);
    EXPECT_EQ(headless::PresentCount(), 0);
}

}  // namespace
