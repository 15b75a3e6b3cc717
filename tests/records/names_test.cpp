// Cleaning of the name typed into the high-score box.
#include "records/records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The name is cut to sixteen UTF-16 units, then characters outside printable ASCII are dropped and
// letters become upper case. Nothing typed gives "ANONYMOUS", while typed text of which nothing
// survives gives "Anonymous".
TEST(CleanLeaderboardName, CutsDropsAndUpperCases) {
    const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
    struct Case {
        const char* label;
        std::string typed;
        std::string expected;
    };
    // Seven emoji take 14 units, so "ab" of "abcd" still fits and the result is "AB". After 15
    // letters the cut keeps half of an emoji, which is dropped as well. Some literals are split
    // because a hexadecimal escape swallows each hexadecimal digit after it: "\x01c" would be a
    // single character.
    const Case cases[] = {
        {"empty", "", "ANONYMOUS"},
        {"twenty lower-case letters", "abcdefghijklmnopqrst", "ABCDEFGHIJKLMNOP"},
        {"exactly sixteen", "abcdefghijklmnop", "ABCDEFGHIJKLMNOP"},
        {"accented letters only", "\xC3\xA9\xC3\xA0\xC3\xBC", "Anonymous"},
        {"emoji only", smile + smile, "Anonymous"},
        {"accent dropped", "\xC3\xA9lan", "LAN"},
        {"three spaces stay", "   ", "   "},
        {"seventeen spaces", std::string(17, ' '), std::string(16, ' ')},
        {"printable ASCII kept", "Bob 42! ~{}", "BOB 42! ~{}"},
        {"controls dropped", "a\tb\x01" "c\x7F" "d", "ABCD"},
        {"line breaks dropped", "x\ny\rz", "XYZ"},
        // The cut comes before the drop: a name can end up shorter than 16.
        {"accent counts one unit", "\xC3\xA9" + std::string(20, 'x'), std::string(15, 'X')},
        {"BMP character counts one unit", "\xE4\xB8\xAD" + std::string(20, 'q'), std::string(15, 'Q')},
        {"emoji counts two units", smile + smile + smile + smile + smile + smile + smile + "abcd", "AB"},
        {"cut inside a surrogate pair", std::string(15, 'a') + smile + "b", std::string(15, 'A')},
        {"pair just fits", std::string(14, 'a') + smile + "b", std::string(14, 'A')},
        {"only dropped characters within the cut", std::string(8, '\t') + smile + smile + smile + smile + "late",
         "Anonymous"},
        {"invalid UTF-8 byte counts one and is dropped", "\xFF" "abc", "ABC"},
        {"coffin emoji", "\xE2\x9A\xB0\xEF\xB8\x8F", "Anonymous"},
        {"upper case untouched", "ZORRO", "ZORRO"},
        {"ANONYMOUS stays", "ANONYMOUS", "ANONYMOUS"},
    };
    // The label goes into the message because many cases share the same expected name.
    for (const Case& c : cases) {
        EXPECT_EQ(CleanLeaderboardName(c.typed), c.expected) << c.label;
    }
}

}  // namespace
