#include "tools/replay/run.h"

#include "game/digest.h"
#include "game/session.h"
#include "platform/headless/headless.h"
#include "platform/recording/playback.h"
#include "platform/recording/recorder.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "tools/replay/state_json.h"
#include "zv_version.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace replay {

namespace {

// Thrown from the present hook to end the run early.
struct StopReplay {
    const char* reason;
};

// Thrown by the playback when it stops before the program ends.
struct PlaybackStopped {
    recording::PlaybackStop stop;
};

// A run that never ends (no frame limit and nothing ends the program) is
// cut off here.
constexpr std::int64_t MaxPresents = 1000000;

// Drawing calls the headless backend keeps. The present hook sees every
// frame whole and nothing reads the recording, so a long run keeps only the
// last few frames' calls.
constexpr std::size_t KeptDrawCalls = 4096;

// SIGINT, SIGTERM or SIGHUP received; the run ends at the next present.
volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) { stopSignal = signal; }

// The error of the first write to the output that failed; 0 while none has.
int outputError = 0;

// A recording being played: the clock shown is the recorded one.
bool playingBack = false;

// The clock shown with a frame: the backend's (read past any layer, so a
// recorded run records only the program's readings), or the recorded one.
std::int64_t Clock() { return playingBack ? recording::PlaybackClock() : headless::ClockMicros() / 1000; }

void Print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    if (std::ferror(stdout) && outputError == 0) outputError = errno;
}

void Queue(const TimedInput& input, std::int64_t atMs) {
    headless::RawEvent e = input.event;
    e.atMs = atMs;
    headless::Push(e);
    if (input.holdMs >= 0) headless::PushKey(atMs + input.holdMs, e.key, false);
}

// Inputs timed in ms and the dialog answers go to the backend now; inputs
// timed by play frame are returned, to be queued as their frame presents.
std::vector<TimedInput> QueueScript(const Script& script) {
    std::vector<TimedInput> byFrame;
    for (const auto& input : script.inputs) {
        if (input.atMs) {
            Queue(input, *input.atMs);
        } else if (*input.afterFrame == 0) {
            Queue(input, 0);
        } else {
            byFrame.push_back(input);
        }
    }
    for (const auto& answer : script.answers) {
        switch (answer.kind) {
            case DialogAnswer::YesNo: headless::AnswerYesNo(answer.yes); break;
            case DialogAnswer::Text: headless::AnswerText(answer.text); break;
            case DialogAnswer::Alert: headless::AnswerAlert(answer.button); break;
        }
    }
    return byFrame;
}

// The last line: how the run ended ("exit" with the program's status,
// "frames", "runaway", "signal", "output").
std::string EndLine(const std::string& how, const std::string& status, std::int64_t presents) {
    return "{\"end\":\"" + how + "\"," + (status.empty() ? "" : "\"status\":" + status + ",") +
           "\"present\":" + std::to_string(presents) + ",\"nowMs\":" + std::to_string(Clock()) + "}";
}

// The state digest of recordings: the game's state fields.
std::vector<std::string> DigestFields() { return {StateFieldNames.begin(), StateFieldNames.end()}; }

// Runs the program on the headless backend (reset by the caller, with any
// layer set up), printing the output or not; byFrame: script inputs queued
// as their play frame presents; file: the recording written or played, if
// any; watch: sees every presented frame, if given.
int Run(const Script& script, const std::vector<TimedInput>& byFrame, const std::string& file, bool print,
        const Watcher& watch) {
    // Stopping signals end the run as the frame limit does, so a home folder
    // of the run's own is still removed; a closed output fails a write
    // instead of ending the process.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, OnStopSignal);
    std::signal(SIGPIPE, SIG_IGN);
    // A run of its own, also when a process makes several (the tests).
    stopSignal = 0;
    outputError = 0;
    std::clearerr(stdout);

    std::int64_t playFrames = 0;
    std::int64_t presents = 0;
    // What the watcher threw, carried out of the program and thrown again.
    std::exception_ptr watchError;
    const auto see = [&](const Presented& frame) {
        if (!watch) return;
        try {
            watch(frame);
        } catch (...) {
            watchError = std::current_exception();
            throw StopReplay{"watch"};
        }
    };
    headless::OnPresent([&](const std::vector<headless::DrawCall>& calls) {
        ++presents;
        const std::int64_t now = Clock();
        if (IsPlayFrame(calls)) {
            ++playFrames;
            const bool last = script.frames && playFrames >= *script.frames;
            if (print && playFrames >= script.from && ((playFrames - script.from) % script.every == 0 || last)) {
                Print(PlayFrameJson(playFrames, presents, now));
            }
            for (const auto& input : byFrame) {
                if (*input.afterFrame == playFrames) Queue(input, now);
            }
            see(Presented{presents, playFrames, true, calls});
            if (last) throw StopReplay{"frames"};
        } else {
            if (print && script.screens) Print(ScreenFrameJson(calls, presents, now));
            see(Presented{presents, playFrames, false, calls});
        }
        if (presents >= MaxPresents) throw StopReplay{"runaway"};
        if (stopSignal != 0) throw StopReplay{"signal"};
        if (outputError != 0) throw StopReplay{"output"};
    });

    int status = 0;
    // Why the run ended before the program did, for a recording of it.
    std::string cut = "error";
    try {
        RunProgram();
    } catch (const headless::ProgramExit& exit) {
        if (print) Print(EndLine("exit", std::to_string(exit.status), presents));
        status = exit.status;
    } catch (const StopReplay& stop) {
        if (watchError) {
            headless::OnPresent({});
            std::rethrow_exception(watchError);
        }
        if (print) Print(EndLine(stop.reason, "", presents));
        cut = stop.reason;
        if (cut == "runaway") {
            std::fprintf(stderr, "zv-replay: stopped after %lld frames: nothing ended the run\n",
                         static_cast<long long>(MaxPresents));
            status = 3;
        } else if (cut == "signal") {
            status = 128 + stopSignal;
        }
    } catch (const PlaybackStopped& stopped) {
        const recording::PlaybackStop& stop = stopped.stop;
        switch (stop.kind) {
            case recording::PlaybackStop::Cut: Print(EndLine(stop.reason, "", presents)); break;
            case recording::PlaybackStop::Diverged:
            case recording::PlaybackStop::EndsEarly:
                Print(EndLine(stop.kind == recording::PlaybackStop::Diverged ? "diverged" : "early", "", presents));
                std::fprintf(stderr, "zv-replay: %s: %s\n", file.c_str(), stop.message.c_str());
                status = stop.kind == recording::PlaybackStop::Diverged ? DivergedStatus : EndsEarlyStatus;
                break;
            case recording::PlaybackStop::Viewer: break;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zv-replay: %s\n", error.what());
        status = 1;
    }
    if (playingBack) {
        recording::StopPlayback();
        playingBack = false;
    } else if (!file.empty()) {
        recording::StopRecording(cut);
    }
    headless::OnPresent({});
    if (std::fflush(stdout) != 0 && outputError == 0) outputError = errno;
    // A reader that stopped reading (zv-replay ... | head) is no fault.
    if (outputError != 0 && outputError != EPIPE) {
        std::fprintf(stderr, "zv-replay: cannot write the output: %s\n", std::strerror(outputError));
        status = 1;
    }
    return status;
}

}  // namespace

int RunScript(const Script& script, const std::string& recordPath) {
    headless::Reset();
    headless::LimitRecording(KeptDrawCalls);
    const std::vector<TimedInput> byFrame = QueueScript(script);
    if (!recordPath.empty()) {
        recording::RecordingSetup setup;
        setup.program = "zv-replay";
        setup.game = ZV_VERSION;
        // "Easy" of "Easy Difficulty": every run starts there.
        const std::string difficulty = DifficultyNames[static_cast<std::size_t>(gSession.difficulty)];
        setup.difficulty = difficulty.substr(0, difficulty.find(' '));
        setup.digestFields = DigestFields();
        setup.digest = &HashGameState;
        std::string error;
        if (!recording::StartRecording(recordPath, setup, error)) {
            std::fprintf(stderr, "zv-replay: cannot write the recording %s: %s\n", recordPath.c_str(), error.c_str());
            return 1;
        }
    }
    return Run(script, byFrame, recordPath, true, {});
}

int WatchScript(const Script& script, const Watcher& watch) {
    headless::Reset();
    headless::LimitRecording(KeptDrawCalls);
    return Run(script, QueueScript(script), "", false, watch);
}

int RunRecording(const recording::Recording& recording, const std::string& name, const Script& output) {
    headless::Reset();
    headless::LimitRecording(KeptDrawCalls);
    recording::PlaybackSetup setup;
    setup.digest = &HashGameState;
    setup.onStop = [](const recording::PlaybackStop& stop) -> int { throw PlaybackStopped{stop}; };
    recording::StartPlayback(recording, setup);
    playingBack = true;
    return Run(output, {}, name, true, {});
}

}  // namespace replay
