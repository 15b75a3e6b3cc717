/*
 * Plays whole runs of the program under a check of every presented frame, either generated from a
 * seed or read from a saved script. Both entry points prepare a home folder and a script, then
 * hand over to one shared routine, which resets leftover state and runs the script with a watcher.
 * The watcher checks the invariants, updates the counts and, in a seeded run, lets the player
 * decide its next input. A broken invariant leaves the run as an exception and comes back as a
 * failed outcome. The global progress record is updated alongside, so it holds the current
 * position even while a run is still going.
 */
#include "tests/soak/soak.h"

#include "game/session.h"
#include "platform/headless/headless.h"
#include "records/leaderboard.h"
#include "records/records.h"
#include "shell/shell_internal.h"
#include "tests/soak/invariants.h"
#include "tests/soak/player.h"
#include "tools/replay/home.h"
#include "tools/replay/run.h"
#include "tools/replay/script.h"
#include "tools/replay/state_json.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace soak {

Progress gProgress;

namespace {

// Thrown by the watcher when an invariant breaks.
struct Broken {
    // Ends up as the outcome's invariant text, so it must read as a complete message.
    std::string invariant;
};

// After the close button, the program must end within this much game time
// (the events queued before it are taken first, one per pass of a loop).
constexpr std::int64_t EndWithinMs = 20000;

// The program keeps some state from one run to the next in a process (the
// title's colour, the marks of a game over, the table before its first
// load); a run here starts from a fresh process's.
void ForgetEarlierRuns() {
    titleColourIndex = 0;
    titleFrameCounter = 0;
    ClearGameOverMarks();
    gLeaderboard = Leaderboard{};
}

// A file written line by line, each line on disk before the next is decided.
class LineFile {
public:
    // Binary mode keeps each line end a single '\n' on every platform.
    explicit LineFile(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
    ~LineFile() {
        if (file_) std::fclose(file_);
    }
    // A copy would close the same FILE a second time in its destructor.
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;
    bool Open() const { return file_ != nullptr; }
    // Silently does nothing when the open failed; a caller that needs the file must ask Open()
    // first.
    void Write(const std::string& line) {
        if (!file_) return;
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fputc('\n', file_);
        // Without the flush, a crash of the program under test would lose the buffered lines,
        // which are the ones leading up to it.
        std::fflush(file_);
    }

private:
    std::FILE* file_;
};

void NoteScript(const std::string& path) {
    // A longer path is cut to leave one byte for the terminator: with a buffer of 8, a path of 10
    // characters keeps 7 and the zero goes to index 7.
    const std::size_t n = std::min(path.size(), sizeof gProgress.script - 1);
    std::memcpy(gProgress.script, path.data(), n);
    gProgress.script[n] = '\0';
}

// Without a player the script's own input must end the program: the last
// input timed in ms, and the last timed by a frame of play.
struct LastInput {
    std::int64_t ms = 0;
    std::int64_t frame = 0;
};

// Plays the script (and the player's input, when there is a player) with
// every check after every frame.
Outcome Play(const replay::Script& script, Player* player, const std::string& scriptPath, LastInput last,
             LineFile* frames) {
    ForgetEarlierRuns();
    Outcome outcome;
    outcome.script = scriptPath;
    gProgress.present = gProgress.playFrame = gProgress.nowMs = 0;
    gProgress.running = true;

    Invariants invariants;
    Counts& counts = outcome.counts;
    counts.runs = 1;
    Screen shown = Screen::Other;
    // Runs inside WatchScript after a presented frame; throwing from here is how a run is cut
    // short, and the catch below turns it into a failed outcome.
    const replay::Watcher watch = [&](const replay::Presented& frame) {
        const std::int64_t now = NowMs();
        // Stored before the checks, so a failure is reported with the frame it was found on.
        gProgress.present = outcome.present = frame.present;
        gProgress.playFrame = outcome.playFrame = frame.playFrame;
        gProgress.nowMs = outcome.nowMs = now;

        if (std::string broken = invariants.AfterFrame(frame); !broken.empty()) throw Broken{broken};

        const Screen screen = ScreenOf(frame);
        // Counts arrivals at a screen, not frames spent on it: Title, Title, Play, Title adds 2 to
        // titles. Each comparison adds 0 or 1.
        if (screen != shown) {
            shown = screen;
            counts.titles += screen == Screen::Title;
            counts.summaries += screen == Screen::Summary;
            counts.gameOvers += screen == Screen::GameOver;
            counts.leaderboards += screen == Screen::Leaderboard;
            counts.pauses += screen == Screen::Pause;
        }
        ++counts.presents;
        if (frame.play) {
            ++counts.playFrames;
            // The clamp keeps the index within 0 to 2 whatever the session holds.
            ++counts.playFramesAt[static_cast<std::size_t>(std::clamp(gSession.difficulty, 0, 2))];
            counts.highestLevel = std::max(counts.highestLevel, gSession.level);
            if (frames) frames->Write(replay::PlayFrameJson(frame.playFrame, frame.present, now));
        }

        if (player) {
            player->OnFrame(frame);
            // The limit itself is still allowed: closed at 5000, a frame at 25000 passes and one
            // at 25001 breaks.
            if (player->ClosedAtMs() >= 0 && now - player->ClosedAtMs() > EndWithinMs) {
                throw Broken{"the program is still running " + std::to_string(EndWithinMs) +
                             " ms after the window was closed"};
            }
        } else if (now - last.ms > EndWithinMs && frame.playFrame >= last.frame) {
            // Inputs can be timed by play frame, with no known time in ms, so both limits must be
            // reached: with a last frame of 900, play frame 899 never ends the run here, however
            // late it is.
            throw Broken{"the program is still running " + std::to_string(EndWithinMs) +
                         " ms after the script's last input"};
        }
    };

    try {
        const int status = replay::WatchScript(script, watch);
        // 128 plus the signal number is the usual status for an end by signal, 130 for SIGINT.
        // Such a run is marked stopped, not failed.
        if (status == 128 + SIGINT || status == 128 + SIGTERM || status == 128 + SIGHUP) {
            outcome.stopped = true;
        } else if (status != 0) {
            outcome.failed = true;
            outcome.invariant = "the program ended with status " + std::to_string(status);
        }
    } catch (const Broken& broken) {
        outcome.failed = true;
        outcome.invariant = broken.invariant;
    }
    gProgress.running = false;

    // Reached after a failure too, so a broken run still reports its dialogs. They are read before
    // the backend is reset.
    for (const headless::DialogRecord& dialog : headless::Dialogs()) {
        counts.names += dialog.kind == "text";
        counts.clearsAsked += dialog.kind == "yesno";
        counts.clearsDone += dialog.kind == "notice";
        counts.aboutBoxes += dialog.kind == "alert";
    }
    headless::Reset();
    return outcome;
}

}  // namespace

void Counts::Add(const Counts& o) {
    runs += o.runs;
    presents += o.presents;
    playFrames += o.playFrames;
    for (std::size_t i = 0; i < playFramesAt.size(); ++i) playFramesAt[i] += o.playFramesAt[i];
    // The one field that is not a sum: levels 4 and 7 combine to 7.
    highestLevel = std::max(highestLevel, o.highestLevel);
    titles += o.titles;
    summaries += o.summaries;
    gameOvers += o.gameOvers;
    leaderboards += o.leaderboards;
    pauses += o.pauses;
    names += o.names;
    clearsAsked += o.clearsAsked;
    clearsDone += o.clearsDone;
    aboutBoxes += o.aboutBoxes;
}

// Folder "out" and seed 42 give "out/soak-42.replay".
std::string ScriptPath(const std::string& folder, std::uint64_t seed) {
    return folder + "/soak-" + std::to_string(seed) + ".replay";
}

Outcome RunSeed(std::uint64_t seed, const std::string& folder, bool keep, bool frames) {
    const std::string path = ScriptPath(folder, seed);
    const std::string framesPath = folder + "/soak-" + std::to_string(seed) + ".jsonl";
    const std::string home = folder + "/soak-" + std::to_string(seed) + ".home";
    gProgress.seed = seed;
    NoteScript(path);

    Outcome outcome;
    outcome.script = path;
    std::error_code error;
    // Clears what an earlier run of the same seed left behind, so that its files cannot influence
    // this one.
    std::filesystem::remove_all(home, error);
    std::filesystem::create_directories(home, error);
    LineFile file(path);
    if (!file.Open() || error) {
        outcome.failed = true;
        outcome.invariant = "cannot write " + path + " or make " + home;
        return outcome;
    }
    std::unique_ptr<LineFile> framesFile;
    if (frames) framesFile = std::make_unique<LineFile>(framesPath);

    file.Write("# zv-soak seed " + std::to_string(seed) +
               ": a generated run. Replay it with zv-replay, or with zv-soak --script to check every invariant.");
    // The lambda holds a reference to file, which is declared earlier and so outlives the player.
    Player player(seed, [&](const std::string& line) { file.Write(line); });
    replay::Script script;
    // Must come before Play: the script handed over holds only these answers, and the rest of the
    // input arrives frame by frame through OnFrame.
    player.WriteAnswers(script);

    replay::RunHome runHome;
    runHome.Enter(home);
    outcome = Play(script, &player, path, {}, framesFile.get());
    // A failed run keeps its home, script and frames for study, whatever keep says. Otherwise the
    // home always goes, and keep decides about the other two.
    if (!outcome.failed) {
        std::filesystem::remove_all(home, error);
        if (!keep) {
            std::filesystem::remove(path, error);
            std::filesystem::remove(framesPath, error);
        }
    }
    return outcome;
}

Outcome RunSavedScript(const std::string& path) {
    Outcome outcome;
    outcome.script = path;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    replay::Script script;
    std::string error;
    if (!in || !replay::ParseScript(text.str(), script, error)) {
        outcome.failed = true;
        outcome.invariant = "cannot read the script: " + (error.empty() ? std::string("no such file") : error);
        return outcome;
    }
    LastInput last;
    for (const replay::TimedInput& input : script.inputs) {
        // A held key counts until its release: at 1000 held for 250 gives 1250. A negative hold
        // counts as 0, so it cannot pull the time back.
        if (input.atMs) last.ms = std::max(last.ms, *input.atMs + std::max<std::int64_t>(input.holdMs, 0));
        if (input.afterFrame) last.frame = std::max(last.frame, *input.afterFrame);
    }
    gProgress.seed = 0;
    NoteScript(path);
    replay::RunHome home;
    if (!home.Enter("")) {
        outcome.failed = true;
        outcome.invariant = "cannot make a home folder";
        return outcome;
    }
    // With no player, the last input found above is what the time limit is measured from.
    return Play(script, nullptr, path, last, nullptr);
}

}  // namespace soak
