#include "platform/recording/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace recording {

namespace {

constexpr std::array<const char*, ServiceCount> ServiceNames = {
#define ZV_SERVICE(field, Function, where) #Function,
#include "platform/service_list.h"
};

constexpr std::string_view EventLetters("\0mcfno", 6);  // by ShellEventKind, NoEvent never written

constexpr std::string_view DigestAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::string_view BoolCodes = "AWDGMORVZFY";
constexpr std::string_view ChangeCodes = "bls";
constexpr std::string_view TextCodes = "HLT";

constexpr int KeyCount = 8;
constexpr int MaxDigestFields = 1000;

bool IsDigestChar(char c) { return DigestAlphabet.find(c) != std::string_view::npos; }

template <typename T>
bool ParseInteger(std::string_view text, T& value) {
    if (text.empty()) return false;
    if (text.size() > 1 && (text[0] == '0' || (text[0] == '-' && text[1] == '0'))) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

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

// The pairs of digest characters, in order, for k characters.
std::vector<std::pair<std::size_t, std::size_t>> Pairs(std::size_t k) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t a = 0; a < k; ++a) {
        for (std::size_t b = a + 1; b < k; ++b) pairs.emplace_back(a, b);
    }
    return pairs;
}

// ---------------------------------------------------------------- reading

class Reader {
public:
    Reader(std::string_view bytes, const Expectations& expected, Recording& recording)
        : bytes_(bytes), expected_(expected), rec_(recording) {}

    bool Read(std::string& error) {
        if (bytes_.empty()) return Fail(error, "the file is empty: not a ZORVANDER recording");
        if (!SplitLines()) {
            // The first line alone tells a foreign file from a cut-off one.
            if (lines_.empty() || !lines_[0].starts_with(Magic)) {
                return Fail(error, "not a ZORVANDER recording");
            }
            return Fail(error, "truncated: the last line is incomplete");
        }
        return ReadHeader(error) && ReadBody(error);
    }

private:
    bool Fail(std::string& error, const std::string& what) {
        error = what;
        return false;
    }
    bool FailAt(std::string& error, std::size_t line, const std::string& what) {
        error = "line " + std::to_string(line) + ": " + what;
        return false;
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

    bool ReadHeader(std::string& error) {
        const std::string_view first = lines_[0];
        if (!first.starts_with(Magic) || first.size() < Magic.size() + 2 || first[Magic.size()] != ' ') {
            return Fail(error, "not a ZORVANDER recording");
        }
        int format = 0;
        if (!ParseInteger(first.substr(Magic.size() + 1), format) || format < 1) {
            return FailAt(error, 1, "damaged: the format version is not a number");
        }
        if (format > FormatVersion) {
            return Fail(error, "a recording of a newer format (" + std::to_string(format) + "); this game reads format " +
                                   std::to_string(FormatVersion));
        }
        rec_.header.format = format;
        static constexpr std::array<std::string_view, 4> Keys = {"game", "date", "difficulty", "digest"};
        for (std::size_t i = 0; i < Keys.size(); ++i) {
            const std::size_t number = i + 2;
            if (lines_.size() < number) {
                return Fail(error, "truncated: the header ends after line " + std::to_string(lines_.size()));
            }
            const std::string_view line = lines_[number - 1];
            const std::string_view key = Keys[i];
            if (!line.starts_with(key) || (line.size() > key.size() && line[key.size()] != ' ') ||
                (line.size() == key.size() && key != "digest")) {
                return FailAt(error, number, "damaged: expected the header's \"" + std::string(key) + "\" line");
            }
            const std::string_view value = line.size() > key.size() ? line.substr(key.size() + 1) : std::string_view();
            if (!HeaderValue(key, value, error, number)) return false;
        }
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

    bool HeaderValue(std::string_view key, std::string_view value, std::string& error, std::size_t line) {
        auto word = [](std::string_view w, auto allowed) {
            return !w.empty() && std::all_of(w.begin(), w.end(), allowed);
        };
        if (key == "game") {
            if (!word(value, [](char c) { return (c >= '0' && c <= '9') || c == '.'; })) {
                return FailAt(error, line, "damaged: the game version");
            }
            rec_.header.game = value;
        } else if (key == "date") {
            // 2026-12-16T10:20:30Z
            static constexpr std::string_view Shape = "dddd-dd-ddTdd:dd:ddZ";
            bool ok = value.size() == Shape.size();
            for (std::size_t i = 0; ok && i < Shape.size(); ++i) {
                ok = Shape[i] == 'd' ? (value[i] >= '0' && value[i] <= '9') : value[i] == Shape[i];
            }
            if (!ok) return FailAt(error, line, "damaged: the date");
            rec_.header.date = value;
        } else if (key == "difficulty") {
            if (!word(value, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); })) {
                return FailAt(error, line, "damaged: the difficulty");
            }
            rec_.header.difficulty = value;
        } else {
            if (value.empty()) return true;
            for (std::string_view name : Split(value, ' ')) {
                if (!word(name, [](char c) {
                        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
                    }) ||
                    rec_.header.digestFields.size() >= MaxDigestFields) {
                    return FailAt(error, line, "damaged: the digest's field names");
                }
                rec_.header.digestFields.emplace_back(name);
            }
        }
        return true;
    }

    bool ReadBody(std::string& error) {
        constexpr std::size_t HeaderLines = 5;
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

    bool ReadEnd(std::string_view line, std::size_t number, std::string& error) {
        const std::vector<std::string_view> words = Split(line, ' ');
        End end;
        bool ok = words.size() == 5 || (words.size() == 8 && words[1] == "exit" && words[5] == "in");
        if (ok && words[1] == "exit") {
            ok = ParseInteger(words[2], end.status);
        } else if (ok && words[1] == "cut") {
            end.exited = false;
            end.reason = words[2];
            ok = words.size() == 5 && !end.reason.empty() &&
                 std::all_of(end.reason.begin(), end.reason.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        } else {
            ok = false;
        }
        ok = ok && ParseInteger(words[3], end.presents) && ParseInteger(words[4], end.clock);
        if (ok && words.size() == 8) {
            end.within = ServiceNamed(words[6]);
            ok = end.within.has_value() && ParseInteger(words[7], end.withinCall) && end.withinCall >= 1;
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
        std::string_view first = tokens[0];
        const bool tail = first.starts_with("~");
        if (tail) {
            first.remove_prefix(1);
        } else if (first == "-") {
            if (digestChars_ != 0) return FailAt(error, frame.line, "damaged: a frame without its digest");
            first = {};
        } else {
            if (first.empty()) return FailAt(error, frame.line, "damaged: an empty frame line");
            if (first.size() < digestChars_ ||
                !std::all_of(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(digestChars_), IsDigestChar)) {
                return FailAt(error, frame.line, "damaged: the frame's digest");
            }
            frame.digest = first.substr(0, digestChars_);
            first.remove_prefix(digestChars_);
            if (digestChars_ == 0 && first.empty()) return FailAt(error, frame.line, "damaged: an empty frame line");
        }
        if (!ParseClock(first, clock_, frame.clock)) {
            return FailAt(error, frame.line, "damaged: the clock readings");
        }
        if (!frame.clock.empty()) clock_ = frame.clock.back();
        // The last call number of each change-only (code, key) in this line.
        std::map<std::pair<char, int>, std::int64_t> lastAt;
        int shown = 0;
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            Result result;
            if (!ReadToken(tokens[i], result)) {
                return FailAt(error, frame.line, "damaged: the record \"" + Shown(tokens[i]) + "\"");
            }
            if (result.code == code::IsKeyHeld || result.code == code::WasKeyReleased ||
                result.code == code::NextWindowEvent || ChangeCodes.find(result.code) != std::string_view::npos) {
                const auto key = std::make_pair(result.code, result.key);
                const auto found = lastAt.find(key);
                if (found != lastAt.end() && result.at <= found->second) {
                    return FailAt(error, frame.line, "damaged: the record \"" + Shown(tokens[i]) + "\" is out of order");
                }
                lastAt[key] = result.at;
            }
            if (result.code == code::ShownClock && (shown++ > 0 || rec_.frames.empty())) {
                return FailAt(error, frame.line, "damaged: the record \"" + Shown(tokens[i]) + "\" is out of place");
            }
            if (!ChangesAnswer(result)) {
                return FailAt(error, frame.line,
                              "damaged: the record \"" + Shown(tokens[i]) + "\" does not change the answer");
            }
            frame.results.push_back(std::move(result));
        }
        return true;
    }

    // A change-only token must give another answer than the one before.
    bool ChangesAnswer(const Result& result) {
        int slot = -1;
        if (result.code == code::IsKeyHeld) slot = result.key;
        for (std::size_t i = 0; i < ChangeCodes.size(); ++i) {
            if (result.code == ChangeCodes[i]) slot = KeyCount + static_cast<int>(i);
        }
        if (slot < 0) return true;
        bool& answer = answers_[static_cast<std::size_t>(slot)];
        if (answer == (result.value != 0)) return false;
        answer = result.value != 0;
        return true;
    }

    static std::string Shown(std::string_view token) {
        return std::string(token.substr(0, 40)) + (token.size() > 40 ? "..." : "");
    }

    // "@N" at the end of a token; false when malformed.
    static bool ReadAt(std::string_view& rest, Result& result) {
        const std::size_t at = rest.find('@');
        if (at == std::string_view::npos) return true;
        if (!ParseInteger(rest.substr(at + 1), result.at) || result.at < 0) return false;
        rest = rest.substr(0, at);
        return true;
    }

    static bool ReadBool(std::string_view text, std::int64_t& value) {
        if (text != "0" && text != "1") return false;
        value = text == "1";
        return true;
    }

    static bool ReadToken(std::string_view token, Result& result) {
        if (token.empty()) return false;
        result.code = token[0];
        std::string_view rest = token.substr(1);
        const char c = result.code;
        if (BoolCodes.find(c) != std::string_view::npos) return ReadBool(rest, result.value);
        if (TextCodes.find(c) != std::string_view::npos) return Unescape(rest, result.text);
        if (c == code::QueryFileLength || c == code::ShownClock) return ParseInteger(rest, result.value);
        if (c == code::ShowAlert) {
            int button = 0;
            if (!ParseInteger(rest, button)) return false;
            result.value = button;
            return true;
        }
        if (ChangeCodes.find(c) != std::string_view::npos) return ReadAt(rest, result) && ReadBool(rest, result.value);
        if (c == code::IsKeyHeld || c == code::WasKeyReleased) {
            if (!ReadAt(rest, result) || rest.empty() || rest[0] < '0' || rest[0] >= '0' + KeyCount) return false;
            result.key = rest[0] - '0';
            if (c == code::WasKeyReleased) {
                result.value = 1;
                return rest.size() == 1;
            }
            return ReadBool(rest.substr(1), result.value);
        }
        if (c == code::NextWindowEvent) {
            if (!ReadAt(rest, result) || rest.empty()) return false;
            const std::optional<int> kind = EventKindOf(rest[0]);
            if (!kind) return false;
            result.value = *kind;
            if (rest[0] != 'm') return rest.size() == 1;
            int item = 0;
            if (!ParseInteger(rest.substr(1), item)) return false;
            result.item = item;
            return true;
        }
        if (c == code::MeasureTextWidth || c == code::MeasureTextHeight) {
            const std::size_t colon = rest.find(':');
            if (colon == std::string_view::npos) return false;
            const std::size_t second = rest.find(':', colon + 1);
            if (second == std::string_view::npos) return false;
            int font = 0;
            if (!ParseInteger(rest.substr(0, colon), font)) return false;
            result.value = font;
            const std::string_view number = rest.substr(colon + 1, second - colon - 1);
            const char* end = number.data() + number.size();
            auto [ptr, ec] = std::from_chars(number.data(), end, result.real);
            if (ec != std::errc() || ptr != end || !std::isfinite(result.real)) return false;
            return Unescape(rest.substr(second + 1), result.text);
        }
        return false;
    }

    std::string_view bytes_;
    const Expectations& expected_;
    Recording& rec_;
    std::vector<std::string_view> lines_;
    std::size_t digestChars_ = 0;
    std::int64_t clock_ = 0;
    bool sawTail_ = false;
    // The answers of the change-only codes so far: every key false, then
    // BeginDrawing, LoadSoundFromImage and SlotHasSound true.
    std::array<bool, KeyCount + 3> answers_ = {false, false, false, false, false, false, false, false,
                                               true,  true,  true};
};

}  // namespace

const char* ServiceName(Service service) { return ServiceNames[static_cast<std::size_t>(service)]; }

std::optional<Service> ServiceNamed(std::string_view name) {
    for (std::size_t i = 0; i < ServiceNames.size(); ++i) {
        if (name == ServiceNames[i]) return static_cast<Service>(i);
    }
    return std::nullopt;
}

std::optional<Service> ServiceOfCode(char c) {
    static constexpr std::pair<char, Service> Codes[] = {
        {code::SetUpApplication, Service::SetUpApplication},
        {code::OpenGameWindow, Service::OpenGameWindow},
        {code::PrepareDrawingSystem, Service::PrepareDrawingSystem},
        {code::OpenGameScreen, Service::OpenGameScreen},
        {code::BuildMenuBar, Service::BuildMenuBar},
        {code::StartSoundOutput, Service::StartSoundOutput},
        {code::OpenForReading, Service::OpenForReading},
        {code::OpenForWriting, Service::OpenForWriting},
        {code::AtEndOfFile, Service::AtEndOfFile},
        {code::CreateFolders, Service::CreateFolders},
        {code::AskYesNo, Service::AskYesNo},
        {code::QueryFileLength, Service::QueryFileLength},
        {code::ShowAlert, Service::ShowAlert},
        {code::HomeFolder, Service::HomeFolder},
        {code::ReadTextLine, Service::ReadTextLine},
        {code::AskForText, Service::AskForText},
        {code::BeginDrawing, Service::BeginDrawing},
        {code::LoadSoundFromImage, Service::LoadSoundFromImage},
        {code::SlotHasSound, Service::SlotHasSound},
        {code::IsKeyHeld, Service::IsKeyHeld},
        {code::WasKeyReleased, Service::WasKeyReleased},
        {code::NextWindowEvent, Service::NextWindowEvent},
        {code::MeasureTextWidth, Service::MeasureTextWidth},
        {code::MeasureTextHeight, Service::MeasureTextHeight},
    };
    for (const auto& [letter, service] : Codes) {
        if (letter == c) return service;
    }
    return std::nullopt;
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

bool ReadRecording(std::string_view bytes, const Expectations& expected, Recording& recording, std::string& error) {
    recording = Recording{};
    return Reader(bytes, expected, recording).Read(error);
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
            if (!ParseInteger(text.substr(i + 1, close - i - 1), delta)) return false;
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

void AppendEscaped(std::string& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > ' ' && byte < 0x7F && byte != '%') {
            out += c;
        } else {
            out += '%';
            out += Hex[byte >> 4];
            out += Hex[byte & 0xF];
        }
    }
}

bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '%') {
            if (i + 2 >= text.size()) return false;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return false;
            const auto decoded = static_cast<unsigned char>(high * 16 + low);
            // Only what the writer escapes is written escaped.
            if (decoded > ' ' && decoded < 0x7F && decoded != '%') return false;
            out += static_cast<char>(decoded);
            i += 2;
        } else if (byte > ' ' && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else {
            return false;
        }
    }
    return true;
}

std::size_t DigestChars(std::size_t fields) {
    std::size_t k = 2;
    while (k * (k - 1) / 2 < fields) ++k;
    return k;
}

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
