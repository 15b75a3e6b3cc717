// The game-over screen with its name box, the leaderboard screen and the
// clearing of scores, run on the headless backend call by call.
#include "records/records.h"
#include "shell/shell.h"

#include "game/session.h"
#include "platform/headless/headless.h"
#include "shell/settings.h"
#include "records/leaderboard.h"
#include "tests/records/file_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace records_test;

namespace {


// Checks the records screens by what they leave behind: recorded draw calls, dialogs, the global
// table and the bytes of its file. A test sets up gLeaderboard and gSession, queues dialog answers
// and key changes on the backend, calls one step and compares the results. The fixture points the
// file path into a temporary home and puts the shared globals back afterwards. Queued answers and
// key states must be in place before the step that uses them, and the game-over marks must be
// cleared before a second name box can be expected.
const Leaderboard Ladder = Rows({{"A", 500}, {"B", 400}, {"C", 300}, {"D", 200}, {"E", 100}});
// Fresh and Cleared differ only in the letter case of the name, so a comparison can tell a table
// reset by clearing from one a test put in place beforehand.
const Leaderboard Fresh = Rows({{"PLAYER", 0}, {"PLAYER", 0}, {"PLAYER", 0}, {"PLAYER", 0}, {"PLAYER", 0}});
const Leaderboard Cleared = Rows({{"Player", 0}, {"Player", 0}, {"Player", 0}, {"Player", 0}, {"Player", 0}});
const std::string ClearedBytes = "Player\n0\nPlayer\n0\nPlayer\n0\nPlayer\n0\nPlayer\n0\n";

struct Text {
    std::string text;
    int x, y;
    int font;
    Colour colour;
};

// Keeps the text calls in drawing order and drops the rest. The box checks use EXPECT because the
// fatal ASSERT macros of GoogleTest need a function that returns void.
std::vector<Text> Texts(const std::vector<headless::DrawCall>& calls) {
    std::vector<Text> texts;
    for (const headless::DrawCall& call : calls) {
        if (call.op != headless::Op::Text) continue;
        // Every text of these screens is drawn on a filled black box.
        EXPECT_TRUE(call.boxFilled) << call.text;
        EXPECT_EQ(call.background, Black) << call.text;
        texts.push_back({call.text, call.x, call.y, call.font, call.colour});
    }
    return texts;
}

// Compares by position, so drawing order counts too. The size check is fatal because the loop
// indexes both lists by the expected length; it leaves only this helper, and the calling test goes
// on.
void ExpectTexts(const std::vector<Text>& actual, const std::vector<Text>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].x, expected[i].x);
        EXPECT_EQ(actual[i].y, expected[i].y);
        EXPECT_EQ(actual[i].font, expected[i].font);
        EXPECT_EQ(actual[i].colour, expected[i].colour);
    }
}

// Begin, black clear, black full-screen rectangle ... End, Present.
void ExpectFrameFrame(const std::vector<headless::DrawCall>& calls) {
    // Five calls are the least a frame can have: Begin, Clear, Rect, End and Present. With fewer,
    // the fixed indexes below and size() - 2 would overlap or run out of range.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0].op, headless::Op::Begin);
    EXPECT_EQ(calls[1].op, headless::Op::Clear);
    EXPECT_EQ(calls[1].colour, Black);
    EXPECT_EQ(calls[2].op, headless::Op::Rect);
    EXPECT_EQ(calls[2].x, 0);
    EXPECT_EQ(calls[2].y, 0);
    EXPECT_EQ(calls[2].w, 800);
    EXPECT_EQ(calls[2].h, 600);
    EXPECT_EQ(calls[2].colour, Black);
    EXPECT_EQ(calls[calls.size() - 2].op, headless::Op::End);
    EXPECT_EQ(calls.back().op, headless::Op::Present);
}

// Counts dialogs of one kind since the last headless::Reset(); each comparison adds 0 or 1. Tests
// use it where notices or questions may stand in the same record as the name box.
std::size_t CountDialogs(const std::string& kind) {
    std::size_t n = 0;
    for (const headless::DialogRecord& d : headless::Dialogs()) n += d.kind == kind;
    return n;
}

// The leaderboard, its path, the session, the entity tables and the game-over marks are globals
// that outlive a test. SetUp saves or resets them, and TearDown restores them so that no test sees
// the state of the one before.
class RecordsScreens : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        ASSERT_TRUE(OpenGameWindow("ZORVANDER v1.02"));
        PrepareGameFonts();
        savedTable = gLeaderboard;
        savedPath = leaderboardPath;
        // A home folder without its preferences folder, as on a fresh system.
        home = tmp.path() + "/home";
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        leaderboardPath = home + "/Library/Preferences/.leaderboard.txt";
        gSession = GameSession{};
        gTables = EntityTables{};
        ClearGameOverMarks();
    }
    void TearDown() override {
        gLeaderboard = savedTable;
        leaderboardPath = savedPath;
        gSession = GameSession{};
        gTables = EntityTables{};
        ClearGameOverMarks();
        headless::Reset();
    }

    // Hands a key change to the key table at the current virtual time.
    void SetKey(Key key, bool down) {
        // The event only reaches the key table when it is pumped, so the queue is drained here.
        // After the call the next step sees the key as held or released.
        headless::PushKey(NowMs(), key, down);
        while (headless::PendingRawEvents() > 0) NextWindowEvent();
    }

    // Sets just the two session fields. It does not clear the game-over marks, so a test that
    // wants a second name box has to call ClearGameOverMarks() itself.
    void StartGameOver(std::int64_t score) {
        gSession.gameOver = true;
        gSession.score = score;
    }

    // The folder must live as long as the test, since home and leaderboardPath point inside it.
    TempFolder tmp;
    std::string home;
    Leaderboard savedTable;
    std::string savedPath;
};

// ------------------------------------------------------------ leaderboard screen

TEST_F(RecordsScreens, LeaderboardScreenListsTheRowsAsStored) {
    // Each row holds one display case: a plain name, leading spaces that are dropped, an empty
    // name that leaves ': 0', trailing spaces that stay, and a 30-letter name with the smallest
    // 64-bit score. Rows are expected 30 pixels apart, from y 200 to 320.
    gLeaderboard = Rows({{"ACE", 900}, {"  LEAD", 12}, {"", 0}, {"TRAIL  ", -3}, {std::string(30, 'L'), INT64_MIN}});
    // A copy taken before the step, so that the last check can show that drawing did not alter the
    // stored names.
    const Leaderboard shown = gLeaderboard;
    gSession.showLeaderboard = true;
    LeaderboardStep();
    const auto& calls = headless::Recording();
    ExpectFrameFrame(calls);
    ExpectTexts(Texts(calls), {
                                  {"GAME LEADERBOARD", 272, 60, 1, Yellow},
                                  {"Famous Zorvanders", 332, 120, 3, Orange},
                                  {"ACE: 900", 250, 200, 3, White},
                                  {"LEAD: 12", 250, 230, 3, White},
                                  {": 0", 250, 260, 3, White},
                                  {"TRAIL  : -3", 250, 290, 3, White},
                                  {std::string(30, 'L') + ": -9223372036854775808", 250, 320, 3, White},
                                  {"Press Return to go back to Game", 276, 530, 3, Yellow},
                              });
    EXPECT_EQ(headless::PresentCount(), 1);
    EXPECT_TRUE(gSession.showLeaderboard) << "closed without Return";
    EXPECT_EQ(Describe(gLeaderboard), Describe(shown)) << "leading spaces are removed for display only";
}

TEST_F(RecordsScreens, ReturnHeldClosesTheLeaderboardEvenWhenNothingCanBeDrawn) {
    for (const bool drawingFails : {false, true}) {
        SCOPED_TRACE(drawingFails ? "drawing fails" : "drawing works");
        headless::FailDrawing(drawingFails);
        headless::ClearRecording();
        gSession.showLeaderboard = true;
        // The first pass leaves Return held. Without this release the second pass would get GoOn
        // where Stay is expected.
        SetKey(Key::Return, false);
        EXPECT_EQ(LeaderboardStep(), Outcome::Stay);
        SetKey(Key::Return, true);
        EXPECT_EQ(LeaderboardStep(), Outcome::GoOn);
        // The recording covers both steps of this pass. With failing drawing it holds no text at
        // all, yet it must still end in Present.
        EXPECT_EQ(Texts(headless::Recording()).empty(), drawingFails);
        EXPECT_EQ(headless::Recording().back().op, headless::Op::Present);
    }
    EXPECT_EQ(headless::TotalSleptMs(), 0) << "the leaderboard step does not sleep";
}

// ------------------------------------------------------------ game over

TEST_F(RecordsScreens, GameOverScreenShowsItsFiveTexts) {
    // The lowest Ladder row is 100, so -50 does not qualify and the frame is checked without a
    // name box in the way.
    gLeaderboard = Ladder;
    StartGameOver(-50);
    GameOverStep(gSession.score);
    EXPECT_EQ(headless::TotalSleptMs(), 1);
    const auto& calls = headless::Recording();
    ExpectFrameFrame(calls);
    ExpectTexts(Texts(calls), {
                                  {"GAME OVER", 256, 30, 2, Red},
                                  {"Alas, brave captain, you have died!", 260, 140, 3, Yellow},
                                  {"\u26B0\uFE0F", 368, 170, 2, Grey},
                                  {"Final Score: -50", 272, 260, 1, White},
                                  {"Press Return to Restart Game or ESC to Quit", 228, 500, 3, Yellow},
                              });
    EXPECT_TRUE(headless::Dialogs().empty());
    EXPECT_FALSE(Exists(leaderboardPath)) << "no name entered, nothing written";
    EXPECT_TRUE(gSession.gameOver);
}

TEST_F(RecordsScreens, GameOverStillPresentsWhenNothingCanBeDrawn) {
    gLeaderboard = Ladder;
    // 10 is below the last row of 100, so no dialog mixes with the drawing failure under test.
    StartGameOver(10);
    headless::FailDrawing(true);
    GameOverStep(gSession.score);
    EXPECT_TRUE(Texts(headless::Recording()).empty());
    EXPECT_EQ(headless::PresentCount(), 1);
}

TEST_F(RecordsScreens, QualifyingScoreAsksForTheNameOnceBeforeTheFirstFrame) {
    gLeaderboard = Fresh;
    StartGameOver(0);
    // Stores the number of presented frames at the moment a dialog opens. A single 0 proves both
    // that the box came before the first frame and that it opened once.
    std::vector<std::int64_t> presentsAtDialog;
    headless::OnDialog([&](const headless::DialogRecord&) { presentsAtDialog.push_back(headless::PresentCount()); });
    headless::AnswerText("zed");
    // Five passes stand for a screen that stays up. The marks left by the first pass must keep the
    // other four from asking again.
    for (int pass = 0; pass < 5; ++pass) GameOverStep(gSession.score);
    ASSERT_EQ(headless::Dialogs().size(), 1u);
    const headless::DialogRecord& box = headless::Dialogs()[0];
    EXPECT_EQ(box.kind, "text");
    EXPECT_EQ(box.title, "High Score!");
    EXPECT_EQ(box.text, "Enter your name for the leaderboard:");
    EXPECT_EQ(presentsAtDialog, std::vector<std::int64_t>{0});
    // A zero score cannot take a row from zeros, but the file is written.
    EXPECT_EQ(Describe(gLeaderboard), Describe(Fresh));
    EXPECT_EQ(ReadBytes(leaderboardPath), "PLAYER\n0\nPLAYER\n0\nPLAYER\n0\nPLAYER\n0\nPLAYER\n0\n");
}

TEST_F(RecordsScreens, NameBoxComesBackAfterANewGame) {
    gLeaderboard = Fresh;
    // No answer is queued in this test, and the entries come out as ANONYMOUS. The second step
    // must not ask again, or 70 could be entered twice.
    StartGameOver(70);
    GameOverStep(gSession.score);
    GameOverStep(gSession.score);
    EXPECT_EQ(CountDialogs("text"), 1u);
    // A new game started from the menu clears the marks.
    ClearGameOverMarks();
    // gameOver is still set, so changing the score is enough for a second game over. 60 then lands
    // below the 70 entered before, which shows that the first entry was kept.
    gSession.score = 60;
    GameOverStep(gSession.score);
    GameOverStep(gSession.score);
    EXPECT_EQ(CountDialogs("text"), 2u);
    EXPECT_EQ(Describe(gLeaderboard),
              Describe(Rows({{"ANONYMOUS", 70}, {"ANONYMOUS", 60}, {"PLAYER", 0}, {"PLAYER", 0}, {"PLAYER", 0}})));
}

TEST_F(RecordsScreens, EnteredNameIsCleanedInsertedAndSaved) {
    struct Case {
        std::int64_t score;
        bool asked;
        std::string typed;
        Leaderboard expected;
    };
    // With Ladder, 100 only equals the last row and is not asked, while 101 pushes E out. A tie
    // goes below the older row, as 300 does after C. Of 20 typed letters 16 remain, in capitals.
    // Letters outside ASCII are dropped: the accented one leaves LAN, and a lone emoji leaves
    // nothing and becomes Anonymous, whereas empty input becomes ANONYMOUS. Three spaces count as
    // a name and stay.
    const Case cases[] = {
        {100, false, "", Ladder},
        {101, true, "\xC3\xA9lan", Rows({{"A", 500}, {"B", 400}, {"C", 300}, {"D", 200}, {"LAN", 101}})},
        {300, true, "abcdefghijklmnopqrst",
         Rows({{"A", 500}, {"B", 400}, {"C", 300}, {"ABCDEFGHIJKLMNOP", 300}, {"D", 200}})},
        {9000, true, "", Rows({{"ANONYMOUS", 9000}, {"A", 500}, {"B", 400}, {"C", 300}, {"D", 200}})},
        {501, true, "\xF0\x9F\x98\x80", Rows({{"Anonymous", 501}, {"A", 500}, {"B", 400}, {"C", 300}, {"D", 200}})},
        {150, true, "   ", Rows({{"A", 500}, {"B", 400}, {"C", 300}, {"D", 200}, {"   ", 150}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        headless::Reset();
        ASSERT_TRUE(OpenGameWindow("ZORVANDER v1.02"));
        // The old file must go, or the reload below could read what an earlier case wrote. The
        // marks are cleared next, since they would suppress the box in later cases.
        std::remove(leaderboardPath.c_str());
        ClearGameOverMarks();
        gLeaderboard = Ladder;
        StartGameOver(c.score);
        headless::AnswerText(c.typed);
        GameOverStep(gSession.score);
        EXPECT_EQ(CountDialogs("text"), c.asked ? 1u : 0u);
        EXPECT_EQ(Describe(gLeaderboard), Describe(c.expected));
        if (c.asked) {
            // Overwrites the table in memory first, so a match after loading can only come from
            // the file.
            gLeaderboard = Fresh;
            LoadLeaderboard();
            EXPECT_EQ(Describe(gLeaderboard), Describe(c.expected)) << "the file holds the new table";
        } else {
            EXPECT_FALSE(Exists(leaderboardPath));
        }
    }
}

TEST_F(RecordsScreens, FailedSaveKeepsTheEntryInMemory) {
    // A plain file named Library makes it impossible to create the preferences folder beneath it,
    // so the save has to fail.
    WriteBytes(home + "/Library", "a file where the folder should be");
    gLeaderboard = Ladder;
    StartGameOver(1000);
    headless::AnswerText("ace");
    GameOverStep(gSession.score);
    EXPECT_EQ(CountDialogs("text"), 1u);
    // The typed name is still put in capitals and inserted at the top, as 1000 beats 500. Only the
    // write is lost.
    EXPECT_EQ(gLeaderboard[0].name, "ACE");
    EXPECT_EQ(gLeaderboard[0].score, 1000);
    EXPECT_EQ(ReadBytes(home + "/Library"), "a file where the folder should be");
    EXPECT_EQ(headless::Dialogs().size(), 1u) << "nothing is reported";
}

TEST_F(RecordsScreens, ClearingDuringANonQualifyingGameOverMakesTheScoreQualify) {
    gLeaderboard = Ladder;
    // 50 is below the last row of 100, so two passes ask nothing. They must not mark the score as
    // handled either, because it qualifies once the table has been cleared.
    StartGameOver(50);
    GameOverStep(gSession.score);
    GameOverStep(gSession.score);
    EXPECT_EQ(CountDialogs("text"), 0u);
    headless::AnswerYesNo(true);
    ClearHighScores();
    headless::AnswerText("late");
    GameOverStep(gSession.score);
    EXPECT_EQ(CountDialogs("text"), 1u);
    GameOverStep(gSession.score);
    EXPECT_EQ(CountDialogs("text"), 1u);
    // 50 goes above the zero rows and one of the five Player rows drops out. The new text has 8 +
    // 4 * 9 = 44 bytes, one fewer than the cleared file.
    EXPECT_EQ(Describe(gLeaderboard),
              Describe(Rows({{"LATE", 50}, {"Player", 0}, {"Player", 0}, {"Player", 0}, {"Player", 0}})));
    // Written in place over the 45 bytes of the clear: its last byte stays.
    EXPECT_EQ(ReadBytes(leaderboardPath), "LATE\n50\nPlayer\n0\nPlayer\n0\nPlayer\n0\nPlayer\n0\n" + std::string("\n"));
}

TEST_F(RecordsScreens, EscapeHeldAsksToQuit) {
    gLeaderboard = Ladder;
    StartGameOver(5);
    SetKey(Key::Escape, true);
    EXPECT_EQ(GameOverStep(gSession.score), Outcome::Quit);
    EXPECT_EQ(headless::PresentCount(), 1) << "the frame is presented before the keys are read";
    EXPECT_FALSE(headless::ShutDownCalled()) << "the shell ends the program";
}

TEST_F(RecordsScreens, ReturnHeldClearsTheSeaAndAsksForARestart) {
    gLeaderboard = Ladder;
    StartGameOver(5);
    for (Mine& m : gTables.mines) m.active = 1;
    for (DepthCharge& c : gTables.charges) c.active = 1;
    for (Submarine& s : gTables.submarines) s.active = 1;
    // Looks at the live tables each time it is called, so it can be used inside the present
    // callback as well as after the step.
    const auto seaEmpty = [] {
        bool empty = true;
        for (const Mine& m : gTables.mines) empty = empty && !m.active;
        for (const DepthCharge& c : gTables.charges) empty = empty && !c.active;
        for (const Submarine& s : gTables.submarines) empty = empty && !s.active;
        return empty;
    };
    std::vector<bool> seaEmptyAtPresent;
    // Runs at each present and records whether the sea was empty at that moment. It holds
    // references to locals of this test and is removed before the restart runs, so that only the
    // game-over frame is counted.
    headless::OnPresent([&](const std::vector<headless::DrawCall>&) { seaEmptyAtPresent.push_back(seaEmpty()); });
    SetKey(Key::Return, true);
    SetKey(Key::Escape, true);  // Return wins
    EXPECT_EQ(GameOverStep(gSession.score), Outcome::Restart);
    EXPECT_EQ(seaEmptyAtPresent, std::vector<bool>{false}) << "the game-over frame comes before the clearing";
    EXPECT_TRUE(seaEmpty());
    // The restart the shell then runs (its title screen ends at once, Return
    // being held) starts a new game and clears the marks: the next game over
    // asks again.
    headless::OnPresent(nullptr);
    // Leaves Return as the only held key for the restart.
    SetKey(Key::Escape, false);
    RestartFromTitle();
    EXPECT_FALSE(gSession.gameOver) << "a new game was started";
    // Return must be up again, or the step below would ask for another restart.
    SetKey(Key::Return, false);
    // A score of 0 against five zero rows opens the name box, so the count shows whether the
    // restart cleared the marks.
    gLeaderboard = Fresh;
    StartGameOver(0);
    GameOverStep(gSession.score);
    EXPECT_EQ(CountDialogs("text"), 1u);
}

// ------------------------------------------------------------ clearing scores

TEST_F(RecordsScreens, ClearHighScoresAsksThenResetsWritesAndConfirms) {
    // An empty oldFile means that no file is written beforehand, and an empty expectedFile means
    // that none may exist afterwards.
    struct Case {
        const char* label;
        bool yes;
        std::string oldFile;  // "" for no file
        bool blocked;         // a file stands where the folder should be
        std::string expectedFile;
        Leaderboard expectedTable;
    };
    const std::string old = "ACE\n900\nBOB\n800\n";
    // 70 bytes, longer than the 45 of a cleared table. The clear writes over the start without
    // cutting the rest, so the 25 bytes from offset 45 stay, beginning with the last three zeros
    // of 80000.
    const std::string longer = "LONGNAME1\n100000\nLONGNAME2\n90000\nLONGNAME3\n80000\nLONGNAME4\n70000\nTAIL\n";
    const Case cases[] = {
        {"answered No", false, old, false, old, Ladder},
        {"no file yet", true, "", false, ClearedBytes, Cleared},
        {"over a shorter file", true, old, false, ClearedBytes, Cleared},
        {"over a longer file", true, longer, false, ClearedBytes + longer.substr(45), Cleared},
        {"folder blocked", true, "", true, "", Cleared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        headless::Reset();
        ASSERT_TRUE(OpenGameWindow("ZORVANDER v1.02"));
        std::error_code ignored;
        // Removes either the folder tree or the blocking file of an earlier case. The error_code
        // overload keeps a failure from throwing.
        std::filesystem::remove_all(home + "/Library", ignored);
        if (c.blocked) WriteBytes(home + "/Library", "blocker");
        if (!c.oldFile.empty()) {
            ASSERT_TRUE(CreateFolders(home + "/Library/Preferences"));
            WriteBytes(leaderboardPath, c.oldFile);
        }
        gLeaderboard = Ladder;
        headless::AnswerYesNo(c.yes);
        ClearHighScores();
        const auto& dialogs = headless::Dialogs();
        // No ends after the question, while Yes adds the notice, even when the folder is blocked.
        // The check is fatal because dialogs[1] is read below.
        ASSERT_EQ(dialogs.size(), c.yes ? 2u : 1u);
        EXPECT_EQ(dialogs[0].kind, "yesno");
        EXPECT_EQ(dialogs[0].title, "Clear High Scores");
        EXPECT_EQ(dialogs[0].text, "Are you sure you want to clear all high scores?");
        if (c.yes) {
            EXPECT_EQ(dialogs[1].kind, "notice");
            EXPECT_EQ(dialogs[1].title, "Clear High Scores");
            EXPECT_EQ(dialogs[1].text, "High scores have been cleared!");
        }
        EXPECT_EQ(Describe(gLeaderboard), Describe(c.expectedTable));
        if (c.expectedFile.empty()) {
            EXPECT_FALSE(Exists(leaderboardPath));
        } else {
            EXPECT_EQ(ReadBytes(leaderboardPath), c.expectedFile);
        }
    }
    // Five rows of 7 + 2 bytes. The substr(45) in the table of cases relies on this length.
    EXPECT_EQ(ClearedBytes.size(), 45u);
}

// Both saves of the records stopped part-way by the file-size limit (a
// stand-in for a full disk): the process goes on and shows what it always
// shows, the file keeps every old score byte for byte and no temporary file
// is left.
TEST_F(RecordsScreens, SaveCutShortByTheFileSizeLimitLosesNoScore) {
    // These 34 bytes fit under the limit of 40 set below. Both new tables exceed it: the won game
    // needs 19 + 15 + 5 + 5 + 5 = 49 bytes and the cleared table 45.
    const std::string old = "OLDCHAMPION\n40\nB\n30\nC\n20\nD\n10\nE\n5\n";
    const Leaderboard oldTable = Rows({{"OLDCHAMPION", 40}, {"B", 30}, {"C", 20}, {"D", 10}, {"E", 5}});
    struct Case {
        const char* label;
        std::function<void()> act;
        Leaderboard inMemory;
        std::size_t dialogs;
    };
    // The typed name is cut to 16 characters before the accented letter is dropped. That leaves
    // 15, ending in the C of captain. The won game shows one dialog, the clear shows its question
    // and its notice.
    const Case cases[] = {
        {"a game won with 50",
         [&] {
             StartGameOver(50);
             headless::AnswerText("\xC3\x89lan the brave captain");
             GameOverStep(gSession.score);
             GameOverStep(gSession.score);
         },
         Rows({{"LAN THE BRAVE C", 50}, {"OLDCHAMPION", 40}, {"B", 30}, {"C", 20}, {"D", 10}}), 1},
        {"Clear High Scores",
         [&] {
             headless::AnswerYesNo(true);
             ClearHighScores();
         },
         Cleared, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        headless::Reset();
        ASSERT_TRUE(OpenGameWindow("ZORVANDER v1.02"));
        ClearGameOverMarks();
        const std::string folder = home + "/Library/Preferences";
        ASSERT_TRUE(CreateFolders(folder));
        WriteBytes(leaderboardPath, old);
        gLeaderboard = oldTable;
        // The limit and the changes in memory stay in the child, so the parent can still write
        // files and check the result on disk.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Writing past this limit raises SIGXFSZ, which by default ends the process. The
            // parent therefore checks for a normal exit as well as for the code.
            const rlimit limit{40, 40};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
            c.act();
            // Failures in the child cannot reach the parent's test result, so each has its own
            // exit code: 2 for the limit, 3 for the table, 4 for the dialogs and 5 for the reload.
            // _exit leaves without running the parent's exit handlers a second time.
            if (Describe(gLeaderboard) != Describe(c.inMemory)) _exit(3);
            if (headless::Dialogs().size() != c.dialogs) _exit(4);
            // Replaces the new table in memory with what the file holds, which must still be the
            // old scores.
            LoadLeaderboard();
            _exit(Describe(gLeaderboard) == Describe(oldTable) ? 0 : 5);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        // -1 stands for a child ended by a signal, so that case can never pass as exit code 0.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
        EXPECT_EQ(ReadBytes(leaderboardPath), old);
        EXPECT_EQ(records_test::Listing(folder), std::vector<std::string>{".leaderboard.txt"});
    }
}

TEST_F(RecordsScreens, ClearIntoAFreshHomeCreatesPrivateFolders) {
    gLeaderboard = Ladder;
    headless::AnswerYesNo(true);
    ClearHighScores();
    for (const std::string& folder : {home + "/Library", home + "/Library/Preferences"}) {
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
        // The mask removes the file type bits and leaves the permissions: access for the owner and
        // for nobody else, on both levels that the save had to create.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_EQ(ReadBytes(leaderboardPath), ClearedBytes);
    // Puts different rows in memory so that the match below proves the reload.
    gLeaderboard = Ladder;
    LoadLeaderboard();
    EXPECT_EQ(Describe(gLeaderboard), Describe(Cleared));
}

}  // namespace
