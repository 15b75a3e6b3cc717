/*
 * Turns bytes into escaped text and back, with every difference between formats taken from the
 * EscapeStyle passed in. Both directions search the same pair table and put the high hex digit
 * first, so Unescape restores what AppendEscaped wrote as long as the style's plain refuses the
 * escape character itself. Unescape stops at the first fault and returns its reason; an empty
 * result is success. Nothing is kept between calls.
 */
#include "platform/common/codec.h"

namespace common {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// The value of a hex digit (upper case only when strict), or -1.
int HexValue(char c, bool strict) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (!strict && c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The letter naming the byte, or 0.
char LetterOf(unsigned char byte, std::string_view named) {
    // Steps by whole pairs; an odd letter left at the end is ignored.
    for (std::size_t i = 0; i + 1 < named.size(); i += 2) {
        if (static_cast<unsigned char>(named[i + 1]) == byte) return named[i];
    }
    return 0;
}

// The byte a letter names, or -1.
int NamedBy(char letter, std::string_view named) {
    for (std::size_t i = 0; i + 1 < named.size(); i += 2) {
        if (named[i] == letter) return static_cast<unsigned char>(named[i + 1]);
    }
    return -1;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text, const EscapeStyle& style) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool atEdge = i == 0 || i + 1 == text.size();
        if (const char letter = LetterOf(byte, style.named)) {
            out += style.escape;
            out += letter;
        } else if (style.plain(byte, atEdge)) {
            out += static_cast<char>(byte);
        } else {
            // With '%' and an empty mark, byte 0x1F becomes "%1F": 0x1F >> 4 is 1, and the low
            // half, 15, picks 'F'.
            out += style.escape;
            out += style.hexMark;
            out += HexDigits[byte >> 4];
            out += HexDigits[byte & 0xF];
        }
    }
}

std::string Unescape(std::string_view written, std::string& out, const EscapeStyle& style) {
    const std::string escape(1, style.escape);
    // Cleared before reading, so written must not view out. After a failure out holds what was
    // decoded up to the fault.
    out.clear();
    for (std::size_t i = 0; i < written.size(); ++i) {
        const auto byte = static_cast<unsigned char>(written[i]);
        if (byte != static_cast<unsigned char>(style.escape)) {
            if (style.strict && !style.plain(byte, false)) return "a byte that must be escaped";
            out += static_cast<char>(byte);
            continue;
        }
        if (i + 1 == written.size()) return "'" + escape + "' at the end of the text";
        // Letters are tried before the hex mark, so a letter that also begins a hex escape would
        // hide it.
        if (const int named = NamedBy(written[i + 1], style.named); named >= 0) {
            out += static_cast<char>(named);
            ++i;
            continue;
        }
        const std::string_view after = written.substr(i + 1);
        if (!after.starts_with(style.hexMark)) return "unknown escape '" + escape + written[i + 1] + "'";
        const std::size_t digits = i + 1 + style.hexMark.size();
        // A digit past the end counts as -1, so cut-off and invalid digits share one error.
        const int high = digits < written.size() ? HexValue(written[digits], style.strict) : -1;
        const int low = digits + 1 < written.size() ? HexValue(written[digits + 1], style.strict) : -1;
        if (high < 0 || low < 0) return escape + std::string(style.hexMark) + " needs two hex digits";
        const auto decoded = static_cast<unsigned char>(high * 16 + low);
        if (style.strict && style.plain(decoded, false)) return "a byte escaped that needs no escape";
        out += static_cast<char>(decoded);
        // Stops on the second digit; the loop's ++i then steps past it.
        i = digits + 1;
    }
    return {};
}

}  // namespace common
