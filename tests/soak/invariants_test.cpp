// The soak's checks: each broken invariant is caught and named, a state the
// game really reaches passes, and the file is checked after a save.
#include "tests/soak/invariants.h"

#include "game/game.h"
#include "game/play.h"
#include "game/session.h"
#include "platform/headless/headless.h"
#include "records/leaderboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>

namespace {

using soak::CheckLeaderboardFile;
using soak::CheckLeaderboardTable;
using soak::CheckSession;
using soak::CheckTables;

class SoakInvariants : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zv-soak-test-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        leaderboardPath = folder_ + "/Library/Preferences/.leaderboard.txt";
        Fresh();
    }
    void TearDown() override {
        headless::Reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Level 1 of a new game on Easy, and a table of five players, saved.
    static void Fresh() {
        headless::Reset();
        InitGameState();
        gSession.difficulty = Easy;
        NewGame();
        const char* names[] = {"ACE", "B", "C", "D", "Anonymous"};
        for (std::size_t i = 0; i < gLeaderboard.size(); ++i) {
            gLeaderboard[i] = {names[i], static_cast<std::int64_t>(500 - 100 * i)};
        }
        SaveLeaderboard();
    }

    // Every check, as after a frame with the file just saved.
    static std::string AllChecks() {
        for (const auto check : {CheckTables, CheckSession, CheckLeaderboardTable, CheckLeaderboardFile}) {
            if (std::string broken = check(); !broken.empty()) return broken;
        }
        return {};
    }

    static void Overwrite(const std::string& bytes) {
        std::ofstream(leaderboardPath, std::ios::binary | std::ios::trunc) << bytes;
    }

    std::string folder_;
};

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();

TEST_F(SoakInvariants, AStateTheGameReachesPasses) {
    EXPECT_EQ(AllChecks(), "");
    // The deepest level on Hard, the most lives, a debris burst, and a game
    // lost to two hits in one frame.
    gSession.difficulty = Hard;
    gSession.level = 35;
    StartLevel();
    gSession.lives = 6;
    EXPECT_EQ(gTables.submarineCount, MaxSubmarines);
    SpawnDebris(300);
    EXPECT_EQ(AllChecks(), "");
    gSession.lives = -1;
    gSession.gameOver = true;
    EXPECT_EQ(AllChecks(), "");
}

TEST_F(SoakInvariants, EachBrokenInvariantIsNamed) {
    struct Case {
        const char* named;  // the start of the report
        std::function<void()> breakIt;
    };
    const Case cases[] = {
        {"submarineCount is 18", [] { gTables.submarineCount = 18; }},
        {"submarineCount is 4", [] { gTables.submarines[4].active = 0, gTables.submarineCount = 4; }},
        {"submarine slot 2 active is 2", [] { gTables.submarines[2].active = 2; }},
        {"submarine slot 16 is active beyond submarineCount 5", [] { gTables.submarines[16] = gTables.submarines[0]; }},
        {"submarine slot 0 type is 5", [] { gTables.submarines[0].type = static_cast<SubmarineType>(5); }},
        {"submarine slot 1 direction is 0", [] { gTables.submarines[1].direction = 0; }},
        {"submarine slot 0 hitPoints is 0", [] { gTables.submarines[0].hitPoints = 0; }},
        {"submarine slot 3 at (nan", [] { gTables.submarines[3].x = NaN; }},
        {"submarine slot 0 speed is inf", [] { gTables.submarines[0].speed = Infinity; }},
        {"charge slot 1 active is -1", [] { gTables.charges[1].active = -1; }},
        {"charge slot 0 at depth 540",
         [] {
             gTables.charges[0] = {100, 540, 1};
         }},
        {"mine slot 20 at (",
         [] {
             gTables.mines[20] = {100, -Infinity, 1};
         }},
        {"mine slot 0 active at the surface",
         [] {
             gTables.mines[0] = {100, 64, 1};
         }},
        {"particle slot 0 at (5000, 100), far off the field", [] { gTables.particles[0] = {5000, 100, 0, 9, 3, 1}; }},
        {"particle slot 23 life is 16", [] { gTables.particles[23] = {10, 10, 0, 9, 16, 1}; }},
        {"particle slot 0 alpha is 0", [] { gTables.particles[0] = {10, 10, 0, 0, 3, 1}; }},
        {"text slot 9 alpha is nan", [] { gTables.texts[9] = {10, 10, "X", NaN, 1, 0}; }},
        {"difficulty is 3", [] { gSession.difficulty = 3; }},
        {"level is 36", [] { gSession.level = 36; }},
        {"level is 0", [] { gSession.level = 0; }},
        {"lives is 7", [] { gSession.lives = 7; }},
        {"lives is -38", [] { gSession.lives = -38, gSession.gameOver = true; }},
        {"gameOver is 1 with lives 2", [] { gSession.lives = 2, gSession.gameOver = true; }},
        {"gameOver is 0 with lives 0", [] { gSession.lives = 0; }},
        {"depthCharges is 22", [] { gSession.depthCharges = 22; }},
        {"score is -1", [] { gSession.score = -1; }},
        {"shipX is 721", [] { gSession.shipX = 721; }},
        {"shipX is nan", [] { gSession.shipX = NaN; }},
        {"wreckLeft at (inf", [] { gSession.wreckLeft.x = Infinity; }},
        {"mineRiseSpeed is nan", [] { gSession.mineRiseSpeed = NaN; }},
        {"leaderboard row 3 score 450 above row 2's 400", [] { gLeaderboard[2].score = 450; }},
        {"leaderboard row 1 name \"\"", [] { gLeaderboard[0].name = ""; }},
        {"leaderboard row 2 name \"ABCDEFGHIJKLMNOPQ\"", [] { gLeaderboard[1].name = "ABCDEFGHIJKLMNOPQ"; }},
        {"leaderboard row 5 name \"A\nB\"", [] { gLeaderboard[4].name = "A\nB"; }},
        {"leaderboard row 4 score -5", [] { gLeaderboard[3].score = -5, gLeaderboard[4].score = -6; }},
        // The file and the table part: a save that did not happen, or
        // wrote the wrong rows, or stopped part-way.
        {"leaderboard file row 2 loads as \"B\" 400, the table holds \"NEW\" 450",
         [] {
             gLeaderboard[1] = {"NEW", 450};
         }},
        {"leaderboard file row 1 loads as \"ACE\" 501",
         [] { Overwrite("ACE\n501\nB\n400\nC\n300\nD\n200\nE\n100\n"); }},
        {"leaderboard file row 3 loads as \"(not read)\"", [] { Overwrite("ACE\n500\nB\n400\n"); }},
        {"leaderboard file row 1 loads as \"PLAYER\" 0", [] { std::filesystem::remove(leaderboardPath); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        Fresh();
        c.breakIt();
        const Leaderboard before = gLeaderboard;
        const std::string broken = AllChecks();
        EXPECT_EQ(broken.rfind(c.named, 0), 0u) << "reported: " << broken;
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(gLeaderboard[i].name, before[i].name) << "the checks leave the table as they found it";
            EXPECT_EQ(gLeaderboard[i].score, before[i].score);
        }
    }
}

// The file is checked at the frame after a save or a dialog; a dialog
// before the first game is set up is not enough (the table has not been
// loaded yet). A run starts in an empty home folder.
TEST_F(SoakInvariants, TheFileIsCheckedAfterASaveOrADialog) {
    soak::Invariants invariants;
    const std::vector<headless::DrawCall> calls;
    const replay::Presented title{1, 0, false, calls};
    const replay::Presented play{2, 1, true, calls};
    const Leaderboard players = gLeaderboard;
    std::filesystem::remove(leaderboardPath);

    gLeaderboard = Leaderboard{};
    EXPECT_EQ(invariants.AfterFrame(title), "");
    AskYesNo("Clear High Scores", "?");  // answered No: nothing saved
    EXPECT_EQ(invariants.AfterFrame(title), "");
    // A save before the first game.
    gLeaderboard = players;
    SaveLeaderboard();
    gLeaderboard[0].score = 501;
    EXPECT_EQ(invariants.AfterFrame(title).rfind("leaderboard file row 1 loads as \"ACE\" 500", 0), 0u);
    gLeaderboard = players;
    EXPECT_EQ(invariants.AfterFrame(play), "");

    // A file changed under the game is found at the next frame.
    Overwrite("ACE\n500\nB\n400\nC\n300\nD\n200\nE\n99\n\n\n");
    EXPECT_EQ(invariants.AfterFrame(play).rfind("leaderboard file row 5 loads as \"E\" 99", 0), 0u);

    // A table changed behind a dialog without a save.
    gLeaderboard[4] = {"NEW", 99};
    AskForText("High Score!", "Enter your name for the leaderboard:", "");
    EXPECT_EQ(invariants.AfterFrame(play).rfind("leaderboard file row 5 loads as \"E\" 99, the table holds \"NEW\"", 0),
              0u);
    SaveLeaderboard();
    EXPECT_EQ(invariants.AfterFrame(play), "");
}

}  // namespace
