// Reading a whole recording and checking every line of it, in steps: the
// lines, the header, each frame line (its head, then its results), and the
// end line.
#include "platform/recording/codec.h"
#include "platform/recording/format.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace recording {

namespace {

constexpr std::size_t HeaderLines = 5;
constexpr std::size_t MaxDigestFields = 1000;

std::vector<std::string_view> Split(std::string_view line, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t next = line.find(separator, start);
        if (next == std::string_view::npos) {
            parts.push_back(line.substr(start));
            return parts;
        }
        parts.push_back(line.substr(start, next - start));
        start = next + 1;
    }
}

// A non-empty word of the allowed characters.
template <typename Allowed>
bool Word(std::string_view word, Allowed allowed) {
    return !word.empty() && std::all_of(word.begin(), word.end(), allowed);
}

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// ---------------------------------------------------------------- the header's lines

bool ReadGame(std::string_view value, Header& header) {
    if (!Word(value, [](char c) { return Digit(c) || c == '.'; })) return false;
    header.game = value;
    return true;
}

bool ReadDate(std::string_view value, Header& header) {
    static constexpr std::string_view Shape = "dddd-dd-ddTdd:dd:ddZ";  // 2026-12-16T10:20:30Z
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

bool ReadDigestNames(std::string_view value, Header& header) {
    if (value.empty()) return true;
    for (std::string_view name : Split(value, ' ')) {
        if (!Word(name, [](char c) { return Letter(c) || Digit(c) || c == '.'; }) ||
            header.digestFields.size() >= MaxDigestFields) {
            return false;
        }
        header.digestFields.emplace_back(name);
    }
    return true;
}

struct HeaderLine {
    std::string_view key;
    bool (*read)(std::string_view value, Header& header);
    const char* damage;
    bool mayBeEmpty;
};

constexpr std::array<HeaderLine, 4> HeaderLineKinds = {{
    {"game", ReadGame, "damaged: the game version", false},
    {"date", ReadDate, "damaged: the date", false},
    {"difficulty", ReadDifficulty, "damaged: the difficulty", false},
    {"digest", ReadDigestNames, "damaged: the digest's field names", true},
}};

// ---------------------------------------------------------------- tokens

std::string Shown(std::string_view token) {
    return std::string(token.substr(0, 40)) + (token.size() > 40 ? "..." : "");
}

// "@N" at the end of a token; false when malformed.
bool ReadAt(std::string_view& rest, Result& result) {
    const std::size_t at = rest.find('@');
    if (at == std::string_view::npos) return true;
    if (!ParseDecimal(rest.substr(at + 1), result.at) || result.at < 0) return false;
    rest = rest.substr(0, at);
    return true;
}

// The key's digit of a keyed service.
bool ReadKey(const ServiceRule& rule, std::string_view& rest, Result& result) {
    if (!rule.keyed) return true;
    if (rest.empty() || rest[0] < '0' || rest[0] >= static_cast<char>('0' + KeyCount)) return false;
    result.key = rest[0] - '0';
    rest.remove_prefix(1);
    return true;
}

bool ReadBool(std::string_view text, std::int64_t& value) {
    if (text != "0" && text != "1") return false;
    value = text == "1";
    return true;
}

template <typename T>
bool ReadInteger(std::string_view text, std::int64_t& value) {
    T number = 0;
    if (!ParseDecimal(text, number)) return false;
    value = number;
    return true;
}

bool ReadEveryCall(const ServiceRule& rule, std::string_view rest, Result& result) {
    switch (rule.answer) {
        case Answer::Bool: return ReadBool(rest, result.value);
        case Answer::Int: return ReadInteger<int>(rest, result.value);
        case Answer::Int64: return ReadInteger<std::int64_t>(rest, result.value);
        case Answer::Text: return Unescape(rest, result.text);
        default: return false;
    }
}

// An unusual bool is true: the letter (and key) alone. An event is its
// kind's letter, with the item of a menu command.
bool ReadUnusual(const ServiceRule& rule, std::string_view rest, Result& result) {
    if (rule.answer == Answer::Bool) {
        result.value = 1;
        return rest.empty();
    }
    if (rule.answer != Answer::Event || rest.empty()) return false;
    const std::optional<int> kind = EventKindOf(rest[0]);
    if (!kind) return false;
    result.value = *kind;
    if (rest[0] != 'm') return rest.size() == 1;
    return ReadInteger<int>(rest.substr(1), result.item);
}

// <font>:<value>:<text>
bool ReadMetric(std::string_view rest, Result& result) {
    const std::vector<std::string_view> parts = Split(rest, ':');
    if (parts.size() < 3 || !ReadInteger<int>(parts[0], result.value)) return false;
    const std::string_view number = parts[1];
    const char* end = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(number.data(), end, result.real);
    if (ec != std::errc() || ptr != end || !std::isfinite(result.real)) return false;
    return Unescape(rest.substr(parts[0].size() + parts[1].size() + 2), result.text);
}

// One token, by its letter's rule.
bool ReadToken(std::string_view token, Result& result) {
    if (token.empty()) return false;
    result.code = token[0];
    std::string_view rest = token.substr(1);
    if (result.code == ShownClockLetter) return ParseDecimal(rest, result.value);
    const std::optional<Service> service = ServiceOfLetter(result.code);
    if (!service) return false;
    const ServiceRule& rule = RuleOf(*service);
    switch (rule.kept) {
        case Kept::EveryCall:
        case Kept::HomePath: return ReadEveryCall(rule, rest, result);
        case Kept::ChangesFromTrue:
        case Kept::ChangesFromFalse: return ReadAt(rest, result) && ReadKey(rule, rest, result) && ReadBool(rest, result.value);
        case Kept::Unusual: return ReadAt(rest, result) && ReadKey(rule, rest, result) && ReadUnusual(rule, rest, result);
        case Kept::PerFontText: return ReadMetric(rest, result);
        default: return false;
    }
}

// Written with "@N": the calls of a (letter, key) come in order.
bool Numbered(char letter) {
    const std::optional<Service> service = ServiceOfLetter(letter);
    if (!service) return false;
    const Kept kept = RuleOf(*service).kept;
    return kept == Kept::ChangesFromTrue || kept == Kept::ChangesFromFalse || kept == Kept::Unusual;
}

// ---------------------------------------------------------------- the reader

class Reader {
public:
    Reader(std::string_view bytes, const Expectations& expected, Recording& recording)
        : bytes_(bytes), expected_(expected), rec_(recording) {}

    bool Read(std::string& error) {
        if (bytes_.empty()) return Fail(error, "the file is empty: not a ZORVANDER recording");
        if (!SplitLines()) {
            // The first line alone tells a foreign file from a cut-off one.
            if (lines_.empty() || !lines_[0].starts_with(Magic)) return Fail(error, "not a ZORVANDER recording");
            return Fail(error, "truncated: the last line is incomplete");
        }
        return ReadFormatLine(error) && ReadHeaderLines(error) && CheckExpected(error) && ReadBody(error);
    }

private:
    static bool Fail(std::string& error, const std::string& what) {
        error = what;
        return false;
    }
    static bool FailAt(std::string& error, std::size_t line, const std::string& what) {
        return Fail(error, "line " + std::to_string(line) + ": " + what);
    }

    // Every line ends with LF; false when the last one does not.
    bool SplitLines() {
        std::size_t start = 0;
        while (start < bytes_.size()) {
            const std::size_t end = bytes_.find('\n', start);
            if (end == std::string_view::npos) {
                lines_.push_back(bytes_.substr(start));
                return false;
            }
            lines_.push_back(bytes_.substr(start, end - start));
            start = end + 1;
        }
        return true;
    }

    bool ReadFormatLine(std::string& error) {
        const std::string_view first = lines_[0];
        if (!first.starts_with(Magic) || first.size() < Magic.size() + 2 || first[Magic.size()] != ' ') {
            return Fail(error, "not a ZORVANDER recording");
        }
        int format = 0;
        if (!ParseDecimal(first.substr(Magic.size() + 1), format) || format < 1) {
            return FailAt(error, 1, "damaged: the format version is not a number");
        }
        if (format > FormatVersion) {
            return Fail(error, "a recording of a newer format (" + std::to_string(format) + "); this game reads format " +
                                   std::to_string(FormatVersion));
        }
        rec_.header.format = format;
        return true;
    }

    // Lines 2 to 5: "<key> <value>", in the order of HeaderLineKinds.
    bool ReadHeaderLines(std::string& error) {
        for (std::size_t i = 0; i < HeaderLineKinds.size(); ++i) {
            const HeaderLine& kind = HeaderLineKinds[i];
            const std::size_t number = i + 2;
            if (lines_.size() < number) {
                return Fail(error, "truncated: the header ends after line " + std::to_string(lines_.size()));
            }
            const std::string_view line = lines_[number - 1];
            const std::string_view key = kind.key;
            if (!line.starts_with(key) || (line.size() > key.size() && line[key.size()] != ' ') ||
                (line.size() == key.size() && !kind.mayBeEmpty)) {
                return FailAt(error, number, "damaged: expected the header's \"" + std::string(key) + "\" line");
            }
            const std::string_view value = line.size() > key.size() ? line.substr(key.size() + 1) : std::string_view();
            if (!kind.read(value, rec_.header)) return FailAt(error, number, kind.damage);
        }
        return true;
    }

    bool CheckExpected(std::string& error) {
        if (!expected_.game.empty() && rec_.header.game != expected_.game) {
            return Fail(error, "recorded by ZORVANDER " + rec_.header.game + "; this is ZORVANDER " + expected_.game);
        }
        const auto& fields = rec_.header.digestFields;
        if (!expected_.digestFields.empty() && !fields.empty() && fields != expected_.digestFields) {
            return Fail(error, "recorded with other state fields than this game's");
        }
        digestChars_ = fields.empty() ? 0 : DigestChars(fields.size());
        return true;
    }

    bool ReadBody(std::string& error) {
        for (std::size_t i = HeaderLines; i < lines_.size(); ++i) {
            const std::size_t number = i + 1;
            const std::string_view line = lines_[i];
            if (rec_.end) return FailAt(error, number, "damaged: a line after the end line");
            if (line.starts_with(".end ")) {
                if (!ReadEnd(line, number, error)) return false;
                continue;
            }
            if (sawTail_) return FailAt(error, number, "damaged: the line after the tail is not the end line");
            Frame frame;
            frame.line = number;
            if (!ReadFrame(line, frame, error)) return false;
            if (line.starts_with("~")) {
                sawTail_ = true;
                rec_.tail = std::move(frame);
            } else {
                rec_.frames.push_back(std::move(frame));
            }
        }
        if (sawTail_ && !rec_.end) return Fail(error, "truncated: the tail has no end line");
        return true;
    }

    // .end exit <status> <frames> <clock> [in <service> <call>]
    // .end cut <reason> <frames> <clock>
    bool ReadEnd(std::string_view line, std::size_t number, std::string& error) {
        const std::vector<std::string_view> words = Split(line, ' ');
        End end;
        bool ok = words.size() == 5 || (words.size() == 8 && words[1] == "exit" && words[5] == "in");
        if (ok && words[1] == "exit") {
            ok = ParseDecimal(words[2], end.status);
        } else if (ok && words[1] == "cut") {
            end.exited = false;
            end.reason = words[2];
            ok = words.size() == 5 && Word(end.reason, [](char c) { return c >= 'a' && c <= 'z'; });
        } else {
            ok = false;
        }
        ok = ok && ParseDecimal(words[3], end.presents) && ParseDecimal(words[4], end.clock);
        if (ok && words.size() == 8) {
            end.within = ServiceNamed(words[6]);
            ok = end.within.has_value() && ParseDecimal(words[7], end.withinCall) && end.withinCall >= 1;
        }
        if (!ok) return FailAt(error, number, "damaged: the end line");
        if (end.presents != static_cast<std::int64_t>(rec_.frames.size())) {
            return FailAt(error, number,
                          "damaged: the end line counts " + std::to_string(end.presents) + " frames, the file holds " +
                              std::to_string(rec_.frames.size()));
        }
        rec_.end = std::move(end);
        return true;
    }

    bool ReadFrame(std::string_view line, Frame& frame, std::string& error) {
        const std::vector<std::string_view> tokens = Split(line, ' ');
        if (!ReadHead(tokens[0], frame, error)) return false;
        return ReadResults(tokens, frame, error);
    }

    // The digest (or "-", or "~" for the tail), then the clock readings.
    bool ReadHead(std::string_view head, Frame& frame, std::string& error) {
        if (head.starts_with("~")) {
            head.remove_prefix(1);
        } else if (head == "-") {
            if (digestChars_ != 0) return FailAt(error, frame.line, "damaged: a frame without its digest");
            head = {};
        } else {
            if (head.empty()) return FailAt(error, frame.line, "damaged: an empty frame line");
            if (head.size() < digestChars_ ||
                !std::all_of(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(digestChars_), IsDigestChar)) {
                return FailAt(error, frame.line, "damaged: the frame's digest");
            }
            frame.digest = head.substr(0, digestChars_);
            head.remove_prefix(digestChars_);
            if (digestChars_ == 0 && head.empty()) return FailAt(error, frame.line, "damaged: an empty frame line");
        }
        if (!ParseClock(head, clock_, frame.clock)) return FailAt(error, frame.line, "damaged: the clock readings");
        if (!frame.clock.empty()) clock_ = frame.clock.back();
        return true;
    }

    bool ReadResults(const std::vector<std::string_view>& tokens, Frame& frame, std::string& error) {
        // The last call number of each numbered (letter, key) in this line.
        std::map<std::pair<char, int>, std::int64_t> lastAt;
        int shown = 0;
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            const auto damaged = [&](const char* what) {
                return FailAt(error, frame.line, "damaged: the record \"" + Shown(tokens[i]) + "\"" + what);
            };
            Result result;
            if (!ReadToken(tokens[i], result)) return damaged("");
            if (Numbered(result.code)) {
                const auto key = std::make_pair(result.code, result.key);
                const auto found = lastAt.find(key);
                if (found != lastAt.end() && result.at <= found->second) return damaged(" is out of order");
                lastAt[key] = result.at;
            }
            if (result.code == ShownClockLetter && (shown++ > 0 || rec_.frames.empty())) {
                return damaged(" is out of place");
            }
            if (!ChangesAnswer(result)) return damaged(" does not change the answer");
            frame.results.push_back(std::move(result));
        }
        return true;
    }

    // A change-only token must give another answer than the one before.
    bool ChangesAnswer(const Result& result) {
        const std::optional<Service> service = ServiceOfLetter(result.code);
        if (!service) return true;
        const Kept kept = RuleOf(*service).kept;
        if (kept != Kept::ChangesFromTrue && kept != Kept::ChangesFromFalse) return true;
        bool& answer = answers_.Of(*service, static_cast<std::size_t>(result.key));
        if (answer == (result.value != 0)) return false;
        answer = result.value != 0;
        return true;
    }

    std::string_view bytes_;
    const Expectations& expected_;
    Recording& rec_;
    std::vector<std::string_view> lines_;
    std::size_t digestChars_ = 0;
    std::int64_t clock_ = 0;
    bool sawTail_ = false;
    Answers answers_;
};

}  // namespace

bool ReadRecording(std::string_view bytes, const Expectations& expected, Recording& recording, std::string& error) {
    recording = Recording{};
    return Reader(bytes, expected, recording).Read(error);
}

}  // namespace recording
