// libFuzzer target for the reader of recorded games (ReadRecording), fed
// from memory. Any input must be refused with one line, or accepted as a
// recording whose parts hold what the format promises: every frame with a
// digest of the header's width, clock readings, texts and result tokens
// that come back through the writer's encodings unchanged, an end line
// counting the frames; and a watched timeline (read off the file before
// anything plays) whose moments run forward within the clock's range. The
// sanitizers watch the rest.
#include "platform/recording/format.h"
#include "platform/watching/timeline.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "recording_fuzz: %s\n", what);
    std::abort();
}

// Any state fields: real recordings among the seeds carry the game's own.
const recording::Expectations Expected{"1.02", {}};

void CheckText(const std::string& text) {
    std::string escaped;
    recording::AppendEscaped(escaped, text);
    std::string back;
    Check(recording::Unescape(escaped, back) && back == text, "a text changed through its escaping");
}

void CheckToken(const recording::Result& r) {
    std::string token;
    recording::AppendToken(token, r);
    recording::Result back;
    Check(token.size() > 1 && recording::ReadToken(std::string_view(token).substr(1), back), "a token written unreadable");
    Check(back.code == r.code && back.key == r.key && back.at == r.at && back.value == r.value && back.item == r.item &&
              back.real == r.real && back.text == r.text,
          "a result changed through writing");
}

void CheckFrame(const recording::Recording& recording, const recording::Frame& frame, std::int64_t& previous) {
    const std::size_t fields = recording.header.digestFields.size();
    Check(frame.digest.empty() || frame.digest.size() == recording::DigestChars(fields), "a digest of another width");
    Check(fields == 0 || &frame == &recording.tail || frame.digest.size() == recording::DigestChars(fields),
          "a frame without its digest");
    std::string clock;
    recording::AppendClock(clock, frame.clock, previous);
    std::vector<std::int64_t> back;
    Check(recording::ParseClock(clock, previous, back) && back == frame.clock, "clock readings changed through writing");
    if (!frame.clock.empty()) previous = frame.clock.back();
    for (const recording::Result& r : frame.results) {
        Check(r.key >= 0 && r.key < 8, "a key out of range");
        Check(r.at >= 0, "a negative call number");
        CheckText(r.text);
        CheckToken(r);
    }
}

void CheckTimeline(const recording::Recording& recording) {
    const watching::WatchedTimeline timeline = watching::WatchedTimelineOf(recording);
    Check(timeline.frames.size() == recording.frames.size(), "a timeline of other frames");
    std::int64_t before = 0;
    for (const watching::WatchedFrame& frame : timeline.frames) {
        const std::int64_t from = frame.captionAt.value_or(frame.shownAt);
        Check(before <= from && from <= frame.shownAt && frame.shownAt <= recording::MaxClockMs,
              "a moment back in time or out of range");
        before = frame.shownAt;
    }
    Check(timeline.length == before && before <= timeline.end && timeline.end <= recording::MaxClockMs,
          "a length or an end that is not the last moment's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    recording::Recording recording;
    std::string error;
    if (!recording::ReadRecording(input, Expected, recording, error)) {
        Check(!error.empty() && error.find('\n') == std::string::npos, "a refusal without one line");
        return 0;
    }
    Check(recording.header.format >= 1 && recording.header.format <= recording::FormatVersion, "an unknown format");
    std::int64_t previous = 0;
    for (const recording::Frame& frame : recording.frames) CheckFrame(recording, frame, previous);
    CheckFrame(recording, recording.tail, previous);
    if (recording.end) {
        Check(recording.end->presents == static_cast<std::int64_t>(recording.frames.size()), "an end of other frames");
    } else {
        Check(recording.tail.clock.empty() && recording.tail.results.empty(), "a tail without an end");
    }
    CheckTimeline(recording);
    return 0;
}
