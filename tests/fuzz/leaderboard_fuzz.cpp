// libFuzzer target for the leaderboard file and the score conversion.
//
// Each input is used twice:
// - as a score line: the conversion must not misbehave (UBSan watches the
//   arithmetic) and must agree with the C library wherever the number fits;
// - as the leaderboard file: loading must leave the file alone and give
//   names that are valid UTF-8 without line breaks; saving that table (in
//   place, over the input) and loading again must give the same table.
// Any disagreement aborts, which libFuzzer reports as a crash.
#include "platform/platform.h"
#include "records/leaderboard.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "leaderboard fuzz: %s\n", what);
        std::abort();
    }
}

// A private folder for the input file, made once and removed at exit. Held
// in a never-destroyed string so the exit handler can still read it.
const std::string& Folder() {
    static const std::string* folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zv-fuzz-XXXXXX";
        Check(mkdtemp(pattern.data()) != nullptr, "cannot make a temporary folder");
        auto* made = new std::string(pattern);
        std::atexit([] {
            std::remove((Folder() + "/.leaderboard.txt").c_str());
            rmdir(Folder().c_str());
        });
        return made;
    }();
    return *folder;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Check(static_cast<bool>(out), "cannot write the input file");
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ValidUtf8WithoutBreaks(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == 0 || b == '\n' || b == '\r') return false;
        std::size_t length = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        std::uint32_t code = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            code = (code << 6) | (c & 0x3F);
        }
        const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// The conversion against the C library, for numbers short enough to fit.
void CheckConversion(const std::string& line) {
    const std::int64_t value = ConvertScoreLine(line);
    Check(ConvertScoreLine(std::to_string(value)) == value, "a written score reads back differently");
    Check(ConvertScoreLine(" \t" + line) == value, "leading blanks changed the value");
    Check(ConvertScoreLine(line + "\n!") == value, "trailing text changed the value");

    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos) {
        Check(value == 0, "a blank line is not 0");
        return;
    }
    bool negative = false;
    if (line[i] == '+' || line[i] == '-') negative = line[i++] == '-';
    int base = 10;
    const char* digits = "0123456789";
    if (i < line.size() && line[i] == '$') base = 16, digits = "0123456789abcdefABCDEF", ++i;
    else if (i < line.size() && line[i] == '%') base = 2, digits = "01", ++i;
    const std::size_t end = std::min(line.find_first_not_of(digits, i), line.size());
    const std::string number = line.substr(i, end - i);
    if (number.empty()) {
        Check(value == 0, "a line without digits is not 0");
        return;
    }
    const std::size_t fits = base == 10 ? 18 : base == 16 ? 15 : 62;
    if (number.size() - std::min(number.find_first_not_of('0'), number.size()) > fits) return;
    errno = 0;
    const long long expected = std::strtoll(number.c_str(), nullptr, base);
    Check(errno == 0, "strtoll refused a short number");
    Check(value == (negative ? -expected : expected), "the conversion disagrees with strtoll");
}

void CheckFileRoundTrip(const std::string& bytes) {
    const std::string file = Folder() + "/.leaderboard.txt";
    WriteBytes(file, bytes);
    leaderboardPath = file;
    for (LeaderboardEntry& row : gLeaderboard) row = {"BEFORE", 11};
    LoadLeaderboard();
    Check(ReadBytes(file) == bytes, "loading changed the file");
    for (const LeaderboardEntry& row : gLeaderboard) {
        Check(ValidUtf8WithoutBreaks(row.name), "a loaded name is not clean UTF-8 on one line");
    }
    const Leaderboard loaded = gLeaderboard;

    SaveLeaderboard();
    std::string image;
    for (const LeaderboardEntry& row : loaded) image += row.name + "\n" + std::to_string(row.score) + "\n";
    const std::string tail = bytes.size() > image.size() ? bytes.substr(image.size()) : std::string();
    Check(ReadBytes(file) == image + tail, "the save did not write the ten lines in place");

    for (LeaderboardEntry& row : gLeaderboard) row = {"AFTER", -22};
    LoadLeaderboard();
    for (std::size_t r = 0; r < loaded.size(); ++r) {
        Check(gLeaderboard[r].name == loaded[r].name, "a name changed through save and load");
        Check(gLeaderboard[r].score == loaded[r].score, "a score changed through save and load");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckConversion(input);
    CheckFileRoundTrip(input);
    return 0;
}
