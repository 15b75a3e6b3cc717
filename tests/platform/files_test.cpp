// Text files and the home folder.
#include "platform/platform.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
protected:
    void TearDown() override { CloseTextFile(); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    std::string Make(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Path(name), std::ios::binary);
        out << bytes;
        return Path(name);
    }

    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Every line of a file read to its end; the same bytes read from memory
    // must give the same lines.
    std::vector<std::string> ReadAll(const std::string& bytes) {
        EXPECT_TRUE(OpenForReading(Make("read.txt", bytes)));
        const std::vector<std::string> lines = ReadToTheEnd();
        OpenTextInMemory(bytes);
        EXPECT_EQ(ReadToTheEnd(), lines) << "read from memory";
        return lines;
    }

    static std::vector<std::string> ReadToTheEnd() {
        std::vector<std::string> lines;
        while (!AtEndOfFile() && lines.size() < 100) lines.push_back(ReadTextLine());
        EXPECT_EQ(ReadTextLine(), "");  // at the end a line is empty
        CloseTextFile();
        return lines;
    }

    test_support::TempFolder folder{"zv-files"};
    const fs::path dir{folder.path()};
};

using Lines = std::vector<std::string>;

TEST_F(Files, EveryLineTerminator) {
    const std::pair<std::string, Lines> cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},                         // no final terminator
        {"a\r\nb\r\n", {"a", "b"}},                   // CR LF
        {"a\rb\r", {"a", "b"}},                       // lone CR
        {"a\r\rb", {"a", "", "b"}},                   // the byte after a lone CR stays
        {"\r\r\n\n", {"", "", ""}},
        {std::string("a\0b\0", 4), {"a", "b"}},      // NUL
        {"\n\n", {"", ""}},
        {"", {}},
        {"ACE\n900\n", {"ACE", "900"}},
        {"\xC3\xA9t\xC3\xA9\n\xE2\x9A\xB0\xEF\xB8\x8F\n\xF0\x9F\x98\x80",
         {"\xC3\xA9t\xC3\xA9", "\xE2\x9A\xB0\xEF\xB8\x8F", "\xF0\x9F\x98\x80"}},
    };
    for (const auto& [bytes, lines] : cases) EXPECT_EQ(ReadAll(bytes), lines) << testing::PrintToString(bytes);
}

TEST_F(Files, MalformedUtf8ReadsAsQuestionMarks) {
    const std::pair<std::string, Lines> cases[] = {
        {"\x80x", {"?x"}},                 // a stray continuation byte
        {"\xFF\xFE", {"??"}},
        {"\xC0\xAF", {"??"}},              // overlong lead, then a stray continuation
        {"\xE0\x80\x80", {"???"}},         // overlong three-byte form
        {"\xED\xA0\x80", {"???"}},         // surrogate
        {"\xF4\x90\x80\x80", {"????"}},    // beyond U+10FFFF
        {"\xC3", {"?"}},                   // cut off by the end of the file
        {"\xE2\x9A", {"?"}},
        {"\xC3" "A", {"?A"}},              // the breaking byte is read afresh
        {"\xE2\x9A\n" "b", {"?", "b"}},    // a line end inside a sequence still ends the line
        {"\xC3\r\nb", {"?", "b"}},
        {"a\xC3\xA9\xA9", {"a\xC3\xA9?"}},
    };
    for (const auto& [bytes, lines] : cases) EXPECT_EQ(ReadAll(bytes), lines) << testing::PrintToString(bytes);
}

TEST_F(Files, VeryLongLine) {
    std::string longLine(3'000'000, 'x');
    EXPECT_EQ(ReadAll(longLine + "\nend\n"), (Lines{longLine, "end"}));
}

// A file is read in blocks of 64 KiB; a terminator or a UTF-8 sequence
// across the boundary reads as if it were whole.
TEST_F(Files, LinesAcrossTheReadingBlocks) {
    const std::size_t block = 64 * 1024;
    const std::string x(block - 1, 'x');
    const std::pair<std::string, Lines> cases[] = {
        {x + "\r\nb", {x, "b"}},
        {x + "\r\rb", {x, "", "b"}},
        {x + "\xC3\xA9\n", {x + "\xC3\xA9"}},
        {x.substr(1) + "\xF0\x9F\x98\x80", {x.substr(1) + "\xF0\x9F\x98\x80"}},
        {x + "\xC3" "A", {x + "?A"}},
        {x + "\r", {x}},
        {x + "y", {x + "y"}},
        {x + "y\n", {x + "y"}},
    };
    for (const auto& [bytes, lines] : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes.substr(block - 4)));
        EXPECT_EQ(ReadAll(bytes), lines);
    }
}

TEST_F(Files, QueryFileLength) {
    EXPECT_EQ(QueryFileLength(Path("missing")), -1);
    EXPECT_EQ(QueryFileLength(Path("missing/inner")), -1);
    EXPECT_EQ(QueryFileLength(dir.string()), -2);
    EXPECT_EQ(QueryFileLength(Make("f", "")), 0);
    EXPECT_EQ(QueryFileLength(Make("g", "12345")), 5);
}

TEST_F(Files, OpeningRefusesWhatIsNotARegularFile) {
    EXPECT_FALSE(OpenForReading(Path("missing")));
    EXPECT_FALSE(OpenForReading(dir.string()));
    EXPECT_FALSE(OpenForWriting(dir.string()));
    EXPECT_FALSE(OpenForWriting(Path("no-folder/file.txt")));
    EXPECT_FALSE(fs::exists(Path("no-folder")));
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(OpenForReading(Path("fifo")));  // and does not block
    EXPECT_FALSE(OpenForWriting(Path("fifo")));
    // Nothing is open after a refusal.
    EXPECT_TRUE(AtEndOfFile());
    EXPECT_EQ(ReadTextLine(), "");
}

TEST_F(Files, UnreadableAndUnwritableFilesAreRefused) {
    std::string path = Make("locked", "x\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    auto refused = [&] {
        bool ok = !OpenForReading(path) && !OpenForWriting(path) && QueryFileLength(path) == 2;
        CloseTextFile();
        return ok;
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(refused());
        return;
    }
    // Permissions do not bind root: check as an unprivileged user in a child.
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(dropped && refused() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(Files, WritingKeepsTheTailOfALongerFile) {
    std::string path = Make("board.txt", "0123456789ABCDEF\nrest\n");
    ASSERT_TRUE(OpenForWriting(path));
    WriteTextLine("ab");
    WriteTextLine("");
    WriteTextLine("\xC3\xA9");
    CloseTextFile();
    EXPECT_EQ(Contents(path), "ab\n\n\xC3\xA9\n789ABCDEF\nrest\n");  // 7 bytes written
}

TEST_F(Files, WritingCreatesAMissingFileForTheOwnerOnly) {
    std::string path = Path("new.txt");
    ASSERT_TRUE(OpenForWriting(path));
    WriteTextLine("Player");
    WriteTextLine("0");
    CloseTextFile();
    EXPECT_EQ(Contents(path), "Player\n0\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Read back through the same services.
    ASSERT_TRUE(OpenForReading(path));
    EXPECT_EQ(ReadTextLine(), "Player");
    EXPECT_FALSE(AtEndOfFile());
    EXPECT_EQ(ReadTextLine(), "0");
    EXPECT_TRUE(AtEndOfFile());
    CloseTextFile();
}

TEST_F(Files, OneFileAtATime) {
    std::string a = Make("a", "first\n");
    std::string b = Make("b", "second\n");
    ASSERT_TRUE(OpenForWriting(Path("w")));
    ASSERT_TRUE(OpenForReading(a));  // closes the file being written
    WriteTextLine("lost");           // nothing open for writing
    EXPECT_EQ(ReadTextLine(), "first");
    ASSERT_TRUE(OpenForReading(b));
    EXPECT_EQ(ReadTextLine(), "second");
    CloseTextFile();
    CloseTextFile();  // twice is harmless
    EXPECT_EQ(Contents(a), "first\n");
    EXPECT_EQ(Contents(Path("w")), "");
}

// ---------------------------------------------------------------- saving

// The five rows of an old leaderboard and the ten lines of a new one (45
// bytes): a save of them under a 40-byte file-size limit cannot finish.
const std::string OldBoard = "OLDCHAMPION\n40\nB\n30\nC\n20\nD\n10\nE\n5\n";
const Lines NewBoard = {"LAN THE BRAVE C", "50", "OLDCHAMPION", "40", "B", "30", "C", "20", "D", "10"};

void WriteLines(const Lines& lines) {
    for (const std::string& line : lines) WriteTextLine(line);
}

// The names in a folder, sorted.
Lines Listing(const fs::path& folder) {
    Lines names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs body in a child process; true when the child ended normally with
// status 0 and body answered true. Under the superuser, whom permissions do
// not bind, the child first gives the folder to an unprivileged user and
// becomes that user. A file-size limit above 0 is set in the child.
bool InChild(const fs::path& folder, rlim_t sizeLimit, const std::function<bool()>& body, int* signal = nullptr) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (::geteuid() == 0) {
            const uid_t nobody = 65534;
            bool given = ::chown(folder.c_str(), nobody, nobody) == 0;
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                given = given && ::lchown(entry.path().c_str(), nobody, nobody) == 0;
            }
            if (!given || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
        }
        if (sizeLimit > 0) {
            const rlimit limit{sizeLimit, sizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        }
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    if (signal) *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Files, SaveReplacesTheFileAtCloseAndLeavesNothingElse) {
    const std::string path = Make("board.txt", OldBoard);
    const mode_t oldMask = ::umask(0);
    ASSERT_TRUE(OpenForWriting(path));
    ::umask(oldMask);
    WriteLines(NewBoard);
    EXPECT_EQ(Contents(path), OldBoard) << "written before the close";
    // The temporary file beside it is for the owner only.
    const Lines during = Listing(dir);
    ASSERT_EQ(during.size(), 2u);
    const std::string temporary = during[0] == "board.txt" ? during[1] : during[0];
    EXPECT_EQ(temporary.rfind("board.txt.", 0), 0u) << temporary;
    EXPECT_EQ(ModeOf(Path(temporary)), 0600u);
    CloseTextFile();
    EXPECT_EQ(Contents(path), "LAN THE BRAVE C\n50\nOLDCHAMPION\n40\nB\n30\nC\n20\nD\n10\n");
    EXPECT_EQ(Listing(dir), Lines{"board.txt"});
}

TEST_F(Files, SaveKeepsThePermissionBitsOfTheFileItReplaces) {
    for (const mode_t mode : {0600u, 0644u, 0640u, 0664u, 0400u | 0200u}) {
        SCOPED_TRACE(mode);
        const std::string path = Make("board.txt", "old\n");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(OpenForWriting(path));
        WriteTextLine("new");
        CloseTextFile();
        EXPECT_EQ(Contents(path), "new\n");
        EXPECT_EQ(ModeOf(path), mode);
    }
}

TEST_F(Files, SaveThroughASymbolicLinkReplacesTheFileItLeadsTo) {
    fs::create_directory(dir / "real");
    Make("real/board.txt", "0123456789\n");
    ASSERT_EQ(::symlink("real/board.txt", Path("link").c_str()), 0);
    ASSERT_EQ(::symlink(Path("link").c_str(), Path("link2").c_str()), 0);  // a chain, absolute
    ASSERT_TRUE(OpenForWriting(Path("link2")));
    WriteTextLine("AB");
    CloseTextFile();
    EXPECT_TRUE(fs::is_symlink(Path("link")));
    EXPECT_TRUE(fs::is_symlink(Path("link2")));
    EXPECT_EQ(Contents(Path("real/board.txt")), "AB\n3456789\n");
    EXPECT_EQ(Listing(dir / "real"), Lines{"board.txt"});

    // A link to a file not there yet creates the file.
    ASSERT_EQ(::symlink("real/new.txt", Path("dangling").c_str()), 0);
    ASSERT_TRUE(OpenForWriting(Path("dangling")));
    WriteTextLine("X");
    CloseTextFile();
    EXPECT_TRUE(fs::is_symlink(Path("dangling")));
    EXPECT_EQ(Contents(Path("real/new.txt")), "X\n");

    // A loop of links is refused.
    ASSERT_EQ(::symlink("loop", Path("loop").c_str()), 0);
    EXPECT_FALSE(OpenForWriting(Path("loop")));
    EXPECT_EQ(Listing(dir), (Lines{"dangling", "link", "link2", "loop", "real"}));
    EXPECT_EQ(Listing(dir / "real"), (Lines{"board.txt", "new.txt"}));
}

// A save that cannot finish leaves the old file byte for byte, removes its
// temporary file and lets the process go on.
TEST_F(Files, FailedSaveKeepsTheOldFileAndLeavesNothingElse) {
    struct Case {
        const char* label;
        std::string old;
        Lines lines;
        rlim_t sizeLimit;   // 0 for none
        mode_t fileMode;
        mode_t folderMode;
        bool opens;
    };
    const std::string longOld = OldBoard + std::string(100, '#') + "\n";
    const Case cases[] = {
        {"file-size limit below the new lines", OldBoard, NewBoard, 40, 0600, 0700, true},
        {"file-size limit below the old tail", longOld, {"A", "1"}, 60, 0600, 0700, true},
        {"read-only folder", OldBoard, NewBoard, 0, 0600, 0500, false},
        {"read-only file", OldBoard, NewBoard, 0, 0400, 0700, false},
        {"write-only file", OldBoard, NewBoard, 0, 0200, 0700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = Make("board.txt", c.old);
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(dir.c_str(), c.folderMode), 0);
        EXPECT_TRUE(InChild(dir, c.sizeLimit, [&] {
            const bool opened = OpenForWriting(path);
            WriteLines(c.lines);
            CloseTextFile();
            return opened == c.opens;
        }));
        ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        EXPECT_EQ(Contents(path), c.old);
        EXPECT_EQ(Listing(dir), Lines{"board.txt"});
    }
}

// Without the platform's protection a write over the size limit kills the
// process in the middle of the save: the old file is still whole.
TEST_F(Files, ProcessKilledDuringASaveLeavesTheOldFile) {
    const std::string path = Make("board.txt", OldBoard);
    int signal = 0;
    EXPECT_FALSE(InChild(dir, 40, [&] {
        std::signal(SIGXFSZ, SIG_DFL);
        OpenForWriting(path);
        WriteLines(NewBoard);
        CloseTextFile();
        return true;
    }, &signal));
    EXPECT_EQ(signal, SIGXFSZ);
    EXPECT_EQ(Contents(path), OldBoard);
}

class HomeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* h = std::getenv("HOME")) saved = h;
    }
    void TearDown() override {
        if (saved) ::setenv("HOME", saved->c_str(), 1);
        else ::unsetenv("HOME");
    }
    std::optional<std::string> saved;
};

TEST_F(HomeFolderTest, EndsInASlash) {
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(HomeFolder(), "/home/someone/");
    ::setenv("HOME", "/home/someone/", 1);
    EXPECT_EQ(HomeFolder(), "/home/someone/");
    // Without HOME the user database answers (its folder need not exist:
    // build users often have none).
    ::unsetenv("HOME");
    std::string home = HomeFolder();
    const passwd* user = ::getpwuid(::getuid());
    std::string expected = user && user->pw_dir ? user->pw_dir : "";
    if (!expected.empty() && expected.back() != '/') expected += '/';
    EXPECT_EQ(home, expected);
    ::setenv("HOME", "", 1);
    EXPECT_EQ(HomeFolder(), home);
}

// A relative HOME names no home: the leaderboard would follow the current
// folder, and its folders be made wherever the game was started from.
TEST_F(HomeFolderTest, ARelativeHomeCountsAsNone) {
    ::unsetenv("HOME");
    const std::string none = HomeFolder();
    for (const char* relative : {".", "./", "games", "games/me/", "~/"}) {
        ::setenv("HOME", relative, 1);
        EXPECT_EQ(HomeFolder(), none) << "HOME=" << relative;
    }
}

}  // namespace
