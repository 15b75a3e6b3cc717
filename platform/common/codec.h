// Texts and integers inside a line of the line-based text formats: a
// recording's result tokens (platform/recording/format.cpp, "%XX") and the
// replay tool's scripts (tools/replay/script.cpp, "\xHH"). Each format
// gives its escape style; the writing and reading are these, once.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace common {

// How a format writes the bytes that cannot stand as themselves: the escape
// character, then either the letter of a named byte or the hex mark and two
// hex digits (upper case).
struct EscapeStyle {
    char escape = '%';
    std::string_view hexMark;  // between the escape and the digits ("" or "x")
    std::string_view named;    // pairs of (letter, byte) written escape + letter
    // Whether a byte is written as itself; atEdge: it is the first or the
    // last byte of the text.
    bool (*plain)(unsigned char byte, bool atEdge) = nullptr;
    // Reading refuses what the writer never writes: lower-case hex, a plain
    // byte escaped, a byte that is not plain written as itself.
    bool strict = false;
};

// Appends text written in the style: named bytes first, then plain ones as
// themselves, every other byte in hex.
void AppendEscaped(std::string& out, std::string_view text, const EscapeStyle& style);
// Reads written back into out. Returns "" when it is well formed, else
// why not (one phrase: "unknown escape '\q'").
std::string Unescape(std::string_view written, std::string& out, const EscapeStyle& style);

// How a format writes decimal integers: an optional '-' and digits, without
// leading zeros (Strict: a recording's numbers), or also with leading zeros
// and one leading '+' (Lenient: a script's numbers).
enum class DecimalForm { Strict, Lenient };

// The whole text as an integer of type T; false when it is not one or
// leaves T's range.
template <typename T>
bool ParseDecimal(std::string_view text, T& value, DecimalForm form = DecimalForm::Strict) {
    if (form == DecimalForm::Lenient && text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    if (form == DecimalForm::Strict && text.size() > 1 && (text[0] == '0' || (text[0] == '-' && text[1] == '0'))) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

}  // namespace common
