// The recording and playback layers around the headless backend, through
// the whole program and the replay tool's runs: a recorded run replays to
// the same output byte for byte, every way out is finished in the file, a
// tampered recording is caught at its frame naming what differs, a cut
// file stops where it ends, a failing disk loses nothing but the frames it
// could not take, and watching keeps the recorded pace until Escape.
#include "platform/recording/recorder.h"
#include "tests/recording/recorded_runs.h"

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace recorded_runs;

std::string Fixture(const std::string& name) { return ReadAll(std::string(ZV_REPLAYS_DIR) + "/" + name + ".replay"); }

// The leaderboard of a home, written before a run that reads it.
void WriteLeaderboard(const std::string& home) {
    fs::create_directories(home + "/Library/Preferences");
    WriteAll(home + "/Library/Preferences/.leaderboard.txt", "ACE\n900\nBOB\n800\nCY\n700\nDI\n600\nED\n500\n");
}

// A game lost to the mines at the left edge: the name box comes at about
// 39 s.
const std::string LostGame = "0 press Return 50\nf1750 down Left\nf1850 up Left\n";

struct RoundTrip {
    const char* name;
    std::string script;
    std::string end;  // the recording's end line, from its start
    bool leaderboard = false;  // a leaderboard file in the home folder
    std::vector<std::string> tokens = {};  // results the recording must hold
};

std::vector<RoundTrip> RoundTrips() {
    return {
        {"first_kill", Fixture("first_kill"), ".end cut frames 435 "},
        {"level1_opening", Fixture("level1_opening"), ".end cut frames "},
        {"level_complete", Fixture("level_complete"), ".end cut frames "},
        {"pause_and_close", Fixture("pause_and_close"), ".end exit 0 "},
        {"reload", Fixture("reload"), ".end cut frames "},
        {"ship_hit", Fixture("ship_hit"), ".end cut frames "},
        {"escape in play", "0 press Return 50\nf30 down Right\nf40 down Escape\n", ".end exit 0 42 "},
        {"close button on the title", "300 close\nscreens\n", ".end exit 0 "},
        {"quit from the menu", "0 press Return 50\nf20 menu quit\n", ".end exit 0 "},
        {"game over, a name, then escape",
         LostGame + "40000 answer-text  Ace of %Spades \xE2\x98\xA0\n41000 down Escape\nscreens\n", ".end exit 0 ",
         false, {" TAce%20of%20%25Spades%20%E2%98%A0", " Q-1", " F1", " V1"}},
        {"dialogs, menus, keys and files",
         "0 press Return 50\n"
         "f20 menu about\n"
         "f21 answer-alert 1\n"
         "1000 press P 50\n"
         "f60 press S 50\n"
         "f70 menu leaderboard\n"
         "f70 press Return 300\n"
         "2500 menu clear-scores\n"
         "2500 answer-yes\n"
         "3500 press P 50\n"
         "f150 menu sound\n"
         "f160 menu hard\n"
         "f160 press Return 400\n"
         "f200 focuslost\n"
         "f200 focusgained\n"
         "6000 press P 50\n"
         "f260 minimise\n"
         "f260 focusgained\n"
         "8000 press P 50\n"
         "f300 press Q 50\n"
         "f300 press Return 400\n"
         "f340 close\n"
         "screens\n",
         ".end exit 0 ", true, {" X1", " Y1", " R1", " LACE", " L500", " em-3", " ef", " en", " r6", " h01"}},
    };
}

TEST_F(RecordedRuns, ReplayTheRecordedRunByteForByte) {
    for (const RoundTrip& c : RoundTrips()) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Home());
        fs::create_directories(Home());
        if (c.leaderboard) WriteLeaderboard(Home());
        const std::string file = File(std::string(c.name) + ".zvr");
        const replay::Script script = Parse(c.script);
        const RunResult recorded = Captured([&] { return replay::RunScript(script, file); });
        ASSERT_EQ(recorded.err, "");
        const std::string bytes = ReadAll(file);
        const std::vector<std::string> lines = Lines(bytes);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().substr(0, c.end.size()), c.end);
        for (const std::string& token : c.tokens) EXPECT_NE(bytes.find(token), std::string::npos) << token;

        // Replaying touches no file: a fresh, empty home stays empty.
        fs::remove_all(Home());
        fs::create_directories(Home());
        const RunResult played = Play(file, script);
        EXPECT_EQ(played.status, recorded.status);
        EXPECT_EQ(played.err, "");
        EXPECT_EQ(played.out, recorded.out);
        EXPECT_TRUE(fs::is_empty(Home()));
        EXPECT_GT(std::count(recorded.out.begin(), recorded.out.end(), '\n'), 1);
    }
}

// The backend ends the process inside a dialog, as the desktop's does for a
// quit signal while one is open: the recording names the dialog, and the
// replay ends there as the recorded process did.
TEST_F(RecordedRuns, AnEndInsideADialogEndsTheReplayThere) {
    const std::string file = File("run.zvr");
    FreshProgram();
    headless::Reset();
    headless::PushKeyPress(0, Key::Return, 50);
    headless::PushMenu(1000, *replay::ParseMenuItem("clear-scores"));
    headless::OnDialog([](const headless::DialogRecord&) {
        StopSoundOutput();
        ExitProcess(0);
    });
    ASSERT_EQ(recorded::StartRecordingInto(file, "test"), recording::Started::Yes);
    const int status = RunToExit();
    recording::StopRecording("error");
    headless::OnDialog({});
    EXPECT_EQ(status, 0);
    const std::vector<std::string> lines = Lines(ReadAll(file));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(0, 10), ".end exit ");
    EXPECT_NE(lines.back().find(" in AskYesNo 1"), std::string::npos) << lines.back();

    const RunResult played = Play(file);
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(played.err, "");
    EXPECT_NE(played.out.find("{\"end\":\"exit\",\"status\":0,"), std::string::npos);
}

// One result of the recording changed, dropped or added, or its end
// changed: the replay stops at that frame (or where the game ends), naming
// what differs.
TEST_F(RecordedRuns, TamperedRecordingsAreCaughtAtTheirFrame) {
    const std::string file = File("run.zvr");
    ASSERT_EQ(Record("0 press Return 50\nf100 down Right\nf130 up Right\nf200 press Space 40\nf260 close\n", file)
                  .status,
              0);
    const std::vector<std::string> lines = Lines(ReadAll(file));
    constexpr std::size_t Header = 5;
    constexpr std::size_t DigestChars = 9;
    // The line of a frame (its number as presented).
    auto line = [&](std::size_t frame) { return Header + frame - 1; };
    // The frame where Right goes down.
    std::size_t right = 0;
    for (std::size_t i = Header; i < lines.size() && right == 0; ++i) {
        if (lines[i].find(" h31") != std::string::npos) right = i - Header + 1;
    }
    ASSERT_GT(right, 100u);

    // The game ends after its last frame, in the tail's line; the end line follows.
    const std::size_t end = lines.size() - Header - 1;

    struct Tamper {
        const char* name;
        std::size_t frame;
        std::size_t below;  // the line changed: the frame's, or one this far below it
        std::function<void(std::string&)> change;
        std::string message;  // after "frame N: "
    };
    const std::vector<Tamper> cases = {
        {"a clock reading 1 ms later", 80, 0,
         [](std::string& l) {
             char& c = l[DigestChars];
             ASSERT_TRUE(c >= 'a' && c < 'z') << l;
             ++c;
         },
         "the game state differs from the recording in frameStart"},
        {"a key press lost", right, 0, nullptr, "the game state differs from the recording in shipX"},
        {"a clock reading missing", 90, 0, [](std::string& l) { l.pop_back(); },
         "the game calls NowMs more often than recorded"},
        {"an answer too many", 95, 0, [](std::string& l) { l += " Y1"; },
         "the game calls AskYesNo fewer times than recorded"},
        {"an answer too many before the end", end, 0, [](std::string& l) { l += " Y1"; },
         "the game ends before it calls AskYesNo as often as recorded"},
        {"another status at the end", end, 1, [](std::string& l) { l.replace(0, 12, ".end exit 3 "); },
         "the game ends with status 0, the recorded one with 3"},
        {"the recorded game ended inside a dialog", end, 1, [](std::string& l) { l += " in ShowAlert 1"; },
         "the game ends by itself, the recorded one inside ShowAlert"},
    };
    for (const Tamper& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> changed = lines;
        if (c.change) {
            c.change(changed[line(c.frame) + c.below]);
        } else {
            // Right's going down and coming up again.
            for (const char* token : {" h31", " h30"}) {
                for (std::size_t i = line(c.frame); i < changed.size(); ++i) {
                    const std::size_t at = changed[i].find(token);
                    if (at == std::string::npos) continue;
                    changed[i].erase(at, 4);
                    break;
                }
            }
        }
        const std::string tampered = File("tampered.zvr");
        WriteAll(tampered, Join(changed));
        const RunResult played = Play(tampered);
        EXPECT_EQ(played.status, recorded::DivergedStatus);
        EXPECT_EQ(played.err, "zv-replay: " + tampered + ": frame " + std::to_string(c.frame) + ": " + c.message + "\n");
        EXPECT_NE(played.out.find("{\"end\":\"diverged\",\"present\":" + std::to_string(c.frame - 1) + ","),
                  std::string::npos)
            << played.out.substr(played.out.size() - std::min<std::size_t>(played.out.size(), 200));
    }
}

// A recording cut after a frame (a crash) replays that far, then stops.
TEST_F(RecordedRuns, ARecordingThatEndsEarlyStopsThere) {
    const std::string file = File("run.zvr");
    const RunResult recorded = Record(Fixture("first_kill"), file);
    std::vector<std::string> lines = Lines(ReadAll(file));
    lines.resize(5 + 300);
    const std::string cut = File("cut.zvr");
    WriteAll(cut, Join(lines));
    const RunResult played = Play(cut);
    EXPECT_EQ(played.status, recorded::EndsEarlyStatus);
    EXPECT_EQ(played.err, "zv-replay: " + cut +
                              ": the recording ends early, after frame 300: the recorded game did not end cleanly\n");
    // Every frame it has is the recorded one (the last one's clock after
    // its present is no longer known).
    const RunResult full = Play(file);
    const std::size_t last = played.out.find("{\"frame\":299,\"present\":300,");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(played.out.substr(0, last), full.out.substr(0, last));
    EXPECT_NE(played.out.find("{\"end\":\"early\",\"present\":300,"), std::string::npos);
    EXPECT_EQ(recorded.status, 0);
}

// A write that fails (here beyond the file-size limit, as on a full disk)
// stops the recording at the last whole frame; the game plays on, and the
// tool's run then ends with status 1. When even the header (over 300
// bytes) cannot be written, nothing is recorded or left, and the one line
// says so. A limit inside the end line leaves every frame, and the
// recording plays as one that ends early. The limit holds for the
// captured standard error too.
TEST_F(RecordedRuns, AFailingWriteKeepsTheWholeFramesBeforeIt) {
    struct Case {
        rlim_t limit;
        bool started;
        std::string error;  // the start of what is printed, File too large in it
    };
    const std::string file = File("run.zvr");
    const replay::Script script = Parse(Fixture("first_kill"));
    const auto whole = [&] {
        FreshProgram();
        EXPECT_EQ(Captured([&] { return replay::RunScript(script, file); }).status, 0);
        return static_cast<rlim_t>(fs::file_size(file));
    }();
    const std::vector<Case> cases = {
        {4000, true, "zv-replay: the recording stopped after frame "},
        {300, false, "zv-replay: cannot write the recording " + file + ": cannot write the header: "},
        {whole - 5, true, "zv-replay: the recording stopped after frame "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        fs::remove(file);
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = c.limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The output goes where the limit does not reach.
        std::fflush(stdout);
        const int output = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        ASSERT_GE(null, 0);
        dup2(null, STDOUT_FILENO);
        close(null);
        FreshProgram();
        testing::internal::CaptureStderr();
        const int status = replay::RunScript(script, file);
        const std::string errors = testing::internal::GetCapturedStderr();
        dup2(output, STDOUT_FILENO);
        close(output);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);

        EXPECT_EQ(status, 1);
        EXPECT_EQ(errors.substr(0, c.error.size()), c.error);
        EXPECT_NE(errors.find("File too large\n"), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        if (!c.started) {
            EXPECT_FALSE(fs::exists(file));
            continue;
        }
        EXPECT_LE(fs::file_size(file), c.limit);
        const RunResult played = Play(file);
        EXPECT_EQ(played.status, recorded::EndsEarlyStatus);
        // The frame it names is the last the file holds whole.
        EXPECT_EQ(std::stoul(errors.substr(c.error.size())), recording_.frames.size()) << errors;
    }
}

// Watching on the headless backend: the pace is the recorded one on the
// backend's own clock, and Escape ends it with status 0.
TEST_F(RecordedRuns, WatchingKeepsThePaceUntilEscape) {
    const std::string file = File("run.zvr");
    ASSERT_EQ(Record("0 press Return 50\nf300 close\n", file).status, 0);
    ASSERT_TRUE(Read(file));

    struct Case {
        const char* name;
        std::int64_t escapeAtMs;  // -1: none
    };
    for (const Case& c : {Case{"to the end", -1}, Case{"until Escape", 2000}}) {
        SCOPED_TRACE(c.name);
        std::vector<recording::PlaybackStop> stops;
        const int status = Watch(stops, [&] {
            if (c.escapeAtMs >= 0) headless::PushKey(c.escapeAtMs, Key::Escape, true);
        });
        EXPECT_EQ(status, 0);
        const std::int64_t presents = ProgramFrames();
        if (c.escapeAtMs < 0) {
            EXPECT_TRUE(stops.empty());
            EXPECT_EQ(presents, recording_.end->presents);
            // The recorded time passed on the backend's clock, give or take a frame.
            EXPECT_NEAR(static_cast<double>(headless::ClockMicros() / 1000),
                        static_cast<double>(recording_.end->clock), 40.0);
        } else {
            ASSERT_EQ(stops.size(), 1u);
            EXPECT_EQ(stops[0].kind, recording::PlaybackStop::Viewer);
            EXPECT_NEAR(static_cast<double>(presents), 2000.0 / (1000.0 / 60.0), 3.0);
            EXPECT_TRUE(headless::ShutDownCalled());
        }
    }
}

}  // namespace
