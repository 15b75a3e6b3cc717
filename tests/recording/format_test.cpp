// The recording file: its reader on good and bad input, the clock and text
// encodings, and the digest's naming of the field that differs.
#include "platform/recording/format.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using recording::Recording;

// What the reader holds a header against: the game version and the names of the digest fields. The
// header of the small recording below agrees with both, so the bad inputs can break either one
// alone.
const recording::Expectations Expected{"1.02", {"a", "b", "c"}};

// A small recording of three frames and a tail, with one result of every
// kind: three digest fields take three characters.
const std::string Valid =
    "ZORVANDER recording 1\n"
    "game 1.02\n"
    "date 2026-12-16T10:20:30Z\n"
    "difficulty Easy\n"
    "digest a b c\n"
    "AAA1 A1 W1 D1 G1 O0 M1 H/home/p%20q/ Q-1 w0:522.5:ZORVANDER v0:15:Wg l0 b0@2\n"
    "BBBq2 h21 ec em-4@1 R1 L%E2%86%90x Z1 V1 F1 s0\n"
    "CCCp2 h20 r5@3 Y1 TACE%20%25 X1\n"
    "~q k3 ef\n"
    ".end exit 0 3 50 in ShowAlert 2\n";

// Changes only the first occurrence. A pattern that isn't found fails the test and leaves the text
// as it was; otherwise a case could go on with an undamaged recording and test nothing.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Checks the small recording above token by token, so a change to that text must be followed here,
// in the indexes as well as in the values.
TEST(RecordingReader, ReadsEveryKindOfResult) {
    Recording r;
    std::string error;
    ASSERT_TRUE(recording::ReadRecording(Valid, Expected, r, error)) << error;
    EXPECT_EQ(r.header.game, "1.02");
    EXPECT_EQ(r.header.difficulty, "Easy");
    EXPECT_EQ(r.header.digestFields, (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(r.frames.size(), 3u);
    EXPECT_EQ(r.frames[0].digest, "AAA");
    // A digit repeats the previous reading that many times, and a small letter adds its place in
    // the alphabet. The first line starts from 0, so "1" is one reading of 0. In the second, "q2"
    // adds 17 and repeats it twice: 17, 17, 17. In the third, "p2" goes on from there with 16
    // more: 33, 33, 33. The tail's "q" makes 50.
    EXPECT_EQ(r.frames[0].clock, (std::vector<std::int64_t>{0}));
    EXPECT_EQ(r.frames[1].clock, (std::vector<std::int64_t>{17, 17, 17}));
    EXPECT_EQ(r.frames[2].clock, (std::vector<std::int64_t>{33, 33, 33}));
    EXPECT_EQ(r.tail.clock, (std::vector<std::int64_t>{50}));

    const auto& first = r.frames[0].results;
    // Stops the test here if the count is off, since the lines below index straight into the
    // results.
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(first[6].code, 'H');
    // The file has "%20" for the space, which keeps the path a single token.
    EXPECT_EQ(first[6].text, "/home/p q/");
    EXPECT_EQ(first[7].value, -1);
    EXPECT_EQ(first[8].value, 0);  // the font
    EXPECT_EQ(first[8].real, 522.5);
    EXPECT_EQ(first[8].text, "ZORVANDER");
    // From "b0@2": the number after the @ is kept apart from the value, which is 0.
    EXPECT_EQ(first[11].at, 2);

    const auto& second = r.frames[1].results;
    // "h21" is key 2 with answer 1: the last digit is the answer, the digits before it the key.
    EXPECT_EQ(second[0].key, 2);
    EXPECT_EQ(second[0].value, 1);
    EXPECT_EQ(second[1].value, 2);  // CloseRequested
    EXPECT_EQ(second[2].value, 1);  // MenuCommand
    EXPECT_EQ(second[2].item, -4);
    EXPECT_EQ(second[2].at, 1);
    // The three escaped bytes are one UTF-8 arrow. The x after it needs no escape and stands for
    // itself.
    EXPECT_EQ(second[4].text, "\xE2\x86\x90x");
    EXPECT_EQ(r.frames[2].results[3].text, "ACE %");

    ASSERT_TRUE(r.end.has_value());
    EXPECT_TRUE(r.end->exited);
    // The end line reads status 0, 3 frames, clock 50, then the service the game was inside and
    // the number of that call. The frame count must match the frame lines in the file.
    EXPECT_EQ(r.end->presents, 3);
    EXPECT_EQ(r.end->clock, 50);
    EXPECT_EQ(r.end->within, recording::Service::ShowAlert);
    EXPECT_EQ(r.end->withinCall, 2);
}

TEST(RecordingReader, AcceptsARecordingCutShortOrEndingEarly) {
    Recording r;
    std::string error;
    // A cut has a reason in place of a status, and here no service after the clock.
    const std::string cut = Replace(Valid, ".end exit 0 3 50 in ShowAlert 2", ".end cut frames 3 50");
    ASSERT_TRUE(recording::ReadRecording(cut, Expected, r, error)) << error;
    ASSERT_TRUE(r.end.has_value());
    EXPECT_FALSE(r.end->exited);
    EXPECT_EQ(r.end->reason, "frames");

    // A crash: whole frame lines, no tail, no end line.
    const std::string crashed = Valid.substr(0, Valid.find("~"));
    // The same recording object is read into again. It held an end from the read before, so the
    // missing end checked below also shows that a new read leaves nothing of the old one.
    ASSERT_TRUE(recording::ReadRecording(crashed, Expected, r, error)) << error;
    EXPECT_EQ(r.frames.size(), 3u);
    EXPECT_FALSE(r.end.has_value());

    // The player has no digest fields of its own: any are accepted.
    ASSERT_TRUE(recording::ReadRecording(Valid, {"1.02", {}}, r, error)) << error;
}

struct BadInput {
    const char* name;
    std::string text;
    std::string error;  // the whole line, or its beginning when it ends with "..."
};

std::vector<BadInput> BadInputs() {
    // The five header lines with their line ends, up to the first frame's digest. The row that
    // uses it drops the last line end, which makes the header's last line incomplete.
    const std::string header = Valid.substr(0, Valid.find("AAA1"));
    // Several rows hold the format to one spelling for each content: "%41" is refused because A
    // needs no escape, lower-case hex is refused, and "(17)" is refused where the letter q says
    // the same. Likewise "h21" in the third frame repeats the answer of the second and so must not
    // be written. The largest clock value is 2^53, 9007199254740992, and the rows beyond it use
    // one more. The binary row passes its length because it contains null bytes, at which a plain
    // literal would end.
    return {
        {"empty", "", "the file is empty: not a ZORVANDER recording"},
        {"foreign text", "hello\nworld\n", "not a ZORVANDER recording"},
        {"foreign binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "not a ZORVANDER recording"},
        {"foreign without a line end", "GIF89a", "not a ZORVANDER recording"},
        {"leaderboard file", "PLAYER\n0\nPLAYER\n0\n", "not a ZORVANDER recording"},
        {"truncated header", Valid.substr(0, Valid.find("date")), "truncated: the header ends after line 2"},
        {"header cut mid-line", Valid.substr(0, Valid.find("Easy")), "truncated: the last line is incomplete"},
        {"header only, cut", header.substr(0, header.size() - 1), "truncated: the last line is incomplete"},
        {"newer format", Replace(Valid, "recording 1", "recording 2"),
         "a recording of a newer format (2); this game reads format 1"},
        {"format not a number", Replace(Valid, "recording 1", "recording one"),
         "line 1: damaged: the format version is not a number"},
        {"other game version", Replace(Valid, "game 1.02", "game 1.01"),
         "recorded by ZORVANDER 1.01; this is ZORVANDER 1.02"},
        {"other state fields", Replace(Valid, "digest a b c", "digest a b d"),
         "recorded with other state fields than this game's"},
        {"header lines swapped", Replace(Replace(Valid, "game 1.02", "GAME"), "date 2026-12-16T10:20:30Z", "game 1.02"),
         "line 2: damaged: expected the header's \"game\" line"},
        {"damaged date", Replace(Valid, "10:20:30Z", "10:20:30"), "line 3: damaged: the date"},
        {"damaged difficulty", Replace(Valid, "difficulty Easy", "difficulty Ea sy"), "line 4: damaged: the difficulty"},
        {"last line incomplete", Valid.substr(0, Valid.size() - 1), "truncated: the last line is incomplete"},
        {"unknown record", Replace(Valid, "h21", "?21"), "line 7: damaged: the record \"?21\""},
        {"key out of range", Replace(Valid, "h21", "h81"), "line 7: damaged: the record \"h81\""},
        {"bool not 0 or 1", Replace(Valid, "Y1", "Y2"), "line 8: damaged: the record \"Y2\""},
        {"call number not a number", Replace(Valid, "r5@3", "r5@x"), "line 8: damaged: the record \"r5@x\""},
        {"bad escape", Replace(Valid, "TACE%20%25", "TACE%2"), "line 8: damaged: the record \"TACE%2\""},
        {"needless escape", Replace(Valid, "TACE%20%25", "T%41CE"), "line 8: damaged: the record \"T%41CE\""},
        {"lower-case hex", Replace(Valid, "L%E2%86%90x", "L%e2%86%90x"), "line 7: damaged: the record \"L%e2%86%90x\""},
        {"byte not escaped", Replace(Valid, "TACE%20%25", "TACE\x7F"), "line 8: damaged: the record \"TACE\x7F\""},
        {"metric not a number", Replace(Valid, "w0:522.5:", "w0:5x2:"), "line 6: damaged: the record \"w0:5x2:ZORVANDER\""},
        {"metric beyond any text", Replace(Valid, "w0:522.5:", "w0:1e19:"), "line 6: damaged: the record \"w0:1e19:ZORVANDER\""},
        {"metric far below zero", Replace(Valid, "w0:522.5:", "w0:-2e9:"), "line 6: damaged: the record \"w0:-2e9:ZORVANDER\""},
        {"clock damaged", Replace(Valid, "BBBq2", "BBBq#"), "line 7: damaged: the clock readings"},
        {"short form written long", Replace(Valid, "BBBq2", "BBB(17)2"), "line 7: damaged: the clock readings"},
        // No clock value lies beyond 2^53 ms either way, so sums and differences of two stay in range.
        {"reading beyond the clock", Replace(Valid, "BBBq2", "BBB(9007199254740993)2"), "line 7: damaged: the clock readings"},
        {"shown clock beyond the clock", Replace(Valid, "k3", "k9007199254740993"),
         "line 9: damaged: the record \"k9007199254740993\""},
        {"end's clock beyond the clock", Replace(Valid, ".end exit 0 3 50", ".end exit 0 3 -9007199254740993"),
         "line 10: damaged: the end line"},
        {"digest cut short", Replace(Valid, "BBBq2 ", "BB "), "line 7: damaged: the frame's digest"},
        {"digest character", Replace(Valid, "CCCp2", "C.Cp2"), "line 8: damaged: the frame's digest"},
        {"empty frame line", Replace(Valid, "CCCp2 h20 r5@3 Y1 TACE%20%25 X1\n", "\n"), "line 8: damaged: an empty frame line"},
        {"no change", Replace(Valid, "h20", "h21"), "line 8: damaged: the record \"h21\" does not change the answer"},
        {"calls out of order", Replace(Valid, "r5@3", "r5@3 r5@1"), "line 8: damaged: the record \"r5@1\" is out of order"},
        {"two shown clocks", Replace(Valid, "k3", "k3 k4"), "line 9: damaged: the record \"k4\" is out of place"},
        {"shown clock before any present", Replace(Valid, "l0 b0@2", "k1"), "line 6: damaged: the record \"k1\" is out of place"},
        {"end counts other frames", Replace(Valid, ".end exit 0 3 50", ".end exit 0 4 50"),
         "line 10: damaged: the end line counts 4 frames, the file holds 3"},
        {"end line damaged", Replace(Valid, " in ShowAlert 2", " in Nothing 2"), "line 10: damaged: the end line"},
        {"end reason damaged", Replace(Valid, ".end exit 0 3 50 in ShowAlert 2", ".end cut Frames 3 50"),
         "line 10: damaged: the end line"},
        {"line after the end", Valid + "DDDq\n", "line 11: damaged: a line after the end line"},
        {"tail without end", Valid.substr(0, Valid.find(".end")), "truncated: the tail has no end line"},
        {"frame after the tail", Replace(Valid, "~q k3 ef\n", "~q k3 ef\nDDDq\n"),
         "line 10: damaged: the line after the tail is not the end line"},
    };
}

TEST(RecordingReader, RefusesBadInputWithOneLine) {
    for (const BadInput& c : BadInputs()) {
        // Fresh for each row, so an error left by one row can't pass for the next one's.
        Recording r;
        std::string error;
        EXPECT_FALSE(recording::ReadRecording(c.text, Expected, r, error)) << c.name;
        // Compared whole, so a row has to give the exact message, line number included.
        EXPECT_EQ(error, c.error) << c.name;
        // Some of the inputs contain line ends of their own; none may get into the message, which
        // has to stay a single line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
    }
}

TEST(RecordingFormat, ClockReadingsComeBackAsWritten) {
    // Readings are written as differences from the one before, so the rows are chosen by their
    // steps: up to 52 there is a short form, 53 and more need the long one, as do steps backwards.
    // The row of bounds steps by -2^54, which still fits in 64 bits. The 23 zeros need more than
    // one repeat mark.
    const std::vector<std::vector<std::int64_t>> cases = {
        {},
        {0},
        {0, 0, 0, 16, 16, 17, 17, 17},
        {1, 27, 79, 131, 132},               // 1, 26, 52, 52 and 1 later
        {53, 53, 1053, 1053 + (1ll << 40)},  // past the short forms
        {5, 4, -10},                         // backwards, which no real clock does
        {1ll << 53, -(1ll << 53)},           // the bounds
        std::vector<std::int64_t>(23, 0),    // runs longer than ten
    };
    for (const auto& readings : cases) {
        std::string text;
        // The last argument is the reading before the first one. Writing and parsing must start
        // from the same value, here 0, or all that follows would be shifted.
        recording::AppendClock(text, readings, 0);
        std::vector<std::int64_t> back;
        ASSERT_TRUE(recording::ParseClock(text, 0, back)) << text;
        EXPECT_EQ(back, readings) << text;
    }
    std::string text;
    // Pins the spelling itself, which a round trip can't do: a writer and a reader changed
    // together would still agree. Four zeros give "4", the step to 16 gives "p", its repeat "1",
    // and the step to 17 "a".
    recording::AppendClock(text, {0, 0, 0, 0, 16, 16, 17}, 0);
    EXPECT_EQ(text, "4p1a");
}

// The writers of each part give back the very bytes their readers took:
// the header, every kind of result token, the clock readings, the end
// lines of an exit inside a service and of a cut.
TEST(RecordingFormat, EveryPartIsWrittenAsItIsRead) {
    // Two texts, because a file has just one end line and there are two kinds to write.
    for (const std::string& text : {Valid, Replace(Valid, ".end exit 0 3 50 in ShowAlert 2", ".end cut frames 3 50")}) {
        Recording r;
        std::string error;
        ASSERT_TRUE(recording::ReadRecording(text, Expected, r, error)) << error;
        std::string written = recording::HeaderText(r.header);
        // Runs on across the lines: a line's first reading is written against the last reading of
        // the line before, not against 0.
        std::int64_t previous = 0;
        // Goes one past the last frame on purpose: at that index LineAt gives the tail, which is
        // written like a frame but with "~" where the digest would be.
        for (std::size_t i = 0; i <= r.frames.size(); ++i) {
            const recording::Frame& frame = recording::LineAt(r, i);
            written += (i == r.frames.size() ? "~" : "") + frame.digest;
            recording::AppendClock(written, frame.clock, previous);
            // A line without readings leaves the base as it is for the next one.
            if (!frame.clock.empty()) previous = frame.clock.back();
            // No separator is added here; the space before each token has to come from
            // AppendToken.
            for (const recording::Result& result : frame.results) recording::AppendToken(written, result);
            written += '\n';
        }
        // Both texts have an end line, so the end is there to be dereferenced.
        written += recording::EndText(*r.end);
        EXPECT_EQ(written, text);
    }
}

// The texts cover an empty one, one that needs no escape, the space and the percent sign that the
// format itself uses, multi-byte characters, and control characters with line ends among them.
TEST(RecordingFormat, TextsComeBackAsWrittenAndStayOneToken) {
    for (const std::string& text : {std::string(), std::string("PLAYER"), std::string("a b%c"),
                                   std::string("\xE2\x98\xA0\xEF\xB8\x8F tab\there"), std::string("\r\n\x01\x7F", 4)}) {
        std::string escaped;
        recording::AppendEscaped(escaped, text);
        // Only printable ASCII without the space may remain, so a text can split neither its token
        // nor its line. Bytes from 0x80 up fail this whether char is signed or not: they come out
        // negative or too large.
        for (const char c : escaped) EXPECT_TRUE(c > ' ' && c < 0x7F) << escaped;
        std::string back;
        ASSERT_TRUE(recording::Unescape(escaped, back)) << escaped;
        EXPECT_EQ(back, text);
    }
}

// Each field changed alone is named alone; two fields changed together are
// both named.
TEST(RecordingDigest, NamesTheFieldsThatDiffer) {
    // With 31 fields the digest has 9 characters, far fewer than one for each field, so a field
    // has to be told from the way several characters differ together.
    constexpr std::size_t Fields = 31;
    EXPECT_EQ(recording::DigestChars(Fields), 9u);
    std::vector<std::uint64_t> hashes(Fields);
    // The multiplier is odd, so the products stay distinct even though they wrap around at 64
    // bits.
    for (std::size_t i = 0; i < Fields; ++i) hashes[i] = 0x9E3779B97F4A7C15ull * (i + 1);
    const std::string recorded = recording::DigestText(hashes);
    // Equal digests must name no field at all.
    EXPECT_TRUE(recording::DifferingFields(recorded, recorded, Fields).empty());
    for (std::size_t i = 0; i < Fields; ++i) {
        std::vector<std::uint64_t> changed = hashes;
        // Flips bit 0 and bit 32, so both halves of the hash change.
        changed[i] ^= 1u | (1ull << 32);
        const std::string computed = recording::DigestText(changed);
        // One changed field must be named exactly, with no other beside it.
        EXPECT_EQ(recording::DifferingFields(recorded, computed, Fields), std::vector<std::size_t>{i}) << i;
        // Starting at i + 1 tries each pair once, 465 pairs for 31 fields.
        for (std::size_t j = i + 1; j < Fields; ++j) {
            std::vector<std::uint64_t> both = changed;
            // Flips bits 1 and 33, other bits than those flipped in field i, so the two changes
            // are not the same pattern and can't simply cancel each other.
            both[j] ^= 2u | (2ull << 32);
            const std::vector<std::size_t> named = recording::DifferingFields(recorded, recording::DigestText(both), Fields);
            // Weaker than the check for a single field: both must be among the names, but further
            // fields may be named with them.
            EXPECT_NE(std::find(named.begin(), named.end(), i), named.end()) << i << " " << j;
            EXPECT_NE(std::find(named.begin(), named.end(), j), named.end()) << i << " " << j;
        }
    }
}

}  // namespace
