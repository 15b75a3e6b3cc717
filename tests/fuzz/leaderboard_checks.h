// Checks shared by the two leaderboard fuzz targets. A failed check aborts,
// which libFuzzer reports as a crash.
#pragma once

#include "records/leaderboard.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// Unlike assert, this does not depend on NDEBUG, so the checks stay active in an optimised fuzz
// build.
inline void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "leaderboard fuzz: %s\n", what);
        std::abort();
    }
}

// Rows no file can give, put in the table before a load.
inline void FillSentinels(const char* name, std::int64_t score) {
    for (LeaderboardEntry& row : gLeaderboard) row = {name, score};
}

inline bool SameTable(const Leaderboard& a, const Leaderboard& b) {
    // The bound comes from a alone, so b must have at least as many rows.
    for (std::size_t r = 0; r < a.size(); ++r) {
        if (a[r].name != b[r].name || a[r].score != b[r].score) return false;
    }
    return true;
}

// The file's bytes after a save of the table over `old`: the ten lines from
// the first byte, a longer old content's tail kept.
inline std::string SavedBytes(const Leaderboard& table, const std::string& old) {
    std::string image;
    for (const LeaderboardEntry& row : table) image += row.name + "\n" + std::to_string(row.score) + "\n";
    // For example, a 60-byte image over 100 old bytes gives 100 bytes, the last 40 of them from
    // old. The size test also keeps substr from throwing when old is shorter than the image.
    if (old.size() > image.size()) image += old.substr(image.size());
    return image;
}

inline bool ValidUtf8WithoutBreaks(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == 0 || b == '\n' || b == '\r') return false;
        // Length 0 marks a byte that cannot start a character: a stray continuation byte (0x80 to
        // 0xBF), 0xC0, 0xC1, or anything above 0xF4.
        std::size_t length = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        std::uint32_t code = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            code = (code << 6) | (c & 0x3F);
        }
        // Indexed by length, this rejects overlong forms: E0 80 80 decodes to 0, below the 0x800
        // that three bytes must reach. F4 90 80 80 gives 0x110000 and fails the upper limit.
        const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

inline void CheckNamesClean() {
    for (const LeaderboardEntry& row : gLeaderboard) {
        Check(ValidUtf8WithoutBreaks(row.name), "a loaded name is not clean UTF-8 on one line");
    }
}

// The conversion against the C library, for numbers short enough to fit.
inline void CheckConversion(const std::string& line) {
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
    // When digits run to the end of the line the search returns npos, and min turns that into the
    // line's size.
    const std::size_t end = std::min(line.find_first_not_of(digits, i), line.size());
    const std::string number = line.substr(i, end - i);
    if (number.empty()) {
        Check(value == 0, "a line without digits is not 0");
        return;
    }
    // These lengths keep the value inside 63 bits, so strtoll cannot overflow and negating its
    // result is defined: 18 decimal digits stay below 10^18, 15 hex digits take 60 bits, 62 binary
    // digits take 62.
    const std::size_t fits = base == 10 ? 18 : base == 16 ? 15 : 62;
    // Leading zeros do not count: 000123 has three significant digits, and a number of zeros alone
    // has none. Longer numbers skip the comparison, having passed only the checks at the top.
    if (number.size() - std::min(number.find_first_not_of('0'), number.size()) > fits) return;
    // strtoll leaves errno untouched on success, so an older error would otherwise fail the next
    // check.
    errno = 0;
    const long long expected = std::strtoll(number.c_str(), nullptr, base);
    Check(errno == 0, "strtoll refused a short number");
    Check(value == (negative ? -expected : expected), "the conversion disagrees with strtoll");
}

}  // namespace fuzz
