// The rules of the format drawn from the list of services, and its
// writing: clock readings, answers, texts and the digest. The reading is
// in reader.cpp.
#include "platform/recording/format.h"

#include "platform/recording/codec.h"

#include <algorithm>
#include <utility>

namespace recording {

namespace {

constexpr std::string_view EventLetters("\0mcfno", 6);  // by ShellEventKind, NoEvent never written

constexpr std::string_view DigestAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The service of each letter, -1 for none.
constexpr std::array<signed char, 128> ServiceByLetter = [] {
    std::array<signed char, 128> table{};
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
        const bool keeps = Rules[i].kept == Kept::EveryCall || Rules[i].kept == Kept::HomePath ||
                           Rules[i].kept == Kept::ChangesFromTrue ||
                           Rules[i].kept == Kept::ChangesFromFalse || Rules[i].kept == Kept::Unusual ||
                           Rules[i].kept == Kept::PerFontText;
        if (keeps != (letter != 0) || letter == ShownClockLetter || letter < 0) return false;
        if (letter != 0 && ServiceByLetter[static_cast<std::size_t>(letter)] != static_cast<signed char>(i)) return false;
    }
    return true;
}
static_assert(LettersAreSound(), "service_list.h: a letter missing, shared or misplaced");

bool PlainInToken(unsigned char byte, bool) { return byte > ' ' && byte < 0x7F && byte != '%'; }

constexpr EscapeStyle TokenEscapes{'%', "", "", PlainInToken, true};

// The pairs of digest characters, in order, for k characters.
std::vector<std::pair<std::size_t, std::size_t>> Pairs(std::size_t k) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t a = 0; a < k; ++a) {
        for (std::size_t b = a + 1; b < k; ++b) pairs.emplace_back(a, b);
    }
    return pairs;
}

}  // namespace

// ---------------------------------------------------------------- the rules

const char* ServiceName(Service service) { return RuleOf(service).name; }

std::optional<Service> ServiceNamed(std::string_view name) {
    for (std::size_t i = 0; i < ServiceCount; ++i) {
        if (name == Rules[i].name) return static_cast<Service>(i);
    }
    return std::nullopt;
}

std::optional<Service> ServiceOfLetter(char letter) {
    const auto index = static_cast<unsigned char>(letter);
    if (index >= ServiceByLetter.size() || ServiceByLetter[index] < 0) return std::nullopt;
    return static_cast<Service>(ServiceByLetter[index]);
}

char EventLetter(int kind) {
    return kind > 0 && static_cast<std::size_t>(kind) < EventLetters.size() ? EventLetters[static_cast<std::size_t>(kind)]
                                                                            : 'o';
}

std::optional<int> EventKindOf(char letter) {
    for (std::size_t i = 1; i < EventLetters.size(); ++i) {
        if (EventLetters[i] == letter) return static_cast<int>(i);
    }
    return std::nullopt;
}

Answers::Answers() {
    for (std::size_t i = 0; i < ServiceCount; ++i) {
        if (Rules[i].kept != Kept::ChangesFromTrue) continue;
        std::fill_n(answers_.begin() + static_cast<std::ptrdiff_t>(i * KeyCount), KeyCount, true);
    }
}

std::optional<std::size_t> KeyIndex(Key key) {
    const auto index = static_cast<std::size_t>(key);
    if (index >= KeyCount) return std::nullopt;
    return index;
}

// ---------------------------------------------------------------- writing

std::string HeaderText(const Header& header) {
    std::string text = std::string(Magic) + " " + std::to_string(header.format) + "\n";
    text += "game " + header.game + "\n";
    text += "date " + header.date + "\n";
    text += "difficulty " + header.difficulty + "\n";
    text += "digest";
    for (const std::string& field : header.digestFields) text += " " + field;
    text += "\n";
    return text;
}

void AppendClock(std::string& out, const std::vector<std::int64_t>& readings, std::int64_t previous) {
    int same = 0;
    auto flush = [&] {
        while (same > 0) {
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
        flush();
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
    flush();
}

bool ParseClock(std::string_view text, std::int64_t previous, std::vector<std::int64_t>& readings) {
    auto add = [&](std::int64_t delta) {
        std::int64_t next = 0;
        if (__builtin_add_overflow(previous, delta, &next)) return false;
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
            i = close;
        } else {
            return false;
        }
    }
    return true;
}

void AppendAnswer(std::string& out, bool answer) { out += answer ? '1' : '0'; }

void AppendAnswer(std::string& out, std::int64_t answer) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, answer);
    out.append(digits, end);
}

void AppendAnswer(std::string& out, const std::string& answer) { AppendEscaped(out, answer); }

void AppendAnswer(std::string& out, const ShellEvent& answer) {
    out += EventLetter(static_cast<int>(answer.kind));
    if (answer.kind == ShellEventKind::MenuCommand) AppendAnswer(out, answer.item);
}

void AppendEscaped(std::string& out, std::string_view text) { recording::AppendEscaped(out, text, TokenEscapes); }

bool Unescape(std::string_view text, std::string& out) { return recording::Unescape(text, out, TokenEscapes).empty(); }

// ---------------------------------------------------------------- the digest

std::size_t DigestChars(std::size_t fields) {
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
        values[pairs[i].first] ^= static_cast<unsigned>(hashes[i] & 63u);
        values[pairs[i].second] ^= static_cast<unsigned>((hashes[i] >> 32) & 63u);
    }
    std::string text;
    for (const unsigned v : values) text += DigestAlphabet[v];
    return text;
}

std::vector<std::size_t> DifferingFields(std::string_view recorded, std::string_view computed, std::size_t fields) {
    const std::size_t k = DigestChars(fields);
    if (recorded.size() != k || computed.size() != k) return {};
    std::vector<bool> differs(k);
    std::size_t count = 0;
    for (std::size_t i = 0; i < k; ++i) {
        differs[i] = recorded[i] != computed[i];
        count += differs[i];
    }
    if (count == 0) return {};
    const auto pairs = Pairs(k);
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < fields; ++i) {
        if (differs[pairs[i].first] && differs[pairs[i].second]) candidates.push_back(i);
    }
    // The smallest sets of candidates (up to three fields) that cover the
    // differing characters exactly.
    auto covers = [&](const std::vector<std::size_t>& set) {
        std::vector<bool> covered(k);
        for (std::size_t i : set) covered[pairs[i].first] = covered[pairs[i].second] = true;
        return covered == differs;
    };
    const std::size_t n = candidates.size();
    for (std::size_t size = 1; size <= 3 && size <= n; ++size) {
        std::vector<std::vector<std::size_t>> found;
        std::vector<std::size_t> pick(size);
        // Every subset of `size` candidates, in order.
        std::vector<std::size_t> index(size);
        for (std::size_t i = 0; i < size; ++i) index[i] = i;
        for (;;) {
            for (std::size_t i = 0; i < size; ++i) pick[i] = candidates[index[i]];
            if (covers(pick)) found.push_back(pick);
            std::size_t i = size;
            while (i > 0 && index[i - 1] == n - size + i - 1) --i;
            if (i == 0) break;
            ++index[i - 1];
            for (std::size_t j = i; j < size; ++j) index[j] = index[j - 1] + 1;
        }
        if (found.size() == 1) return found[0];
        if (!found.empty()) break;
    }
    return candidates;
}

}  // namespace recording
