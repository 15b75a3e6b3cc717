// The watching's own logic: the watched timeline read off a recording, the
// viewer's clock (speed, pause), and the captions' texts.
#include "platform/recording/format.h"
#include "platform/watching/timeline.h"
#include "platform/watching/watching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace recording;
using namespace watching;

// A recording of frame lines without digests, as the reader reads it.
Recording Read(const std::string& body) {
    // The five header lines come ahead of the body, so a case spells out only its frame lines. The
    // game version written here is the same "1.02" that is handed to ReadRecording below.
    const std::string text = "ZORVANDER recording 1\ngame 1.02\ndate 2026-01-01T00:00:00Z\ndifficulty Easy\ndigest\n" + body;
    Recording recording;
    std::string error;
    // EXPECT rather than ASSERT, since gtest's fatal assertions return without a value and so
    // can't stand in a function that returns one. After a failed read the test goes on with
    // whatever the recording holds, so look at this message first.
    EXPECT_TRUE(ReadRecording(text, {"1.02", {}}, recording, error)) << error;
    return recording;
}

// Puts the moments in a plain vector so that a test compares the whole sequence at once, its size
// included, and gtest prints both sides when they differ.
std::vector<std::int64_t> Moments(const WatchedTimeline& timeline) {
    std::vector<std::int64_t> moments;
    for (const WatchedFrame& frame : timeline.frames) moments.push_back(frame.shownAt);
    return moments;
}

// Frames without a caption keep their empty entry, so an index here is the same frame's index in
// Moments.
std::vector<std::optional<std::int64_t>> Captions(const WatchedTimeline& timeline) {
    std::vector<std::optional<std::int64_t>> captions;
    for (const WatchedFrame& frame : timeline.frames) captions.push_back(frame.captionAt);
    return captions;
}

// Moments count from the first frame's present, and recorded time passes one to one except across
// a dialog, which takes 1500 ms however long the answer took.
TEST(WatchedTimeline, FollowsTheRecordedClockSaveForDialogs) {
    const auto none = std::nullopt;
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::int64_t> shown;    // the recorded clock after each present
        std::vector<std::int64_t> moments;  // each frame's moment
        // When the dialog's caption comes up, on the same scale as the moments; it lies before the
        // moment of the frame that holds it, 16 against 1516 in the 5 s case.
        std::vector<std::optional<std::int64_t>> captions;
    };
    // A line's first reading is the clock after the previous frame's present: in the first case
    // (1000) opens frame one and the p below it gives 1016. In the 5 s case the clock goes 1032 to
    // 6032, but the moments go 16 to 16 + 1500 = 1516, and the two p that follow add 32 to make
    // 1548.
    const std::vector<Case> cases = {
        {"frames 16 ms apart", "(1000)\np\np\n~p\n.end exit 0 3 1050\n", {1016, 1032, 1048}, {0, 16, 32},
         {none, none, none}},
        {"the clock after a present given by k", "(1000)\nD k20\n~p\n.end exit 0 2 1050\n", {1020, 1046},
         {0, 26}, {none, none}},
        {"a line without readings, then the end line's clock", "(1000)\n-\n-\n~ Y0\n.end exit 0 3 1090\n",
         {1090, 1090, 1090}, {0, 0, 0}, {none, none, none}},
        {"a question answered after 5 s: its caption in place", "(1000)\np\np Y0\n(5000)p\n~p\n.end exit 0 4 6070\n",
         {1016, 1032, 6032, 6064}, {0, 16, 1516, 1548}, {none, none, 16, none}},
        {"what came before and after the dialog in its frame stays",
         "(1000)\np\npc(3000)c Y1\np\n~p\n.end exit 0 4 5000\n", {1016, 1032, 4054, 4070},
         {0, 16, 19 + 1500 + 19, 1538 + 16}, {none, none, 16 + 3, none}},
        {"a text answered at once still has its caption's time", "(1000)\np\np TACE\np\n~p\n.end exit 0 4 1100\n",
         {1016, 1032, 1048, 1064}, {0, 16, 1516, 1532}, {none, none, 16, none}},
        {"the About box answered in the first frame after the title", "(1000)\n(900) X0\np\n~p\n.end exit 0 3 3000\n",
         {1900, 1916, 1932}, {0, 1500, 1516}, {none, 0, none}},
        {"a clock that goes back counts for nothing", "(1000)\np\n(-50)\n~p\n.end exit 0 3 1000\n",
         {1016, 966, 982}, {0, 0, 16}, {none, none, none}},
        {"no frames", "~a\n.end exit 0 0 5\n", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Recording recording = Read(c.body);
        EXPECT_EQ(ShownClocks(recording), c.shown);
        const WatchedTimeline timeline = WatchedTimelineOf(recording);
        EXPECT_EQ(Moments(timeline), c.moments);
        EXPECT_EQ(Captions(timeline), c.captions);
        // The length is the last frame's moment. An empty recording is told apart first because
        // back() on an empty vector is undefined.
        EXPECT_EQ(timeline.length, c.moments.empty() ? 0 : c.moments.back());
    }
}

// A recording that ends early (a crash) keeps its last reading as the end.
TEST(WatchedTimeline, ARecordingThatEndsEarlyEndsAtItsLastReading) {
    const Recording recording = Read("(1000)\np\npp\n");
    // No end line gives a closing clock here, so the second p of the last line, 1032 + 16 = 1048,
    // serves as the third frame's.
    EXPECT_EQ(ShownClocks(recording), (std::vector<std::int64_t>{1016, 1032, 1048}));
    // Counted from the first present: 1048 - 1016 = 32.
    EXPECT_EQ(WatchedTimelineOf(recording).length, 32);
}

// A crafted clock that swings between its bounds frame after frame: the
// steps forward add up past any 64-bit number, the timeline stops at the
// clock's range.
TEST(WatchedTimeline, AClockSwingingBetweenItsBoundsStaysInRange) {
    const std::string up = "(" + std::to_string(2 * MaxClockMs) + ")\n";
    const std::string down = "(" + std::to_string(-2 * MaxClockMs) + ")\n";
    std::string body = "(" + std::to_string(MaxClockMs) + ")\n";
    // Each pair goes from the upper bound to the lower and back. With the opening line that makes
    // 1 + 600 * 2 = 1201 frames, the count the end line must carry.
    for (int i = 0; i < 600; ++i) body += down + up;
    body += "~\n.end exit 0 1201 0\n";
    const WatchedTimeline timeline = WatchedTimelineOf(Read(body));
    const std::vector<std::int64_t> moments = Moments(timeline);
    // A sum that wrapped round would show up as a moment smaller than the one before it. Equal
    // neighbours pass, as they must once the timeline has reached its limit.
    EXPECT_TRUE(std::is_sorted(moments.begin(), moments.end()));
    EXPECT_EQ(timeline.length, MaxClockMs);
    EXPECT_EQ(timeline.end, MaxClockMs);
}

// One clock runs through all the steps, so each row depends on those above it. A command must
// never make the moment jump: it changes only how time counts from then on.
TEST(ViewerClock, MovesAtTheViewersSpeedAndStandsStillWhilePaused) {
    using C = ViewerCommand;
    struct Step {
        std::int64_t now;
        std::optional<C> command;  // none: only read the clock
        double at;                 // the moment reached at now
        int doublings;
        bool paused;
    };
    // From 1100 to 1600 at double speed, 500 ms count as 1000, giving 2000. The pause holds that
    // until 9000, though the speed can still be changed meanwhile. At a quarter, 1000 ms add 250
    // (2400 to 2650); at eight times, 100 ms add 800 (2650 to 3450). Steps beyond -2 or 3 change
    // nothing, and StartOver leaves this clock as it is.
    const std::vector<Step> steps = {
        {100, std::nullopt, 0, 0, false},
        {1100, std::nullopt, 1000, 0, false},
        {1100, C::Faster, 1000, 1, false},
        {1600, std::nullopt, 2000, 1, false},
        {1600, C::PauseOrResume, 2000, 1, true},
        {9000, std::nullopt, 2000, 1, true},
        {9000, C::Slower, 2000, 0, true},
        {9000, C::PauseOrResume, 2000, 0, false},
        {9400, C::Slower, 2400, -1, false},
        {9400, C::Slower, 2400, -2, false},
        {9400, C::Slower, 2400, -2, false},
        {10400, std::nullopt, 2650, -2, false},
        {10400, C::StartOver, 2650, -2, false},
        {10400, C::Faster, 2650, -1, false},
        {10400, C::Faster, 2650, 0, false},
        {10400, C::Faster, 2650, 1, false},
        {10400, C::Faster, 2650, 2, false},
        {10400, C::Faster, 2650, 3, false},
        {10400, C::Faster, 2650, 3, false},
        {10500, std::nullopt, 3450, 3, false},
    };
    ViewerClock clock;
    clock.Start({}, 100, 0);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const Step& s = steps[i];
        // The command goes first, so the checks below see the clock just after it, at the same
        // now.
        if (s.command) clock.Apply(*s.command, s.now);
        EXPECT_DOUBLE_EQ(clock.At(s.now), s.at);
        EXPECT_EQ(clock.State().doublings, s.doublings);
        EXPECT_EQ(clock.State().paused, s.paused);
    }
}

TEST(ViewerClock, TellsTheWaitForAMoment) {
    struct Case {
        const char* name;
        ViewerState state;
        double target;
        std::optional<std::int64_t> wait;
    };
    // Each clock starts at moment 1000, so 1500 is 500 ms of watching away. At eight times that is
    // 62.5 ms, rounded up to 63, because a wait of 62 would end at 1496, short of the target. A
    // paused clock never gets there and gives no wait, unless the moment is already reached.
    const std::vector<Case> cases = {
        {"at speed 1", {0, false}, 1500, 500},
        {"at eight times", {3, false}, 1500, 63},
        {"at a quarter", {-2, false}, 1500, 2000},
        {"reached", {0, false}, 1000, 0},
        {"passed", {0, false}, 900, 0},
        {"paused short of it", {0, true}, 1500, std::nullopt},
        {"paused past it", {0, true}, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerClock clock;
        clock.Start(c.state, 50, 1000);
        EXPECT_EQ(clock.Until(c.target, 50), c.wait);
    }
}

TEST(ViewerClock, AStartOutsideTheSpeedsIsHeldToThem) {
    ViewerClock clock;
    clock.Start({9, false}, 0, 0);
    EXPECT_EQ(clock.State().doublings, FastestDoublings);
    // A second Start replaces the state of the first, so the same clock serves for both ends.
    clock.Start({-9, false}, 0, 0);
    EXPECT_EQ(clock.State().doublings, SlowestDoublings);
}

TEST(WatchCaption, Texts) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Times are cut down to whole seconds (7999 is 0:07), and hours appear only when there are
    // some: 3723 s is 1:02:03. The caption holds the position to the length, so 200000 of 195000
    // reads 3:15, and "Paused" takes the speed's place. A question or text prompt is described by
    // its answer, a notice by its message.
    const std::vector<Case> cases = {
        {SpeedText(-2), "1/4x"},
        {SpeedText(-1), "1/2x"},
        {SpeedText(0), "1x"},
        {SpeedText(3), "8x"},
        {TimeText(0), "0:00"},
        {TimeText(7999), "0:07"},
        {TimeText(61000), "1:01"},
        {TimeText(3723000), "1:02:03"},
        {TimeText(-5), "0:00"},
        {WatchCaptionText({1, false}, 42000, 195000), "2x  0:42 / 3:15"},
        {WatchCaptionText({-2, false}, 0, 9000), "1/4x  0:00 / 0:09"},
        {WatchCaptionText({3, true}, 42000, 195000), "Paused  0:42 / 3:15"},
        {WatchCaptionText({0, false}, 200000, 195000), "1x  3:15 / 3:15"},
        {PlainDescription({Service::AskYesNo, "Clear High Scores", "Sure?", "No"}), "Clear High Scores: No"},
        {PlainDescription({Service::ShowNotice, "Clear High Scores", "Cleared!", ""}), "Clear High Scores: Cleared!"},
        {PlainDescription({Service::AskForText, "High Score!", "Name:", "ACE"}), "High Score!: ACE"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
