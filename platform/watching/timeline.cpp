#include "platform/watching/timeline.h"

#include <algorithm>

namespace watching {

using namespace recording;

namespace {

// The moment a step after another: a step back counts for nothing, and no
// moment lies past the clock's range, however a crafted file swings it.
std::int64_t Later(std::int64_t moment, std::int64_t step) {
    return std::min(MaxClockMs, moment + std::max<std::int64_t>(0, step));
}

// A frame in which a dialog was answered: the longest step among the
// moments from the frame before (from) through the line's readings to the
// frame (to) is the dialog's; the rest of the frame's time stays.
WatchedFrame AfterADialog(std::int64_t before, std::int64_t from, const std::vector<std::int64_t>& readings,
                          std::int64_t to) {
    std::vector<std::int64_t> moments{from};
    moments.insert(moments.end(), readings.begin(), readings.end());
    moments.push_back(to);
    std::size_t longest = 0;
    for (std::size_t i = 1; i + 1 < moments.size(); ++i) {
        if (moments[i + 1] - moments[i] > moments[longest + 1] - moments[longest]) longest = i;
    }
    WatchedFrame frame;
    frame.captionAt = Later(before, moments[longest] - from);
    frame.shownAt = Later(Later(*frame.captionAt, DialogCaptionMs), to - moments[longest + 1]);
    return frame;
}

}  // namespace

std::vector<std::int64_t> ShownClocks(const Recording& recording) {
    const std::vector<Frame>& frames = recording.frames;
    // The first reading of each line or of any line after it, the tail
    // last, gathered from the end.
    std::vector<std::int64_t> firstFrom;
    std::int64_t first = recording.tail.clock.empty() ? ClockAtTheEnd(recording) : recording.tail.clock.front();
    firstFrom.push_back(first);
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        if (!frame->clock.empty()) first = frame->clock.front();
        firstFrom.push_back(first);
    }
    std::reverse(firstFrom.begin(), firstFrom.end());
    std::vector<std::int64_t> shown;
    std::int64_t lastReading = 0;
    for (std::size_t line = 0; line < frames.size(); ++line) {
        if (!frames[line].clock.empty()) lastReading = frames[line].clock.back();
        const std::optional<std::int64_t> after = ShownClockOf(LineAt(recording, line + 1));
        shown.push_back(after ? lastReading + *after : firstFrom[line + 1]);
    }
    return shown;
}

bool AnswersADialog(const Frame& line) {
    return std::any_of(line.results.begin(), line.results.end(), [](const Result& r) {
        const std::optional<Service> service = ServiceOfLetter(r.code);
        return service && RuleOf(*service).played == Played::Asked;
    });
}

WatchedTimeline WatchedTimelineOf(const Recording& recording) {
    const std::vector<std::int64_t> shown = ShownClocks(recording);
    WatchedTimeline timeline;
    timeline.frames.resize(shown.size());
    for (std::size_t i = 1; i < shown.size(); ++i) {
        const std::int64_t before = timeline.frames[i - 1].shownAt;
        if (AnswersADialog(recording.frames[i])) {
            timeline.frames[i] = AfterADialog(before, shown[i - 1], recording.frames[i].clock, shown[i]);
        } else {
            timeline.frames[i].shownAt = Later(before, shown[i] - shown[i - 1]);
        }
    }
    if (timeline.frames.empty()) return timeline;
    timeline.length = timeline.frames.back().shownAt;
    timeline.end = Later(timeline.length, ClockAtTheEnd(recording) - shown.back());
    return timeline;
}

}  // namespace watching
