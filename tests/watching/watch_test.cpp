// Watching and exporting recorded games on the headless backend, whose
// clock moves only as the watching sleeps and presents: the viewer's
// speed and pause, starting over, the dialogs shown as captions, the
// window's title, the frames handed to an export at their moments, and
// the home folder the program is given while a recording plays.
#include "platform/watching/timeline.h"
#include "platform/watching/watching.h"
#include "records/leaderboard.h"
#include "tests/recording/recorded_runs.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace recorded_runs;
using watching::ViewerCommand;

constexpr double FrameMs = 1000.0 / 60.0;

// A viewer pressing keys at the backend's clock times given, in order.
class Viewer {
public:
    explicit Viewer(std::vector<std::pair<std::int64_t, ViewerCommand>> presses) : presses_(std::move(presses)) {}
    std::optional<ViewerCommand> Next() {
        if (next_ >= presses_.size() || presses_[next_].first > headless::ClockMicros() / 1000) return std::nullopt;
        return presses_[next_++].second;
    }

private:
    std::vector<std::pair<std::int64_t, ViewerCommand>> presses_;
    std::size_t next_ = 0;
};

class Watching : public RecordedRuns {
protected:
    // Records a run of the program on the headless backend with the input
    // the caller queues; each dialog keeps the recorded player for
    // dialogMs of the clock.
    void RecordWithDialogs(const std::string& file, const std::function<void()>& input, std::int64_t dialogMs) {
        FreshProgram();
        headless::Reset();
        input();
        headless::OnDialog([dialogMs](const headless::DialogRecord&) {
            headless::SetClockMicros(headless::ClockMicros() + dialogMs * 1000);
        });
        ASSERT_EQ(recorded::StartRecordingInto(file, "test"), recording::Started::Yes);
        RunToExit();
        recording::StopRecording("error");
        headless::OnDialog({});
    }

    // A short game: the title, about five seconds of play, the close button.
    void ReadShortGame() {
        const std::string file = File("short.zvr");
        ASSERT_EQ(Record("0 press Return 50\nf300 close\n", file).status, 0);
        ASSERT_TRUE(Read(file));
    }

    watching::WatchSetup WithViewer(Viewer& viewer) {
        watching::WatchSetup setup;
        setup.viewer = [&viewer] { return viewer.Next(); };
        return setup;
    }

    // The program's frames as the backend presented them.
    std::vector<Shown> Drawn() const {
        std::vector<Shown> drawn;
        std::copy_if(shown_.begin(), shown_.end(), std::back_inserter(drawn), [](const Shown& s) { return s.Drawn(); });
        return drawn;
    }
    // From the first frame presented to the last, on the backend's clock.
    std::int64_t WatchedMs() const {
        const std::vector<Shown> drawn = Drawn();
        return drawn.empty() ? 0 : drawn.back().atMs - drawn.front().atMs;
    }
    std::int64_t Length() const { return watching::WatchedTimelineOf(recording_).length; }
};

TEST_F(Watching, TheViewersSpeedSetsThePace) {
    ReadShortGame();
    const std::int64_t length = Length();
    ASSERT_GT(length, 4000);
    using C = ViewerCommand;
    struct Case {
        const char* name;
        std::vector<C> atStart;
        double factor;  // of the game's length
        int doublings;  // shown in the caption
    };
    const std::vector<Case> cases = {
        {"as recorded", {}, 1.0, 0},
        {"eight times", {C::Faster, C::Faster, C::Faster}, 1.0 / 8, 3},
        {"no faster than eight times", {C::Faster, C::Faster, C::Faster, C::Faster, C::Faster}, 1.0 / 8, 3},
        {"a quarter", {C::Slower, C::Slower}, 4.0, -2},
        {"no slower than a quarter", {C::Slower, C::Slower, C::Slower}, 4.0, -2},
        {"faster and back", {C::Faster, C::Slower}, 1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::int64_t, C>> presses;
        for (const C command : c.atStart) presses.emplace_back(0, command);
        Viewer viewer(presses);
        std::vector<recording::PlaybackStop> stops;
        EXPECT_EQ(Watch(stops, {}, WithViewer(viewer)), 0);
        EXPECT_TRUE(stops.empty());
        EXPECT_NEAR(static_cast<double>(WatchedMs()), static_cast<double>(length) * c.factor, 2 * FrameMs);
        const std::string caption = watching::WatchCaptionText({c.doublings, false}, 0, length);
        EXPECT_TRUE(Drawn().front().Shows(caption)) << caption;
    }
}

TEST_F(Watching, ASpeedChangedMidwayCountsFromThen) {
    ReadShortGame();
    Viewer viewer({{0, ViewerCommand::Faster}, {1500, ViewerCommand::Slower}});
    std::vector<recording::PlaybackStop> stops;
    EXPECT_EQ(Watch(stops, {}, WithViewer(viewer)), 0);
    // Twice the pace until the backend's clock read 1500, then as recorded.
    const double atDouble = 1500.0 - static_cast<double>(Drawn().front().atMs);
    EXPECT_NEAR(static_cast<double>(WatchedMs()), static_cast<double>(Length()) - atDouble, 2 * FrameMs);
}

TEST_F(Watching, PausingStopsTheClock) {
    ReadShortGame();
    Viewer viewer({{2500, ViewerCommand::PauseOrResume}, {5500, ViewerCommand::PauseOrResume}});
    std::vector<recording::PlaybackStop> stops;
    EXPECT_EQ(Watch(stops, {}, WithViewer(viewer)), 0);
    EXPECT_NEAR(static_cast<double>(WatchedMs()), static_cast<double>(Length() + 3000), 2 * FrameMs);
    // While paused no frame of the game is shown, only the caption saying so.
    std::int64_t presentsWhilePaused = 0;
    for (const Shown& s : shown_) {
        if (s.atMs <= 2500 + 2 * FrameMs || s.atMs >= 5500) continue;
        ++presentsWhilePaused;
        EXPECT_FALSE(s.Drawn()) << "a frame of the game at " << s.atMs;
    }
    EXPECT_LE(presentsWhilePaused, 1);
    const std::int64_t pausedAt = 2500 - Drawn().front().atMs;
    const std::string caption = watching::WatchCaptionText({0, true}, pausedAt, Length());
    EXPECT_TRUE(std::any_of(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.Shows(caption); }))
        << caption;
}

struct StartedOver {
    watching::ViewerState state;
};

TEST_F(Watching, StartingOverHandsTheViewersStateOn) {
    ReadShortGame();
    Viewer viewer({{500, ViewerCommand::Faster}, {1000, ViewerCommand::PauseOrResume}, {1500, ViewerCommand::StartOver}});
    watching::WatchSetup setup = WithViewer(viewer);
    setup.startOver = [](const watching::ViewerState& state) { throw StartedOver{state}; };
    std::vector<recording::PlaybackStop> stops;
    std::optional<StartedOver> started;
    try {
        Watch(stops, {}, setup);
    } catch (const StartedOver& over) {
        started = over;
    }
    recording::StopPlayback();
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->state.doublings, 1);
    EXPECT_TRUE(started->state.paused);
    EXPECT_GE(headless::ClockMicros() / 1000, 1500);
    EXPECT_LT(headless::ClockMicros() / 1000, 1500 + 2 * FrameMs);

    // Without a way to start over, Home changes nothing.
    Viewer again({{1500, ViewerCommand::StartOver}});
    stops.clear();
    EXPECT_EQ(Watch(stops, {}, WithViewer(again)), 0);
    EXPECT_TRUE(stops.empty());
    EXPECT_EQ(ProgramFrames(), recording_.end->presents);
}

// Started over in paused at eight times, the watching shows the first frame
// and waits.
TEST_F(Watching, AWatchingStartedOverBeginsInTheStateHandedOn) {
    ReadShortGame();
    Viewer viewer({{3000, ViewerCommand::PauseOrResume}});
    watching::WatchSetup setup = WithViewer(viewer);
    setup.start = {3, true};
    std::vector<recording::PlaybackStop> stops;
    EXPECT_EQ(Watch(stops, {}, setup), 0);
    EXPECT_GE(Drawn().at(1).atMs, 3000);
    // Resumed at the first look after 3000 ms (the paused watching looks every 20 ms).
    EXPECT_NEAR(static_cast<double>(Drawn().back().atMs - 3000), static_cast<double>(Length()) / 8, 2 * FrameMs + 20);
}

// A game with dialogs, recorded with time spent in each, and the caption
// that stands for them.
struct DialogGame {
    const char* name;
    std::function<void()> input;
    std::int64_t dialogMs;  // each dialog's
    int dialogs;
    std::vector<std::string> caption;
};

std::vector<DialogGame> DialogGames() {
    const int clear = *replay::ParseMenuItem("clear-scores");
    const int about = *replay::ParseMenuItem("about");
    const auto game = [](int item, std::int64_t atMs, std::int64_t closeMs, const std::function<void()>& answer) {
        return [=] {
            headless::PushKeyPress(0, Key::Return, 50);
            headless::PushMenu(atMs, item);
            answer();
            headless::PushClose(closeMs);
        };
    };
    return {
        {"Clear High Scores, No after 4 s", game(clear, 2000, 9000, [] { headless::AnswerYesNo(false); }), 4000, 1,
         {"Clear High Scores: No"}},
        {"Clear High Scores, Yes, then the notice", game(clear, 2000, 9000, [] { headless::AnswerYesNo(true); }), 2500,
         2, {"Clear High Scores: Yes", "High scores have been cleared!"}},
        {"the About box, the second button", game(about, 1000, 4000, [] { headless::AnswerAlert(1); }), 300, 1,
         {"About ZORVANDER: See My Other Apps"}},
    };
}

TEST_F(Watching, ADialogIsACaptionWithItsAnswerInPlaceOfItsTime) {
    for (const DialogGame& c : DialogGames()) {
        SCOPED_TRACE(c.name);
        const std::string file = File("dialog.zvr");
        fs::remove(file);
        RecordWithDialogs(file, c.input, c.dialogMs);
        ASSERT_TRUE(Read(file));
        std::vector<recording::PlaybackStop> stops;
        EXPECT_EQ(Watch(stops), 0);
        EXPECT_TRUE(stops.empty());

        // The dialogs' time gives way to the caption's.
        const watching::WatchedTimeline timeline = watching::WatchedTimelineOf(recording_);
        const auto dialog = std::find_if(timeline.frames.begin(), timeline.frames.end(),
                                         [](const watching::WatchedFrame& f) { return f.captionAt.has_value(); });
        ASSERT_NE(dialog, timeline.frames.end());
        const std::vector<std::int64_t> recorded = watching::ShownClocks(recording_);
        EXPECT_NEAR(static_cast<double>(timeline.length),
                    static_cast<double>(recorded.back() - recorded.front() - c.dialogs * c.dialogMs + 1500),
                    2 * FrameMs);
        EXPECT_NEAR(static_cast<double>(WatchedMs()), static_cast<double>(timeline.length), 2 * FrameMs);

        // Shown at its moment, over the frame before, and the game waits for it.
        const std::int64_t start = Drawn().front().atMs;
        const auto caption = std::find_if(shown_.begin(), shown_.end(), [&](const Shown& s) {
            return std::all_of(c.caption.begin(), c.caption.end(), [&](const std::string& line) { return s.Shows(line); });
        });
        ASSERT_NE(caption, shown_.end());
        EXPECT_FALSE(caption->Drawn()) << "the caption is drawn over the frame before the dialog";
        EXPECT_NEAR(static_cast<double>(caption->atMs - start), static_cast<double>(*dialog->captionAt), 2 * FrameMs);
        const auto after = std::find_if(caption, shown_.end(), [](const Shown& s) { return s.Drawn(); });
        ASSERT_NE(after, shown_.end());
        EXPECT_GE(static_cast<double>(after->atMs - start), static_cast<double>(*dialog->captionAt + 1500) - FrameMs);
    }
}

TEST_F(Watching, TheNameTypedIsShownAsTheLeaderboardKeepsIt) {
    const std::string file = File("name.zvr");
    const std::string lost = "0 press Return 50\nf1750 down Left\nf1850 up Left\n";
    ASSERT_EQ(Record(lost + "40000 answer-text captain nemo\n41000 down Escape\n", file).status, 0);
    ASSERT_NE(ReadAll(file).find(" Tcaptain%20nemo"), std::string::npos);
    ASSERT_TRUE(Read(file));
    std::vector<recording::PlaybackStop> stops;
    EXPECT_EQ(Watch(stops), 0);
    EXPECT_TRUE(std::any_of(shown_.begin(), shown_.end(), [](const Shown& s) { return s.Shows("Name: CAPTAIN NEMO"); }));
}

TEST_F(Watching, TheWindowIsTitledForTheWatching) {
    ReadShortGame();
    recording::PlaybackSetup titled;
    titled.title = recorded::WatchingTitle("games/short.zvr");
    std::vector<recording::PlaybackStop> stops;
    Watch(stops, {}, {}, titled);
    EXPECT_EQ(headless::WindowTitle(), "ZORVANDER v1.02 - watching short.zvr");
    // The program's own titles otherwise.
    Watch(stops);
    EXPECT_EQ(headless::WindowTitle(), "ZORVANDER v1.02 (Easy Difficulty)");

    struct Case {
        const char* path;
        const char* title;
    };
    for (const Case& c : {Case{"game.zvr", "ZORVANDER v1.02 - watching game.zvr"},
                          Case{"/home/someone/games/Best run.zvr", "ZORVANDER v1.02 - watching Best run.zvr"}}) {
        EXPECT_EQ(recorded::WatchingTitle(c.path), c.title);
    }
}

// An export sees each frame at its moment on the same timeline, a
// dialog's caption as a frame of its own, and never the watching caption.
TEST_F(Watching, AnExportIsHandedEveryFrameAtItsMoment) {
    const int clear = *replay::ParseMenuItem("clear-scores");
    const std::string file = File("export.zvr");
    RecordWithDialogs(file, [clear] {
        headless::PushKeyPress(0, Key::Return, 50);
        headless::PushMenu(2000, clear);
        headless::PushClose(9000);
    }, 4000);
    ASSERT_TRUE(Read(file));

    struct Handed {
        std::int64_t atMs;
        std::vector<std::string> texts;
    };
    std::vector<Handed> handed;
    watching::WatchSetup setup;
    setup.mode = watching::Mode::Export;
    setup.onFrame = [&handed](std::int64_t shownMs) {
        Handed frame{shownMs, {}};
        for (const headless::DrawCall& call : headless::Recording()) {
            if (call.op == headless::Op::Text) frame.texts.push_back(call.text);
        }
        headless::ClearRecording();
        handed.push_back(frame);
    };
    std::optional<std::int64_t> endMs;
    setup.onEnd = [&endMs](int status, std::int64_t atMs) {
        endMs = atMs;
        return status;
    };
    std::vector<recording::PlaybackStop> stops;
    EXPECT_EQ(Watch(stops, {}, setup), 0);
    EXPECT_EQ(headless::PresentCount(), 0);

    std::vector<std::int64_t> expected;
    std::size_t captionFrame = 0;
    for (const watching::WatchedFrame& frame : watching::WatchedTimelineOf(recording_).frames) {
        if (frame.captionAt) {
            captionFrame = expected.size();
            expected.push_back(*frame.captionAt);
        }
        expected.push_back(frame.shownAt);
    }
    ASSERT_EQ(handed.size(), expected.size());
    for (std::size_t i = 0; i < handed.size(); ++i) {
        ASSERT_EQ(handed[i].atMs, expected[i]) << "frame " << i;
        for (const std::string& text : handed[i].texts) EXPECT_EQ(text.find(" / "), std::string::npos) << text;
    }
    EXPECT_EQ(handed[captionFrame].texts, std::vector<std::string>{"Clear High Scores: No"});
    // The frame after the dialog: the caption's time, and what of the frame came after the dialog.
    EXPECT_GE(handed[captionFrame + 1].atMs - handed[captionFrame].atMs, 1500);
    EXPECT_LE(handed[captionFrame + 1].atMs - handed[captionFrame].atMs, 1500 + FrameMs);
    // The end comes as long after the last frame as in the recorded game.
    ASSERT_TRUE(endMs && recording_.end);
    EXPECT_EQ(*endMs, handed.back().atMs + recording_.end->clock - watching::ShownClocks(recording_).back());
}

// The moment after each present that the timeline starts from is the
// recorded clock the replay shows with the frame.
TEST_F(Watching, TheTimelineFollowsThePlaybacksClock) {
    for (const char* name : {"full_game", "menus_and_dialogs", "window_game", "window_about_then_sigterm"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Read(std::string(ZV_RECORDING_FIXTURES_DIR) + "/" + name + ".zvr"));
        std::vector<std::int64_t> clocks;
        FreshProgram();
        headless::Reset();
        headless::OnPresent([&clocks](const std::vector<headless::DrawCall>&) { clocks.push_back(recording::PlaybackClock()); });
        recorded::StartPlaying(recording_, [](const recording::PlaybackStop&) { return 9; });
        EXPECT_EQ(RunToExit(), recording_.end->status);
        recording::StopPlayback();
        headless::OnPresent({});
        EXPECT_EQ(clocks, watching::ShownClocks(recording_));
    }
}

TEST_F(Watching, ARecordingHoldsNoHomeFolder) {
    fs::create_directories(Home() + "/Library/Preferences");
    WriteAll(Home() + "/Library/Preferences/.leaderboard.txt", "ACE\n900\nBOB\n800\nCY\n700\nDI\n600\nED\n500\n");
    const std::string file = File("private.zvr");
    ASSERT_EQ(Record("0 press Return 50\nf100 menu new-game\nf100 press Return 300\nf200 close\n", file).status, 0);
    const std::string bytes = ReadAll(file);
    EXPECT_EQ(bytes.find(Home()), std::string::npos);
    EXPECT_EQ(bytes.find(work_.path()), std::string::npos);
    EXPECT_NE(bytes.find(" H~ "), std::string::npos);
    EXPECT_NE(bytes.find(" LACE"), std::string::npos) << "the leaderboard's lines as read";

    // Played back, this one and one of 1.02 that holds the path, the
    // program is given a home of the playback's own.
    for (const std::string& played : {file, std::string(ZV_RECORDING_FIXTURES_DIR) + "/full_game.zvr"}) {
        SCOPED_TRACE(played);
        leaderboardPath.clear();
        const RunResult replayed = Play(played);
        EXPECT_EQ(replayed.status, 0);
        EXPECT_EQ(replayed.err, "");
        EXPECT_EQ(leaderboardPath, "/nonexistent/Library/Preferences/.leaderboard.txt");
    }
}

}  // namespace
