// The leaderboard table and its file: loading damaged files, the score
// conversion, the bytes a save writes, qualification and insertion.
#include "records/leaderboard.h"

#include "platform/platform.h"
#include "tests/records/file_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace records_test;

namespace {

// What the table held before a load.
const Leaderboard Before = Rows({{"OLD0", 50}, {"OLD1", 40}, {"OLD2", 30}, {"OLD3", 20}, {"OLD4", 10}});
// A missing file, an empty one and a folder in its place load as these rows, replacing what the
// table held. A file with at least one line changes only the rows it reaches.
const Leaderboard Defaults = Rows({{"PLAYER", 0}, {"PLAYER", 0}, {"PLAYER", 0}, {"PLAYER", 0}, {"PLAYER", 0}});

// Loading and saving work on two globals, the table and the path. The fixture keeps their values,
// points the path at a file in the test's own temporary folder and puts both back afterwards, so
// tests cannot see each other's table or touch a real one.
class LeaderboardFile : public ::testing::Test {
protected:
    void SetUp() override {
        savedTable = gLeaderboard;
        savedPath = leaderboardPath;
        // Only the name is set here; no file exists until a test writes or saves one, which the
        // tests of a missing file rely on.
        file = tmp.path() + "/.leaderboard.txt";
        leaderboardPath = file;
    }
    void TearDown() override {
        gLeaderboard = savedTable;
        leaderboardPath = savedPath;
    }

    TempFolder tmp;
    std::string file;
    Leaderboard savedTable;
    std::string savedPath;
};

// ------------------------------------------------------------ loading

enum class Shape { File, Missing, Folder };

// One load: what stands at the path, and the table expected after loading over Before. The bytes
// matter only for Shape::File; the other shapes ignore them.
struct LoadCase {
    const char* label;
    Shape shape;
    std::string bytes;
    Leaderboard expected;
};

// The rows of Before from index `from` on, behind the given leading rows.
Leaderboard Then(std::initializer_list<LeaderboardEntry> leading) {
    // Starting from a copy of Before makes untouched rows visible: Then({{"A", 5}, {"B", 0}}) is
    // A, B, OLD2, OLD3, OLD4. At most five leading rows fit.
    Leaderboard table = Before;
    std::size_t i = 0;
    for (const LeaderboardEntry& row : leading) table[i++] = row;
    return table;
}

// Five distinct names with falling scores, so a lost, swapped or repeated row shows. The save
// tests use it too, where it comes out as the bytes of the "ten lines" case.
const Leaderboard Full = Rows({{"ACE", 900}, {"BOB", 800}, {"CAT", 700}, {"DOG", 600}, {"EEL", 500}});

// Lines are taken in pairs, name then score, and a name without a score line gets 0. The s suffix
// keeps the bytes behind an embedded NUL, which a plain literal would lose on conversion to a
// string. In "X\n12\0003\nY\n4\n" the escape is \000 followed by the digit 3, so the lines are X,
// 12, 3, Y, 4 and the rows X with 12, "3" with 0 (its score line is Y) and "4" with 0.
std::vector<LoadCase> LoadCases() {
    using namespace std::string_literals;
    return {
        {"missing file", Shape::Missing, "", Defaults},
        {"empty file", Shape::File, "", Defaults},
        {"a folder in its place", Shape::Folder, "", Defaults},
        {"ten lines", Shape::File, "ACE\n900\nBOB\n800\nCAT\n700\nDOG\n600\nEEL\n500\n", Full},
        {"ten lines, no final line feed", Shape::File, "ACE\n900\nBOB\n800\nCAT\n700\nDOG\n600\nEEL\n500", Full},
        {"CR LF endings", Shape::File, "ACE\r\n900\r\nBOB\r\n800\r\nCAT\r\n700\r\nDOG\r\n600\r\nEEL\r\n500\r\n", Full},
        {"CR endings", Shape::File, "ACE\r900\rBOB\r800\rCAT\r700\rDOG\r600\rEEL\r500\r", Full},
        {"mixed endings", Shape::File, "ACE\r\n900\rBOB\n800\r\nCAT\r700\nDOG\n600\rEEL\r\n500", Full},
        {"two lines", Shape::File, "ACE\n900\n", Then({{"ACE", 900}})},
        {"name line at the very end", Shape::File, "A\n5\nB\n", Then({{"A", 5}, {"B", 0}})},
        {"name at the end without line feed", Shape::File, "A\n5\nB", Then({{"A", 5}, {"B", 0}})},
        {"a single line feed", Shape::File, "\n", Then({{"", 0}})},
        {"blank lines", Shape::File, "\n\n\n\n", Then({{"", 0}, {"", 0}})},
        {"NUL ends a line", Shape::File, "AB\0CD\n1\n"s, Then({{"AB", 0}, {"1", 0}})},
        {"NUL inside a score", Shape::File, "X\n12\0003\nY\n4\n"s, Then({{"X", 12}, {"3", 0}, {"4", 0}})},
        {"bytes that cannot begin UTF-8", Shape::File, "\xFFname\n7\xFE\n\x80\n1\n", Then({{"?name", 7}, {"?", 1}})},
        {"UTF-8 names", Shape::File, "\xC3\xA9lan\n3\n\xE2\x9A\xB0\xEF\xB8\x8F\n2\n",
         Then({{"\xC3\xA9lan", 3}, {"\xE2\x9A\xB0\xEF\xB8\x8F", 2}})},
        {"a very long name", Shape::File, std::string(100000, 'x') + "\n12\n", Then({{std::string(100000, 'x'), 12}})},
        {"names kept exactly", Shape::File, "  lead\n1\ntrail  \n2\n\tTAB\n3\n",
         Then({{"  lead", 1}, {"trail  ", 2}, {"\tTAB", 3}})},
        {"score notations", Shape::File, "H\n$ff\nB\n%1010\nS\n \t-42xyz\nP\n+7\nL\n99999999999999999999\n",
         Rows({{"H", 255}, {"B", 10}, {"S", -42}, {"P", 7}, {"L", 7766279631452241919}})},
        {"score lines without digits", Shape::File, "A\nxyz\nB\n-\nC\n$\nD\n%\nE\n- 7\n",
         Rows({{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 0}})},
        {"lines past the tenth", Shape::File, "ACE\n900\nBOB\n800\nCAT\n700\nDOG\n600\nEEL\n500\nEXTRA\n1\n", Full},
        {"out of order rows stay as read", Shape::File, "LOW\n1\nHIGH\n999\n", Then({{"LOW", 1}, {"HIGH", 999}})},
    };
}

TEST_F(LeaderboardFile, LoadsEachKindOfFileAsTheReadingRulesSay) {
    for (const LoadCase& c : LoadCases()) {
        SCOPED_TRACE(c.label);
        // All cases share one path, so the file or empty folder left by the case before has to go
        // first. The results are ignored, as there may be nothing to remove.
        std::remove(file.c_str());
        rmdir(file.c_str());
        if (c.shape == Shape::File) WriteBytes(file, c.bytes);
        if (c.shape == Shape::Folder) {
            ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
        }
        // Without this reset, rows from the case before would pass for rows the load left alone.
        gLeaderboard = Before;
        LoadLeaderboard();
        EXPECT_EQ(Describe(gLeaderboard), Describe(c.expected));
        // Loading never writes: the file is as it was, a missing one stays missing.
        if (c.shape == Shape::File) {
            EXPECT_EQ(ReadBytes(file), c.bytes);
            // The same bytes loaded from memory give the same table.
            gLeaderboard = Before;
            // The table was reset just before, so a load from memory that did nothing would be
            // caught instead of passing on the rows read from the file.
            LoadLeaderboardFromBytes(c.bytes);
            EXPECT_EQ(Describe(gLeaderboard), Describe(c.expected)) << "loaded from memory";
        }
        if (c.shape == Shape::Missing) {
            // A load that meets no file fills the table with the defaults but must not create the
            // file.
            EXPECT_FALSE(Exists(file));
        }
    }
}

// A short file does not bring in the PLAYER rows: rows behind its last line keep what they held,
// here the empty names and zero scores of a value-initialised table.
TEST_F(LeaderboardFile, FirstLoadOfAShortFileLeavesTheStartRowsEmpty) {
    WriteBytes(file, "ACE\n900\n");
    gLeaderboard = Leaderboard{};
    LoadLeaderboard();
    EXPECT_EQ(Describe(gLeaderboard), Describe(Rows({{"ACE", 900}, {"", 0}, {"", 0}, {"", 0}, {"", 0}})));
}

TEST_F(LeaderboardFile, UnreadableFileLeavesTheTableUnchanged) {
    const std::string bytes = "ACE\n900\n";
    WriteBytes(file, bytes);
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    // Run as the superuser, the check happens in a forked child, whose table and test failures
    // never reach this process. That is why the load and the comparison both sit inside the lambda
    // and the outcome comes back as a bool.
    EXPECT_TRUE(records_test::HoldsWithoutPrivileges(tmp.path(), [&] {
        gLeaderboard = Before;
        LoadLeaderboard();
        return Describe(gLeaderboard) == Describe(Before);
    }));
    // Reading has to be allowed again before ReadBytes, which throws when it cannot open the file.
    chmod(file.c_str(), 0600);
    EXPECT_EQ(ReadBytes(file), bytes);
}

TEST_F(LeaderboardFile, BinaryJunkLoadsWithoutHarmAndSurvivesASave) {
    // A fixed seed gives the same junk on every run, so a failing round can be repeated by its
    // number.
    std::mt19937_64 random(12345);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Lengths run from 0 to 399 bytes, so the empty file is among the inputs.
        std::string junk(static_cast<std::size_t>(random() % 400), '\0');
        for (char& c : junk) c = static_cast<char>(random() & 0xFF);
        WriteBytes(file, junk);
        gLeaderboard = Before;
        LoadLeaderboard();
        EXPECT_EQ(ReadBytes(file), junk);
        // The junk itself cannot be expected back, since a load replaces bad bytes and splits
        // lines at CR and NUL. What must survive the save is the table as the first load made it.
        const Leaderboard loaded = gLeaderboard;
        SaveLeaderboard();
        // Rows that differ from the loaded table make sure the second load really fills all five;
        // had it done nothing, the sentinels would show.
        gLeaderboard = Rows({{"SENTINEL", -1}, {"SENTINEL", -1}, {"SENTINEL", -1}, {"SENTINEL", -1}, {"SENTINEL", -1}});
        LoadLeaderboard();
        EXPECT_EQ(Describe(gLeaderboard), Describe(loaded));
    }
}

// ------------------------------------------------------------ score lines

TEST(ConvertScoreLine, ReadsEveryNotation) {
    // A score line as the reader passes it on, without its line break, and the number it stands
    // for.
    struct Case {
        std::string line;
        std::int64_t expected;
    };
    // Leading blanks and tabs are skipped, then one sign may follow, then $ for hexadecimal or %
    // for binary; digits count up to the first character that is none in that base. So "%102" is
    // binary 10, which is 2, "0x1F" stops at the x and gives 0, and "- 7" gives 0 because a blank
    // follows the sign. Overflow wraps: "$123456789ABCDEF0123" has 19 digits, of which the last 16
    // remain.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"007", 7},
        {" 42xyz", 42},
        {"\t \t42", 42},
        {"-7", -7},
        {"+7", 7},
        {"  -13 apples", -13},
        {"xyz", 0},
        {"", 0},
        {"   ", 0},
        {"-", 0},
        {"+", 0},
        {"- 7", 0},
        {"+-7", 0},
        {"\n7", 0},
        {"$1F", 31},
        {"$1f", 31},
        {"$aBcD", 0xABCD},
        {"-$10", -16},
        {"$", 0},
        {"$g", 0},
        {"$12g4", 0x12},
        {"%101", 5},
        {"-%11", -3},
        {"%102", 2},
        {"%", 0},
        {"1.5", 1},
        {"1e3", 1},
        {"0x1F", 0},
        {"12 34", 12},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        // Too large for 64 bits: the low 64 bits are kept.
        {"9223372036854775808", INT64_MIN},
        {"18446744073709551615", -1},
        {"18446744073709551616", 0},
        {"99999999999999999999", 7766279631452241919},
        {"-99999999999999999999", -7766279631452241919},
        {"123456789012345678901234567890", static_cast<std::int64_t>(0xC373E0EE4E3F0AD2ULL)},
        {"$FFFFFFFFFFFFFFFF", -1},
        {"$10000000000000000", 0},
        {"$123456789ABCDEF0123", 0x456789ABCDEF0123},
        {"-$8000000000000000", INT64_MIN},
        {"%" + std::string(64, '1'), -1},
        {"%1" + std::string(63, '0') + "1", 1},
        {"%1" + std::string(63, '0'), INT64_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ConvertScoreLine(c.line), c.expected);
    }
}

TEST(ConvertScoreLine, ReadsBackEveryWrittenScore) {
    std::mt19937_64 random(99);
    // INT64_MIN is the hard one: its digits without the sign are one more than INT64_MAX can hold.
    std::vector<std::int64_t> values = {0, 1, -1, 9, 10, -10, INT64_MAX, INT64_MIN, INT64_MIN + 1};
    // Shifting right by 0 to 63 bits spreads the values over all lengths and keeps the sign;
    // unshifted, nearly all would have 18 or 19 digits.
    for (int i = 0; i < 500; ++i) values.push_back(static_cast<std::int64_t>(random()) >> (random() % 64));
    for (const std::int64_t v : values) EXPECT_EQ(ConvertScoreLine(std::to_string(v)), v) << v;
}

// ------------------------------------------------------------ saving

TEST_F(LeaderboardFile, SaveWritesTenLinesByteForByte) {
    // The rows cover what a save must not alter: blanks around a name, an empty name (written as
    // an empty line), bytes beyond ASCII and the widest scores of either sign. The last line ends
    // in a line feed too.
    gLeaderboard = Rows({{"ACE", 900},
                         {"  SPACED ", -5},
                         {"", 0},
                         {"\xC3\xA9lan", INT64_MAX},
                         {std::string(40, 'L'), INT64_MIN}});
    SaveLeaderboard();
    EXPECT_EQ(ReadBytes(file), "ACE\n900\n  SPACED \n-5\n\n0\n\xC3\xA9lan\n9223372036854775807\n" + std::string(40, 'L') +
                                   "\n-9223372036854775808\n");
}

TEST_F(LeaderboardFile, SaveOverALongerFileKeepsItsTailAndLoadsBackTheTable) {
    std::string old;
    for (int i = 0; i < 30; ++i) old += "OLDNAME" + std::to_string(i) + "\r\n" + std::to_string(i * 1000) + "\n";
    WriteBytes(file, old);
    const Leaderboard table = Rows({{"A", 5}, {"B", 4}, {"C", 3}, {"D", 2}, {"E", 1}});
    gLeaderboard = table;
    SaveLeaderboard();
    const std::string image = "A\n5\nB\n4\nC\n3\nD\n2\nE\n1\n";
    // A save overwrites from the start and does not shorten the file. The image is 20 bytes and
    // the first old row 12, so the tail begins behind "OLDNAME1", with its CR LF and 1000. Loading
    // stops after ten lines and never reaches it.
    EXPECT_EQ(ReadBytes(file), image + old.substr(image.size()));
    gLeaderboard = Before;
    LoadLeaderboard();
    EXPECT_EQ(Describe(gLeaderboard), Describe(table));
}

TEST_F(LeaderboardFile, ReadOnlyFileOrFolderIsLeftAloneAndTheTableKeepsItsChange) {
    struct Case {
        const char* label;
        mode_t fileMode;
        mode_t folderMode;
    };
    // In the second case the file itself may be written and only the folder may not; the save must
    // still leave the file as it was.
    const Case cases[] = {
        {"read-only file", 0444, 0755},
        {"read-only folder", 0666, 0555},
    };
    const std::string bytes = "OLD\n1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteBytes(file, bytes);
        ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
        EXPECT_TRUE(records_test::HoldsWithoutPrivileges(tmp.path(), [&] {
            // The folder's mode changes only in here, after the helper has handed the folder to
            // the unprivileged user, who as its owner may still change it.
            if (chmod(tmp.path().c_str(), c.folderMode) != 0) return false;
            gLeaderboard = Full;
            SaveLeaderboard();
            return Describe(gLeaderboard) == Describe(Full);
        }));
        // The folder has to be writable again for the cases and the clean-up that follow.
        ASSERT_EQ(chmod(tmp.path().c_str(), 0700), 0);
        ASSERT_EQ(chmod(file.c_str(), 0600), 0);  // the next case writes it again
        EXPECT_EQ(ReadBytes(file), bytes);
        // A failed save must not leave a second file, such as a half-written one, beside the
        // leaderboard.
        EXPECT_EQ(records_test::Listing(tmp.path()), std::vector<std::string>{".leaderboard.txt"});
    }
}

TEST_F(LeaderboardFile, SaveFailsSilentlyWhenAFileBlocksTheFolder) {
    // A plain file named Library stands where the save needs a folder, so Preferences cannot be
    // created below it. The save has to return normally, with the blocking file and the table
    // unchanged.
    WriteBytes(tmp.path() + "/Library", "not a folder");
    leaderboardPath = tmp.path() + "/Library/Preferences/.leaderboard.txt";
    gLeaderboard = Full;
    SaveLeaderboard();
    EXPECT_EQ(ReadBytes(tmp.path() + "/Library"), "not a folder");
    EXPECT_EQ(Describe(gLeaderboard), Describe(Full));
}

TEST_F(LeaderboardFile, SaveIntoAFreshHomeCreatesPrivateFolders) {
    const std::string home = tmp.path() + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    // The umask trims the mode given to mkdir but not the one given to chmod, so only this makes
    // the mode exactly 0755 for the check below.
    ASSERT_EQ(chmod(home.c_str(), 0755), 0);  // whatever the umask
    leaderboardPath = home + "/Library/Preferences/.leaderboard.txt";
    const mode_t oldMask = umask(0);  // the folders' mode must not depend on it
    gLeaderboard = Full;
    SaveLeaderboard();
    // The umask belongs to the whole process, so it goes back before any assertion can leave the
    // test.
    umask(oldMask);
    for (const std::string& folder : {home + "/Library", home + "/Library/Preferences"}) {
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
        // The mask 07777 takes in the set-id and sticky bits as well, so the mode must be 0700 and
        // nothing more.
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }
    struct stat homeInfo {};
    ASSERT_EQ(stat(home.c_str(), &homeInfo), 0);
    EXPECT_EQ(homeInfo.st_mode & 07777, 0755u) << "an existing folder keeps its mode";
    EXPECT_EQ(ReadBytes(leaderboardPath), "ACE\n900\nBOB\n800\nCAT\n700\nDOG\n600\nEEL\n500\n");
    gLeaderboard = Before;
    LoadLeaderboard();
    EXPECT_EQ(Describe(gLeaderboard), Describe(Full));
}

TEST_F(LeaderboardFile, RelativePathSavesUnderTheWorkingFolder) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    leaderboardPath = "Library/Preferences/.leaderboard.txt";
    gLeaderboard = Full;
    SaveLeaderboard();
    // The working folder is shared by the whole process, so it is restored right after the save,
    // before the result is looked at.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(ReadBytes(tmp.path() + "/Library/Preferences/.leaderboard.txt"),
              "ACE\n900\nBOB\n800\nCAT\n700\nDOG\n600\nEEL\n500\n");
}

// HOME names the home folder; a save then lands in its preferences folder.
TEST_F(LeaderboardFile, PathIsBuiltFromTheHomeFolder) {
    const char* oldHome = std::getenv("HOME");
    // The text is copied because setenv may invalidate the pointer getenv returned. Afterwards
    // oldHome only tells whether HOME was set at all, so that an unset variable is unset again and
    // not left empty.
    const std::string keptHome = oldHome ? oldHome : "";
    setenv("HOME", tmp.path().c_str(), 1);
    InitLeaderboardPath();
    gLeaderboard = Full;
    SaveLeaderboard();
    if (oldHome) {
        setenv("HOME", keptHome.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    EXPECT_EQ(leaderboardPath, tmp.path() + "/Library/Preferences/.leaderboard.txt");
    EXPECT_EQ(ReadBytes(tmp.path() + "/Library/Preferences/.leaderboard.txt"),
              "ACE\n900\nBOB\n800\nCAT\n700\nDOG\n600\nEEL\n500\n");
}

// Names as a load can produce them: any valid UTF-8 without a line break or
// NUL, leading and trailing blanks, empty, long.
std::string RandomName(std::mt19937_64& random) {
    // Each piece is whole UTF-8 without CR, LF or NUL, so every joined name is one a load returns
    // unchanged; a broken sequence would come back with question marks. Pieces such as "$12", "-"
    // and "%" look like scores and must still be kept as names.
    static const char* const pieces[] = {"",   " ",  "  LEAD", "TRAIL  ", "\t", "\xC3\xA9", "\xE2\x9A\xB0",
                                         "\xF0\x9F\x98\x80",   "A",      "z",  "?",         "$12",
                                         "-",  "%",  "0",      "\x7F",    "\x01"};
    std::string name;
    // Between 0 and 7 pieces; none at all gives the empty name, unless the long run below is
    // added.
    const std::size_t parts = random() % 8;
    for (std::size_t i = 0; i < parts; ++i) name += pieces[random() % std::size(pieces)];
    if (random() % 10 == 0) name += std::string(static_cast<std::size_t>(random() % 5000), 'W');
    return name;
}

// One score in four is an extreme value. The rest are shifted by a random amount so that small
// numbers occur as well: a shift by 60 leaves only -8 to 7.
std::int64_t RandomScore(std::mt19937_64& random) {
    static const std::int64_t extremes[] = {0, 1, -1, INT64_MAX, INT64_MIN};
    if (random() % 4 == 0) return extremes[random() % std::size(extremes)];
    return static_cast<std::int64_t>(random()) >> (random() % 64);
}

TEST_F(LeaderboardFile, EverySaveLoadsBackAsTheTableInMemory) {
    std::mt19937_64 random(2026);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::remove(file.c_str());
        // An earlier file: none, short, or longer than the new one.
        std::string old;
        const int kind = static_cast<int>(random() % 3);
        if (kind > 0) {
            old.resize(static_cast<std::size_t>(kind == 1 ? random() % 20 : 200 + random() % 2000));
            // The literal holds exactly 11 characters, the NUL in the middle included, so the
            // index reaches that NUL but not the terminator.
            for (char& c : old) c = "AZ09\n\r\0 $%-"[random() % 11];
            WriteBytes(file, old);
        }
        Leaderboard table;
        for (LeaderboardEntry& row : table) row = {RandomName(random), RandomScore(random)};
        gLeaderboard = table;
        SaveLeaderboard();
        const std::string bytes = ReadBytes(file);
        // The new image covers the start of the old file and the rest stays, so the longer of the
        // two sets the size: 500 old bytes under an image of 60 remain 500.
        EXPECT_EQ(bytes.size(), std::max(old.size(), records_test::FileImage(table).size()));
        gLeaderboard = Rows({{"SENTINEL", -1}, {"SENTINEL", -1}, {"SENTINEL", -1}, {"SENTINEL", -1}, {"SENTINEL", -1}});
        LoadLeaderboard();
        ASSERT_EQ(Describe(gLeaderboard), Describe(table));
        EXPECT_EQ(ReadBytes(file), bytes) << "loading changed the file";
    }
}

// ------------------------------------------------------------ the table

Leaderboard Scores(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d, std::int64_t e) {
    // The names record each row's starting place, so a test can tell rows with equal scores apart
    // after a shift.
    return Rows({{"R0", a}, {"R1", b}, {"R2", c}, {"R3", d}, {"R4", e}});
}

// The score must be strictly above the last row's: 101 beats 100, while 100 does not, and -9 beats
// -10. With a zero in the first row any score qualifies, even INT64_MIN.
TEST(QualifiesForLeaderboard, ComparesWithTheLastRowUnlessTheFirstIsZero) {
    struct Case {
        Leaderboard table;
        std::int64_t score;
        bool expected;
    };
    const Case cases[] = {
        {Scores(0, 0, 0, 0, 0), 0, true},
        {Scores(0, 0, 0, 0, 0), -5, true},
        {Scores(0, 0, 0, 0, 0), INT64_MIN, true},
        {Scores(500, 400, 300, 200, 100), 100, false},
        {Scores(500, 400, 300, 200, 100), 99, false},
        {Scores(500, 400, 300, 200, 100), 101, true},
        {Scores(500, 400, 300, 200, 100), 10000, true},
        {Scores(500, 0, 0, 0, 0), 0, false},
        {Scores(500, 0, 0, 0, 0), 1, true},
        // A hand-edited table: the first row alone decides the zero rule.
        {Scores(0, 900, 800, 700, 600), 1, true},
        {Scores(-1, -2, -3, -4, -10), -10, false},
        {Scores(-1, -2, -3, -4, -10), -9, true},
    };
    for (const Case& c : cases) {
        // These tests run without the fixture; each case sets the whole table first and so does
        // not depend on what ran before.
        gLeaderboard = c.table;
        EXPECT_EQ(QualifiesForLeaderboard(c.score), c.expected) << Describe(c.table) << " score " << c.score;
    }
}

// The new row pushes the ones below it down and the fifth drops out. Insertion decides for itself
// and does not follow the zero rule of QualifiesForLeaderboard: a score of 0 qualifies for a table
// of zeros, yet inserting it changes nothing, since no row is lower.
TEST(InsertLeaderboardEntry, TakesTheFirstRowWithALowerScore) {
    struct Case {
        const char* label;
        Leaderboard table;
        std::int64_t score;
        Leaderboard expected;
    };
    const Leaderboard ladder = Scores(500, 400, 300, 200, 100);
    // Builds the expected table on a copy. Rows move from the bottom up, so none is overwritten
    // before it is copied. For row 3 and score -3 in -1 to -5, -4 moves to the last row, -5 drops
    // out and NEW takes row 3.
    auto with = [](Leaderboard table, std::size_t row, std::int64_t score) {
        for (std::size_t k = 4; k > row; --k) table[k] = table[k - 1];
        table[row] = {"NEW", score};
        return table;
    };
    // The search stops at the first lower row even in an unsorted table: 200 goes above 100 at the
    // top, although 500 stands further down.
    const Case cases[] = {
        {"equal score goes below", ladder, 300,
         Rows({{"R0", 500}, {"R1", 400}, {"R2", 300}, {"NEW", 300}, {"R3", 200}})},
        {"equal to the last row stays out", ladder, 100, ladder},
        {"lower than all stays out", ladder, -1, ladder},
        {"just above the last row", ladder, 101, Rows({{"R0", 500}, {"R1", 400}, {"R2", 300}, {"R3", 200}, {"NEW", 101}})},
        {"new best", ladder, 600, Rows({{"NEW", 600}, {"R0", 500}, {"R1", 400}, {"R2", 300}, {"R3", 200}})},
        {"zero into zeros", Scores(0, 0, 0, 0, 0), 0, Scores(0, 0, 0, 0, 0)},
        {"one into zeros", Scores(0, 0, 0, 0, 0), 1, with(Scores(0, 0, 0, 0, 0), 0, 1)},
        {"out of order rows as they stand", Scores(100, 500, 0, 0, 0), 200,
         Rows({{"NEW", 200}, {"R0", 100}, {"R1", 500}, {"R2", 0}, {"R3", 0}})},
        {"negative scores", Scores(-1, -2, -3, -4, -5), -3, with(Scores(-1, -2, -3, -4, -5), 3, -3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gLeaderboard = c.table;
        InsertLeaderboardEntry({"NEW", c.score});
        EXPECT_EQ(Describe(gLeaderboard), Describe(c.expected));
    }
}

}  // namespace
