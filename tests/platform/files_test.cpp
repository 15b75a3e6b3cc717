// Text files and the home folder.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zv-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        CloseTextFile();
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }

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

    // Every line of a file read to its end.
    std::vector<std::string> ReadAll(const std::string& bytes) {
        std::vector<std::string> lines;
        EXPECT_TRUE(OpenForReading(Make("read.txt", bytes)));
        while (!AtEndOfFile() && lines.size() < 100) lines.push_back(ReadTextLine());
        EXPECT_EQ(ReadTextLine(), "");  // at the end a line is empty
        CloseTextFile();
        return lines;
    }

    fs::path dir;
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
    // Without HOME the user database answers.
    ::unsetenv("HOME");
    std::string home = HomeFolder();
    if (!home.empty()) {
        EXPECT_EQ(home.back(), '/');
        EXPECT_EQ(QueryFileLength(home), -2);
    }
    ::setenv("HOME", "", 1);
    EXPECT_EQ(HomeFolder(), home);
}

}  // namespace
