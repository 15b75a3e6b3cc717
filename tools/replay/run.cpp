#include "tools/replay/run.h"

#include "app/recording_setup.h"
#include "platform/headless/headless.h"
#include "platform/recording/playback.h"
#include "platform/recording/recorder.h"
#include "shell/shell.h"
#include "tools/replay/state_json.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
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

// One run of the program: what it is given, and what it has shown so far.
struct Run {
    Run(const Script& script, std::vector<TimedInput> byFrame, std::string file, bool print, Watcher watch)
        : script(script), byFrame(std::move(byFrame)), file(std::move(file)), print(print), watch(std::move(watch)) {}

    const Script& script;
    std::vector<TimedInput> byFrame;  // inputs queued as their play frame presents
    std::string file;                 // the recording written or played, if any
    bool print;                       // the output is printed
    Watcher watch;                    // sees every presented frame, if given
    std::int64_t playFrames = 0;
    std::int64_t presents = 0;
    // What the watcher threw, carried out of the program and thrown again.
    std::exception_ptr watchError;
    // Why the run ended before the program did, for a recording of it.
    std::string cut = "error";
};

// Stopping signals end the run as the frame limit does, so a home folder
// of the run's own is still removed; a closed output fails a write instead
// of ending the process. A run of its own, also when a process makes
// several (the tests).
void PrepareRun() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, OnStopSignal);
    std::signal(SIGPIPE, SIG_IGN);
    stopSignal = 0;
    outputError = 0;
    std::clearerr(stdout);
}

void ShowToWatcher(Run& run, const Presented& frame) {
    if (!run.watch) return;
    try {
        run.watch(frame);
    } catch (...) {
        run.watchError = std::current_exception();
        throw StopReplay{"watch"};
    }
}

// The present hook: the frame's line, the inputs timed by it, the watcher,
// and the reasons to end the run here.
void SeeFrame(Run& run, const std::vector<headless::DrawCall>& calls) {
    ++run.presents;
    const std::int64_t now = Clock();
    const Script& script = run.script;
    if (IsPlayFrame(calls)) {
        ++run.playFrames;
        const bool last = script.frames && run.playFrames >= *script.frames;
        if (run.print && run.playFrames >= script.from && ((run.playFrames - script.from) % script.every == 0 || last)) {
            Print(PlayFrameJson(run.playFrames, run.presents, now));
        }
        for (const auto& input : run.byFrame) {
            if (*input.afterFrame == run.playFrames) Queue(input, now);
        }
        ShowToWatcher(run, Presented{run.presents, run.playFrames, true, calls});
        if (last) throw StopReplay{"frames"};
    } else {
        if (run.print && script.screens) Print(ScreenFrameJson(calls, run.presents, now));
        ShowToWatcher(run, Presented{run.presents, run.playFrames, false, calls});
    }
    if (run.presents >= MaxPresents) throw StopReplay{"runaway"};
    if (stopSignal != 0) throw StopReplay{"signal"};
    if (outputError != 0) throw StopReplay{"output"};
}

// The run stopped before the program ended: its end line and status.
int Stopped(Run& run, const StopReplay& stop) {
    if (run.watchError) {
        headless::OnPresent({});
        std::rethrow_exception(run.watchError);
    }
    if (run.print) Print(EndLine(stop.reason, "", run.presents));
    run.cut = stop.reason;
    if (run.cut == "runaway") {
        std::fprintf(stderr, "zv-replay: stopped after %lld frames: nothing ended the run\n",
                     static_cast<long long>(MaxPresents));
        return 3;
    }
    return run.cut == "signal" ? 128 + stopSignal : 0;
}

// The playback stopped before the program ended: its end line and status.
int PlaybackStoppedAt(const Run& run, const recording::PlaybackStop& stop) {
    switch (stop.kind) {
        case recording::PlaybackStop::Cut: Print(EndLine(stop.reason, "", run.presents)); break;
        case recording::PlaybackStop::Diverged: Print(EndLine("diverged", "", run.presents)); break;
        case recording::PlaybackStop::EndsEarly: Print(EndLine("early", "", run.presents)); break;
        case recording::PlaybackStop::Viewer: break;
    }
    return recorded::StatusOfStop(stop, "zv-replay", run.file);
}

// The program from start to end, however it ends; the run's status.
int RunToItsEnd(Run& run) {
    try {
        RunProgram();
    } catch (const headless::ProgramExit& exit) {
        if (run.print) Print(EndLine("exit", std::to_string(exit.status), run.presents));
        return exit.status;
    } catch (const StopReplay& stop) {
        return Stopped(run, stop);
    } catch (const PlaybackStopped& stopped) {
        return PlaybackStoppedAt(run, stopped.stop);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zv-replay: %s\n", error.what());
    }
    return 1;
}

// The layer around the backend taken off, the hook removed, the output
// flushed; status stays unless the output or the recording could not be
// written (the recorder has said why).
int FinishRun(const Run& run, int status) {
    if (playingBack) {
        recording::StopPlayback();
        playingBack = false;
    } else if (!run.file.empty()) {
        recording::StopRecording(run.cut);
        if (recording::RecordingFailed() && status == 0) status = 1;
    }
    headless::OnPresent({});
    if (std::fflush(stdout) != 0 && outputError == 0) outputError = errno;
    // A reader that stopped reading (zv-replay ... | head) is no fault.
    if (outputError != 0 && outputError != EPIPE) {
        std::fprintf(stderr, "zv-replay: cannot write the output: %s\n", std::strerror(outputError));
        return 1;
    }
    return status;
}

// Runs the program on the headless backend (reset by the caller, with any
// layer set up).
int RunProgramOnce(Run& run) {
    PrepareRun();
    headless::OnPresent([&run](const std::vector<headless::DrawCall>& calls) { SeeFrame(run, calls); });
    const int status = RunToItsEnd(run);
    return FinishRun(run, status);
}

}  // namespace

int RunScript(const Script& script, const std::string& recordPath, bool replace) {
    headless::Reset();
    headless::LimitRecording(KeptDrawCalls);
    const std::vector<TimedInput> byFrame = QueueScript(script);
    if (!recordPath.empty()) {
        const recording::Started started = recorded::StartRecordingInto(recordPath, "zv-replay", replace);
        if (started == recording::Started::Exists) return recorded::RecordingExistsStatus;
        if (started != recording::Started::Yes) return 1;
    }
    Run run(script, byFrame, recordPath, true, {});
    return RunProgramOnce(run);
}

int WatchScript(const Script& script, const Watcher& watch) {
    headless::Reset();
    headless::LimitRecording(KeptDrawCalls);
    Run run(script, QueueScript(script), {}, false, watch);
    return RunProgramOnce(run);
}

int RunRecording(const recording::Recording& game, const std::string& name, const Script& output) {
    headless::Reset();
    headless::LimitRecording(KeptDrawCalls);
    recorded::StartPlaying(game,
                           [](const recording::PlaybackStop& stop) -> int { throw PlaybackStopped{stop}; });
    playingBack = true;
    Run run(output, {}, name, true, {});
    return RunProgramOnce(run);
}

}  // namespace replay
