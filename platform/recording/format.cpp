// The rules of the format drawn from the list of services, and each part
// of a file written and read side by side: the header's lines, the end
// line, the clock readings, the result tokens, and the digest. Reading a
// whole file, with what holds across its lines, is in reader.cpp.
#include "platform/recording/format.h"

#include "platform/common/codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace recording {

using common::ParseDecimal;

namespace {

// The event kinds of NextWindowEvent's tokens; NoEvent is never written.
struct EventRow {
    ShellEventKind kind;
    char letter;
};
// Both directions of the lookup read these rows, so a letter changed here changes writing and
// reading together, and recordings made with the old letter no longer read the same.
constexpr auto EventLetters = std::to_array<EventRow>({
    {ShellEventKind::MenuCommand, 'm'},  // m<item>
    {ShellEventKind::CloseRequested, 'c'},
    {ShellEventKind::FocusLost, 'f'},
    {ShellEventKind::Minimised, 'n'},
    {ShellEventKind::Other, 'o'},
});
// Counts rows against the value of Other, so it holds only while Other is the last kind and
// NoEvent, without a row, is 0. A kind added before Other then stops the build until it has a
// letter.
static_assert(EventLetters.size() == static_cast<std::size_t>(ShellEventKind::Other), "an event kind without a letter");

char EventLetter(int kind) {
    for (const EventRow& row : EventLetters) {
        if (static_cast<int>(row.kind) == kind) return row.letter;
    }
    // A kind without a row is written as Other, so the token can still be read back.
    return 'o';
}

std::optional<int> EventKindOf(char letter) {
    for (const EventRow& row : EventLetters) {
        if (row.letter == letter) return static_cast<int>(row.kind);
    }
    return std::nullopt;
}

// A character's position is its six-bit value: 0 is 'A', 26 is 'a', 52 is '0' and 63 is '/'. The
// order is part of the format, since digests are compared as text.
constexpr std::string_view DigestAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The service of each letter, -1 for none.
constexpr std::array<signed char, 128> ServiceByLetter = [] {
    std::array<signed char, 128> table{};
    // 0 is the index of a real service, so an unused letter needs -1.
    table.fill(-1);
    for (std::size_t i = 0; i < ServiceCount; ++i) {
        if (Rules[i].letter != 0) table[static_cast<std::size_t>(Rules[i].letter)] = static_cast<signed char>(i);
    }
    return table;
}();

// A service has a letter exactly when it keeps results, and no two share
// one (nor take the shown clock's).
constexpr bool LettersAreSound() {
    for (std::size_t i = 0; i < ServiceCount; ++i) {
        const char letter = Rules[i].letter;
        if (KeepsResults(Rules[i].kept) != (letter != 0) || letter == ShownClockLetter || letter < 0) return false;
        // When two services share a letter, the later one overwrites the earlier in the table. If
        // services 3 and 9 had the same letter, the table would hold 9 and the check would fail at
        // 3.
        if (letter != 0 && ServiceByLetter[static_cast<std::size_t>(letter)] != static_cast<signed char>(i)) return false;
    }
    return true;
}
static_assert(LettersAreSound(), "service_list.h: a letter missing, shared or misplaced");

// A space separates tokens and '%' starts an escape, so neither may appear as itself. A ':' may,
// which is why a metric's text comes last in its token.
bool PlainInToken(unsigned char byte, bool) { return byte > ' ' && byte < 0x7F && byte != '%'; }

constexpr common::EscapeStyle TokenEscapes{'%', "", "", PlainInToken, true};

// The pairs of digest characters, in order, for k characters.
std::vector<std::pair<std::size_t, std::size_t>> Pairs(std::size_t k) {
    // For k = 4 the order is (0,1), (0,2), (0,3), (1,2), (1,3), (2,3). Field i of the digest owns
    // pair i, so another order would change each digest of more than a few fields and mislead
    // DifferingFields.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t a = 0; a < k; ++a) {
        for (std::size_t b = a + 1; b < k; ++b) pairs.emplace_back(a, b);
    }
    return pairs;
}

}  // namespace

// ---------------------------------------------------------------- the rules

const char* ServiceName(Service service) { return RuleOf(service).name; }

// The names are what the end line stores, so a service renamed in the list is no longer found in
// older recordings.
std::optional<Service> ServiceNamed(std::string_view name) {
    for (std::size_t i = 0; i < ServiceCount; ++i) {
        if (name == Rules[i].name) return static_cast<Service>(i);
    }
    return std::nullopt;
}

std::optional<Service> ServiceOfLetter(char letter) {
    // A char may be signed. As an unsigned one, a byte above 127 becomes a large index, which the
    // size test refuses before the table is read.
    const auto index = static_cast<unsigned char>(letter);
    if (index >= ServiceByLetter.size() || ServiceByLetter[index] < 0) return std::nullopt;
    return static_cast<Service>(ServiceByLetter[index]);
}

Answers::Answers() {
    for (std::size_t i = 0; i < ServiceCount; ++i) {
        if (Rules[i].kept != Kept::ChangesFromTrue) continue;
        // Service i owns the KeyCount entries from i * KeyCount on. These start as true, so that a
        // first answer of true is no change.
        std::fill_n(answers_.begin() + static_cast<std::ptrdiff_t>(i * KeyCount), KeyCount, true);
    }
}

std::optional<std::size_t> KeyIndex(Key key) {
    // A negative key turns into a huge unsigned number, so the one comparison refuses keys on both
    // sides of the range.
    const auto index = static_cast<std::size_t>(key);
    if (index >= KeyCount) return std::nullopt;
    return index;
}

// ---------------------------------------------------------------- a recording, read

const Frame& LineAt(const Recording& recording, std::size_t line) {
    return line < recording.frames.size() ? recording.frames[line] : recording.tail;
}

std::optional<std::int64_t> ShownClockOf(const Frame& line) {
    for (const Result& r : line.results) {
        if (r.code == ShownClockLetter) return r.value;
    }
    return std::nullopt;
}

std::int64_t ClockAtTheEnd(const Recording& recording) {
    // The end line's clock wins over the readings, as it was noted last.
    if (recording.end) return recording.end->clock;
    // The decrement happens in the test, so the walk starts at the tail: with 2 frames it visits
    // 2, 1 and 0. The first line that has readings gives its last one; a recording without any
    // gives 0.
    for (std::size_t line = recording.frames.size() + 1; line-- > 0;) {
        const Frame& frame = LineAt(recording, line);
        if (!frame.clock.empty()) return frame.clock.back();
    }
    return 0;
}

// ---------------------------------------------------------------- the header and the end line

namespace {

// Bounds what a header can ask for: 1000 fields need a digest of 46 characters, as 45 give only
// 990 pairs and 46 give 1035.
constexpr std::size_t MaxDigestFields = 1000;

// A non-empty word of the allowed characters.
template <typename Allowed>
bool Word(std::string_view word, Allowed allowed) {
    // all_of is true for an empty range, so emptiness is refused separately.
    return !word.empty() && std::all_of(word.begin(), word.end(), allowed);
}

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool ReadGame(std::string_view value, Header& header) {
    if (!Word(value, [](char c) { return Digit(c) || c == '.'; })) return false;
    header.game = value;
    return true;
}

bool ReadDate(std::string_view value, Header& header) {
    static constexpr std::string_view Shape = "dddd-dd-ddTdd:dd:ddZ";  // 2026-12-16T10:20:30Z
    // The length is compared first, which keeps value[i] in range below. Only the shape is
    // checked: a month of 99 passes.
    bool ok = value.size() == Shape.size();
    for (std::size_t i = 0; ok && i < Shape.size(); ++i) ok = Shape[i] == 'd' ? Digit(value[i]) : value[i] == Shape[i];
    if (ok) header.date = value;
    return ok;
}

bool ReadDifficulty(std::string_view value, Header& header) {
    if (!Word(value, Letter)) return false;
    header.difficulty = value;
    return true;
}

std::string DigestNames(const Header& header) {
    std::string names;
    for (const std::string& field : header.digestFields) names += (names.empty() ? "" : " ") + field;
    return names;
}

bool ReadDigestNames(std::string_view value, Header& header) {
    // No names is a valid header. Without this line SplitAt would return one empty part, which
    // Word refuses.
    if (value.empty()) return true;
    // Two spaces in a row give an empty part and so fail. Names are appended as they are read, so
    // the header must come in without any, and after a failure it may hold some of them.
    for (std::string_view name : SplitAt(value, ' ')) {
        if (!Word(name, [](char c) { return Letter(c) || Digit(c) || c == '.'; }) ||
            header.digestFields.size() >= MaxDigestFields) {
            return false;
        }
        header.digestFields.emplace_back(name);
    }
    return true;
}

// HeaderText writes the lines in the order of these rows. Each row pairs a writer with the reader
// that must accept what it writes; only the digest may have an empty value.
constexpr auto HeaderRows = std::to_array<HeaderLine>({
    {"game", [](const Header& h) { return h.game; }, ReadGame, "damaged: the game version", false},
    {"date", [](const Header& h) { return h.date; }, ReadDate, "damaged: the date", false},
    {"difficulty", [](const Header& h) { return h.difficulty; }, ReadDifficulty, "damaged: the difficulty", false},
    {"digest", DigestNames, ReadDigestNames, "damaged: the digest's field names", true},
});

}  // namespace

const std::span<const HeaderLine> HeaderLines = HeaderRows;

std::string HeaderText(const Header& header) {
    std::string text = std::string(Magic) + " " + std::to_string(header.format) + "\n";
    for (const HeaderLine& line : HeaderLines) {
        const std::string value = line.write(header);
        // An empty value that is allowed leaves out the space as well, so a digest without fields
        // is the bare line "digest".
        text += std::string(line.key) + (value.empty() && line.mayBeEmpty ? "" : " ") + value + "\n";
    }
    return text;
}

// An exit with status 0 after 120 presents at clock 5000 gives ".end exit 0 120 5000", and " in ",
// the service's name and the call's number follow when it ended within a call. The reason of a cut
// must be one word of lower-case letters, or ReadEndLine refuses the line.
std::string EndText(const End& end) {
    std::string text = end.exited ? ".end exit " : ".end cut ";
    text += end.exited ? std::to_string(end.status) : end.reason;
    for (const std::int64_t number : {end.presents, end.clock}) {
        text += ' ';
        text += std::to_string(number);
    }
    if (end.within) {
        text += " in ";
        text += ServiceName(*end.within);
        text += ' ';
        text += std::to_string(end.withinCall);
    }
    text += '\n';
    return text;
}

bool ReadEndLine(std::string_view line, End& end) {
    const std::vector<std::string_view> words = SplitAt(line, ' ');
    // Five words without a service, eight with one, and the longer form only for an exit. The
    // count is settled before any word is used, so the indices below are in range. The first word
    // is not looked at here: the caller must know that this is an end line.
    bool ok = words.size() == 5 || (words.size() == 8 && words[1] == "exit" && words[5] == "in");
    if (ok && words[1] == "exit") {
        ok = ParseDecimal(words[2], end.status);
    } else if (ok && words[1] == "cut") {
        // Only a cut writes exited, so the End passed in must start with it true. After a failure
        // the End may be partly filled.
        end.exited = false;
        end.reason = words[2];
        ok = words.size() == 5 && Word(end.reason, [](char c) { return c >= 'a' && c <= 'z'; });
    } else {
        ok = false;
    }
    ok = ok && ParseDecimal(words[3], end.presents) && ParseDecimal(words[4], end.clock) && InClockRange(end.clock);
    if (ok && words.size() == 8) {
        end.within = ServiceNamed(words[6]);
        // Calls are numbered from 1, so 0 is refused along with an unknown service name.
        ok = end.within.has_value() && ParseDecimal(words[7], end.withinCall) && end.withinCall >= 1;
    }
    return ok;
}

// Empty parts are kept: "a  b" with two spaces gives three parts, and an empty text gives one
// empty part. The parts are views into the text and must not outlive it.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t next = text.find(separator, start);
        parts.push_back(text.substr(start, next == std::string_view::npos ? next : next - start));
        if (next == std::string_view::npos) return parts;
        start = next + 1;
    }
}

// ---------------------------------------------------------------- clock readings

void AppendClock(std::string& out, const std::vector<std::int64_t>& readings, std::int64_t previous) {
    // Readings equal to the one before are only counted, then written as digits before the next
    // different one. From a previous reading of 100, the readings 100, 100, 116 and 150 become
    // "2pH": two repeats, then steps of 16 and 34.
    int same = 0;
    auto flush = [&] {
        while (same > 0) {
            // One digit covers up to ten repeats, with '0' for ten, as n % 10 is 0 then. 23
            // repeats are written "003".
            const int n = std::min(same, 10);
            out += static_cast<char>('0' + n % 10);
            same -= n;
        }
    };
    for (const std::int64_t reading : readings) {
        // Wraps like the reader's sum; a real clock never comes near.
        const std::int64_t delta =
            static_cast<std::int64_t>(static_cast<std::uint64_t>(reading) - static_cast<std::uint64_t>(previous));
        previous = reading;
        if (delta == 0) {
            ++same;
            continue;
        }
        // Pending repeats come before this step in time, so they must be written first.
        flush();
        // A step of 1 is 'a', 26 is 'z', 27 is 'A' and 52 is 'Z'. Anything else, a step backwards
        // included, goes in brackets: "(53)", "(-4)".
        if (delta >= 1 && delta <= 26) {
            out += static_cast<char>('a' + delta - 1);
        } else if (delta >= 27 && delta <= 52) {
            out += static_cast<char>('A' + delta - 27);
        } else {
            out += '(';
            out += std::to_string(delta);
            out += ')';
        }
    }
    // Repeats at the very end have no later step to flush them.
    flush();
}

// previous must be the value AppendClock was given for the same text, since only differences are
// stored. Readings are appended as they are parsed, so after a failure the vector may hold the
// first of them.
bool ParseClock(std::string_view text, std::int64_t previous, std::vector<std::int64_t>& readings) {
    auto add = [&](std::int64_t delta) {
        std::int64_t next = 0;
        // The sum is tested for overflow before its range, and previous moves on only when both
        // hold.
        if (__builtin_add_overflow(previous, delta, &next) || !InClockRange(next)) return false;
        previous = next;
        readings.push_back(next);
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            const int n = c == '0' ? 10 : c - '0';
            for (int k = 0; k < n; ++k) readings.push_back(previous);
        } else if (c >= 'a' && c <= 'z') {
            if (!add(c - 'a' + 1)) return false;
        } else if (c >= 'A' && c <= 'Z') {
            if (!add(c - 'A' + 27)) return false;
        } else if (c == '(') {
            const std::size_t close = text.find(')', i);
            if (close == std::string_view::npos) return false;
            std::int64_t delta = 0;
            if (!ParseDecimal(text.substr(i + 1, close - i - 1), delta)) return false;
            // The short forms are the only way to write these.
            if (delta >= 0 && delta <= 52) return false;
            if (!add(delta)) return false;
            // Continues at the bracket, which the loop's own increment then steps over.
            i = close;
        } else {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- tokens
//
// <letter>[key]<answer>[@N]; the text metrics <letter><font>:<value>:<text>;
// the shown clock k<ms>. The answer by its type: a bool 0/1 (none for an
// unusual one, which is true), an integer, an escaped text, an event's
// letter with a menu command's item.

namespace {

void AppendInteger(std::string& out, std::int64_t value) {
    // The longest 64-bit integer takes 20 characters with its sign, so to_chars cannot run out of
    // room and its error needs no test.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

void AppendAnswer(std::string& out, const ServiceRule& rule, const Result& result) {
    switch (rule.answer) {
        case Answer::Bool:
            if (rule.kept != Kept::Unusual) out += result.value != 0 ? '1' : '0';
            break;
        case Answer::Text: AppendEscaped(out, result.text); break;
        case Answer::Event:
            out += EventLetter(static_cast<int>(result.value));
            if (result.value == static_cast<int>(ShellEventKind::MenuCommand)) AppendInteger(out, result.item);
            break;
        default: AppendInteger(out, result.value); break;
    }
}

void AppendMetric(std::string& out, const Result& result) {
    AppendInteger(out, result.value);
    char number[64];
    // Without a precision, to_chars writes the shortest form that from_chars reads back as exactly
    // the same double, so a replayed measure equals the recorded one.
    const auto [end, ec] = std::to_chars(number, number + sizeof number, result.real);
    out += ':';
    out.append(number, ec == std::errc() ? end : number);
    out += ':';
    AppendEscaped(out, result.text);
}

template <typename T>
bool ReadInteger(std::string_view text, std::int64_t& value) {
    // Parsed as T before it is widened, so the stored value is one that T can hold. On failure
    // value is left as it was.
    T number = 0;
    if (!ParseDecimal(text, number)) return false;
    value = number;
    return true;
}

bool ReadAnswer(const ServiceRule& rule, std::string_view rest, Result& result) {
    switch (rule.answer) {
        case Answer::Bool:
            if (rule.kept == Kept::Unusual) {
                result.value = 1;
                // The letter alone says true, so any further character makes the token malformed.
                return rest.empty();
            }
            if (rest != "0" && rest != "1") return false;
            result.value = rest == "1";
            return true;
        case Answer::Int: return ReadInteger<int>(rest, result.value);
        case Answer::Int64: return ReadInteger<std::int64_t>(rest, result.value);
        case Answer::Text: return Unescape(rest, result.text);
        case Answer::Event: {
            const std::optional<int> kind = rest.empty() ? std::nullopt : EventKindOf(rest[0]);
            if (!kind) return false;
            result.value = *kind;
            // A menu command carries its item, as in "m12"; for the other kinds the letter must be
            // the whole answer, so "c1" is refused.
            if (rest[0] != 'm') return rest.size() == 1;
            return ReadInteger<int>(rest.substr(1), result.item);
        }
        default: return false;
    }
}

// No text measures this many pixels either way; the game rounds a measure
// to a whole 64-bit number, which a value past 2^63 does not have.
constexpr double MaxTextMetric = 1e9;

bool ReadMetric(std::string_view rest, Result& result) {
    // Only the first two colons separate: "3:41.5:a:b" is font 3, measure 41.5 and text "a:b".
    const std::size_t first = rest.find(':');
    const std::size_t second = first == std::string_view::npos ? first : rest.find(':', first + 1);
    if (second == std::string_view::npos || !ReadInteger<int>(rest.substr(0, first), result.value)) return false;
    const std::string_view number = rest.substr(first + 1, second - first - 1);
    const char* end = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(number.data(), end, result.real);
    // from_chars accepts "nan" and "inf". Comparisons with NaN are false, so the negated test
    // refuses it, which a plain > would let through. ptr must reach the end, or "41.5x" would pass
    // as 41.5.
    if (ec != std::errc() || ptr != end || !(std::fabs(result.real) <= MaxTextMetric)) return false;
    return Unescape(rest.substr(second + 1), result.text);
}

// "@N" at the end of a token; false when malformed.
bool ReadAt(std::string_view& rest, Result& result) {
    const std::size_t at = rest.find('@');
    // Without the suffix result.at keeps the value it came with. AppendToken leaves the suffix out
    // for 0, so the caller's Result should start at 0.
    if (at == std::string_view::npos) return true;
    if (!ParseDecimal(rest.substr(at + 1), result.at) || result.at < 0) return false;
    rest = rest.substr(0, at);
    return true;
}

bool ReadKey(const ServiceRule& rule, std::string_view& rest, Result& result) {
    if (!rule.keyed) return true;
    if (rest.empty() || rest[0] < '0' || rest[0] >= static_cast<char>('0' + KeyCount)) return false;
    result.key = rest[0] - '0';
    // Takes the key off the front, so that ReadAnswer, which must run after this, sees only the
    // answer.
    rest.remove_prefix(1);
    return true;
}

}  // namespace

void AppendToken(std::string& out, const Result& result) {
    out += ' ';
    out += result.code;
    if (result.code == ShownClockLetter) return AppendInteger(out, result.value);
    // The optional is used without a test: the result's code must be the shown clock's letter or
    // one that a service has.
    const ServiceRule& rule = RuleOf(*ServiceOfLetter(result.code));
    if (rule.kept == Kept::PerFontText) return AppendMetric(out, result);
    if (rule.keyed) out += static_cast<char>('0' + result.key);
    AppendAnswer(out, rule, result);
    // For a keyed Bool service of letter x, key 2, answer true and number 7 give " x21@7".
    if (Numbered(rule.kept) && result.at > 0) {
        out += '@';
        AppendInteger(out, result.at);
    }
}

bool ReadToken(std::string_view token, Result& result) {
    if (token.empty()) return false;
    result.code = token[0];
    std::string_view rest = token.substr(1);
    if (result.code == ShownClockLetter) return ParseDecimal(rest, result.value) && InClockRange(result.value);
    const std::optional<Service> service = ServiceOfLetter(result.code);
    if (!service || !KeepsResults(RuleOf(*service).kept)) return false;
    const ServiceRule& rule = RuleOf(*service);
    if (rule.kept == Kept::PerFontText) return ReadMetric(rest, result);
    // The order is the token's shape taken from outside in: for "x21@7" the suffix goes first,
    // then the key 2, and 1 is left for the answer. With the suffix still there, the answer would
    // not parse.
    if (Numbered(rule.kept) && !ReadAt(rest, result)) return false;
    return ReadKey(rule, rest, result) && ReadAnswer(rule, rest, result);
}

void AppendEscaped(std::string& out, std::string_view text) { common::AppendEscaped(out, text, TokenEscapes); }

bool Unescape(std::string_view text, std::string& out) { return common::Unescape(text, out, TokenEscapes).empty(); }

// ---------------------------------------------------------------- the digest

std::size_t DigestChars(std::size_t fields) {
    // The smallest k whose pairs suffice, but at least 2: up to 1 field gives 2 characters, 3
    // fields 3, 6 fields 4 and 7 fields 5.
    std::size_t k = 2;
    while (k * (k - 1) / 2 < fields) ++k;
    return k;
}

bool IsDigestChar(char c) { return DigestAlphabet.find(c) != std::string_view::npos; }

std::string DigestText(const std::vector<std::uint64_t>& hashes) {
    const std::size_t k = DigestChars(hashes.size());
    const auto pairs = Pairs(k);
    std::vector<unsigned> values(k, 0);
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        // Each field puts its lowest six bits into one character of its pair and bits 32 to 37
        // into the other. A character thus mixes several fields, and a single changed field can
        // alter only its own two, or fewer when the six bits happen to agree.
        values[pairs[i].first] ^= static_cast<unsigned>(hashes[i] & 63u);
        values[pairs[i].second] ^= static_cast<unsigned>((hashes[i] >> 32) & 63u);
    }
    std::string text;
    for (const unsigned v : values) text += DigestAlphabet[v];
    return text;
}

std::string DigestOf(DigestFunction digest, std::size_t fields) {
    // The digest function writes through a bare pointer, so it must fill exactly this many hashes.
    std::vector<std::uint64_t> hashes(fields);
    digest(hashes.data());
    return DigestText(hashes);
}

std::vector<std::size_t> DifferingFields(std::string_view recorded, std::string_view computed, std::size_t fields) {
    const std::size_t k = DigestChars(fields);
    // An empty answer stands both for equal digests and for ones whose length does not fit the
    // number of fields.
    if (recorded.size() != k || computed.size() != k || recorded == computed) return {};
    std::vector<bool> differs(k);
    for (std::size_t i = 0; i < k; ++i) differs[i] = recorded[i] != computed[i];
    const auto pairs = Pairs(k);
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < fields; ++i) {
        // A changed field normally alters both its characters, so one with an unaltered character
        // is left out. A field whose six bits agreed by chance is missed here.
        if (differs[pairs[i].first] && differs[pairs[i].second]) candidates.push_back(i);
    }
    // The sets of up to three candidates whose pairs cover exactly the
    // differing characters: the smallest, when it is the only one of its size.
    std::vector<std::size_t> pick, first;
    std::size_t found = 0;
    // The lambda receives itself in order to recurse. Going on from c + 1 tries each set once, in
    // rising order.
    const auto search = [&](const auto& self, std::size_t from, std::size_t size) -> void {
        if (pick.size() == size) {
            std::vector<bool> covered(k);
            for (const std::size_t i : pick) covered[pairs[i].first] = covered[pairs[i].second] = true;
            // Every cover is counted but only the first is stored, as the count decides below
            // whether it may be used.
            if (covered == differs && found++ == 0) first = pick;
            return;
        }
        for (std::size_t c = from; c < candidates.size(); ++c) {
            pick.push_back(candidates[c]);
            self(self, c + 1, size);
            pick.pop_back();
        }
    };
    // Stops after the first size with a cover. With 4 characters and 6 fields, a difference in
    // characters 0 and 1 alone gives field 0. When all four differ, no single field covers them
    // but three pairs of fields do.
    for (std::size_t size = 1; size <= 3 && found == 0; ++size) search(search, 0, size);
    if (found == 1) return first;
    // With no cover, or several of the smallest size, nothing singles out a set, so all candidates
    // are returned: in the case of four differing characters, all six fields.
    return candidates;
}

}  // namespace recording
