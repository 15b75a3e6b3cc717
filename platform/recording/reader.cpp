// Reading a whole recording and checking every line of it, in steps: the
// lines, the header, each frame line (its head, then its results), and the
// end line, with what holds across lines (the order, the counts, the
// change-only answers). Each line's own words are read by format.cpp.
#include "platform/recording/format.h"

#include "platform/common/codec.h"

#include <algorithm>
#include <map>
#include <utility>

namespace recording {

using common::ParseDecimal;

namespace {

// A token as a message names it.
std::string Shown(std::string_view token) {
    // A token of exactly 40 characters is shown whole; one of 41 or more is cut to its first 40
    // with "..." after it, so a damaged line cannot make a huge message.
    return std::string(token.substr(0, 40)) + (token.size() > 40 ? "..." : "");
}

// ---------------------------------------------------------------- the reader

class Reader {
public:
    // Only references and views are kept, so the bytes, the expectations and the recording must
    // outlive the reader.
    Reader(std::string_view bytes, const Expectations& expected, Recording& recording)
        : bytes_(bytes), expected_(expected), rec_(recording) {}

    bool Read(std::string& error) {
        if (bytes_.empty()) return Fail(error, "the file is empty: not a ZORVANDER recording");
        // A failed split still leaves the pieces in lines_, the incomplete one included, which is
        // what lets the first line be looked at here.
        if (!SplitLines()) {
            // The first line alone tells a foreign file from a cut-off one.
            if (lines_.empty() || !lines_[0].starts_with(Magic)) return Fail(error, "not a ZORVANDER recording");
            return Fail(error, "truncated: the last line is incomplete");
        }
        // The order matters: each step stops the chain when it fails, the format is settled before
        // the header is judged, and CheckExpected sets digestChars_, which ReadBody needs to split
        // each frame's head.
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
        lines_ = SplitAt(bytes_, '\n');
        // The piece after the last LF must be empty. It is dropped then, so lines_ holds real
        // lines only and its size is the line count.
        const bool whole = lines_.back().empty();
        if (whole) lines_.pop_back();
        return whole;
    }

    bool ReadFormatLine(std::string& error) {
        const std::string_view first = lines_[0];
        // The size must allow for the space and at least one character after it; testing it first
        // also keeps the index of the space in range.
        if (!first.starts_with(Magic) || first.size() < Magic.size() + 2 || first[Magic.size()] != ' ') {
            return Fail(error, "not a ZORVANDER recording");
        }
        int format = 0;
        if (!ParseDecimal(first.substr(Magic.size() + 1), format) || format < 1) {
            return FailAt(error, 1, "damaged: the format version is not a number");
        }
        // Formats from 1 up to FormatVersion are read on; only newer ones are refused.
        if (format > FormatVersion) {
            return Fail(error, "a recording of a newer format (" + std::to_string(format) + "); this game reads format " +
                                   std::to_string(FormatVersion));
        }
        rec_.header.format = format;
        return true;
    }

    // Lines 2 to 5: "<key> <value>", in the order of HeaderLines.
    bool ReadHeaderLines(std::string& error) {
        for (std::size_t i = 0; i < HeaderLines.size(); ++i) {
            const HeaderLine& kind = HeaderLines[i];
            const std::size_t number = i + 2;
            if (lines_.size() < number) {
                return Fail(error, "truncated: the header ends after line " + std::to_string(lines_.size()));
            }
            const std::string_view line = lines_[number - 1];
            const std::string_view key = kind.key;
            // The character after the key must be a space, so a longer word that merely begins
            // with the key is not taken for it. A line holding the key alone passes only where
            // mayBeEmpty allows it.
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
        // An empty expected game accepts a recording of any game.
        if (!expected_.game.empty() && rec_.header.game != expected_.game) {
            return Fail(error, "recorded by ZORVANDER " + rec_.header.game + "; this is ZORVANDER " + expected_.game);
        }
        const auto& fields = rec_.header.digestFields;
        // The fields are compared only when both sides name some, so a recording made without
        // digests passes whatever is expected.
        if (!expected_.digestFields.empty() && !fields.empty() && fields != expected_.digestFields) {
            return Fail(error, "recorded with other state fields than this game's");
        }
        // Zero means that the frame lines carry no digest; ReadHead goes by this width.
        digestChars_ = fields.empty() ? 0 : DigestChars(fields.size());
        return true;
    }

    bool ReadBody(std::string& error) {
        for (std::size_t i = HeaderLines.size() + 1; i < lines_.size(); ++i) {
            const std::size_t number = i + 1;
            const std::string_view line = lines_[i];
            // Tested before anything else, so a second end line is refused as well.
            if (rec_.end) return FailAt(error, number, "damaged: a line after the end line");
            if (line.starts_with(".end ")) {
                if (!ReadEnd(line, number, error)) return false;
                continue;
            }
            if (sawTail_) return FailAt(error, number, "damaged: the line after the tail is not the end line");
            Frame frame;
            // Set before the frame is read, since the messages of ReadHead and ReadResults take
            // their line number from it.
            frame.line = number;
            if (!ReadFrame(line, frame, error)) return false;
            if (line.starts_with("~")) {
                sawTail_ = true;
                // The tail stays out of frames, so it does not count as a presented frame.
                rec_.tail = std::move(frame);
            } else {
                rec_.frames.push_back(std::move(frame));
            }
        }
        // Without a tail a missing end line is accepted: end stays empty, and playback reports
        // that the recording ends early once the program asks for more.
        if (sawTail_ && !rec_.end) return Fail(error, "truncated: the tail has no end line");
        return true;
    }

    bool ReadEnd(std::string_view line, std::size_t number, std::string& error) {
        End end;
        if (!ReadEndLine(line, end)) return FailAt(error, number, "damaged: the end line");
        // Three frame lines and a tail need a count of 3.
        if (end.presents != static_cast<std::int64_t>(rec_.frames.size())) {
            return FailAt(error, number,
                          "damaged: the end line counts " + std::to_string(end.presents) + " frames, the file holds " +
                              std::to_string(rec_.frames.size()));
        }
        rec_.end = std::move(end);
        return true;
    }

    bool ReadFrame(std::string_view line, Frame& frame, std::string& error) {
        const std::vector<std::string_view> tokens = SplitAt(line, ' ');
        if (!ReadHead(tokens[0], frame, error)) return false;
        return ReadResults(tokens, frame, error);
    }

    // The digest (or "-", or "~" for the tail), then the clock readings.
    bool ReadHead(std::string_view head, Frame& frame, std::string& error) {
        // The tail has no digest, so all that follows the "~" is clock readings.
        if (head.starts_with("~")) {
            head.remove_prefix(1);
        } else if (head == "-") {
            if (digestChars_ != 0) return FailAt(error, frame.line, "damaged: a frame without its digest");
            head = {};
        } else {
            if (head.empty()) return FailAt(error, frame.line, "damaged: an empty frame line");
            // The length is tested first, so the range given to all_of stays inside the head.
            if (head.size() < digestChars_ ||
                !std::all_of(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(digestChars_), IsDigestChar)) {
                return FailAt(error, frame.line, "damaged: the frame's digest");
            }
            // The digest has a fixed width and no separator after it: with a width of 8, a head of
            // 20 characters leaves 12 for the clock readings.
            frame.digest = head.substr(0, digestChars_);
            head.remove_prefix(digestChars_);
            if (digestChars_ == 0 && head.empty()) return FailAt(error, frame.line, "damaged: an empty frame line");
        }
        if (!ParseClock(head, clock_, frame.clock)) return FailAt(error, frame.line, "damaged: the clock readings");
        // The last reading carries over to the next line as its starting point; a line without
        // readings leaves it as it was.
        if (!frame.clock.empty()) clock_ = frame.clock.back();
        return true;
    }

    bool ReadResults(const std::vector<std::string_view>& tokens, Frame& frame, std::string& error) {
        // The last call number of each numbered (letter, key) in this line.
        std::map<std::pair<char, int>, std::int64_t> lastAt;
        int shown = 0;
        // Token 0 is the head, already read.
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            const auto damaged = [&](const char* what) {
                return FailAt(error, frame.line, "damaged: the record \"" + Shown(tokens[i]) + "\"" + what);
            };
            Result result;
            if (!ReadToken(tokens[i], result)) return damaged("");
            if (const auto service = ServiceOfLetter(result.code); service && Numbered(RuleOf(*service).kept)) {
                const auto key = std::make_pair(result.code, result.key);
                const auto found = lastAt.find(key);
                // Call numbers must rise strictly for each letter and key within a line: 0, 2, 5
                // passes, while 0, 2, 2 fails at the last. Playback compares a call only with the
                // first unused result of its letter and key, so a lower number behind a higher one
                // would never be reached.
                if (found != lastAt.end() && result.at <= found->second) return damaged(" is out of order");
                lastAt[key] = result.at;
            }
            // At most one shown clock per line, and none before a first frame has been stored. The
            // count rises only for this letter, as the left side is tested first.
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
        // Letters that belong to no service have no earlier answer to compare with.
        if (!service) return true;
        const Kept kept = RuleOf(*service).kept;
        if (kept != Kept::ChangesFromTrue && kept != Kept::ChangesFromFalse) return true;
        return answers_.Change(*service, static_cast<std::size_t>(result.key), result.value != 0);
    }

    std::string_view bytes_;
    const Expectations& expected_;
    Recording& rec_;
    std::vector<std::string_view> lines_;
    std::size_t digestChars_ = 0;
    std::int64_t clock_ = 0;
    bool sawTail_ = false;
    // Lives as long as the reader, unlike lastAt, because an answer holds from one line to the
    // next until a token changes it.
    Answers answers_;
};

}  // namespace

bool ReadRecording(std::string_view bytes, const Expectations& expected, Recording& recording, std::string& error) {
    // Nothing of an earlier reading survives. After a failure the recording may hold the header
    // and the frames read up to the damage, so use it only when the result is true.
    recording = Recording{};
    return Reader(bytes, expected, recording).Read(error);
}

}  // namespace recording
