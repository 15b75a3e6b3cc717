// zv-replay: plays a script of timed inputs through the whole program on
// the headless backend and prints the game state after every frame of play
// as one JSON line. See README.md for the script format.
#include "platform/headless/headless.h"
#include "shell/shell.h"
#include "tools/replay/script.h"
#include "tools/replay/state_json.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// Thrown from the present hook to end the run early.
struct StopReplay {
    const char* reason;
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

// A home folder the run made for itself, removed with everything in it on
// every way out of main.
class OwnHome {
public:
    ~OwnHome() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    void Own(const std::string& path) { path_ = path; }

private:
    std::string path_;
};

void Usage() {
    std::fputs(
        "usage: zv-replay [--frames N] [--from N] [--every N] [--home DIR] [--screens] SCRIPT\n"
        "  SCRIPT    input script, '-' for standard input (format: tools/replay/README.md)\n"
        "  --frames N  end the run after N frames of play\n"
        "  --from N    print frames of play from the Nth on (default 1)\n"
        "  --every N   and then every Nth of them (default 1)\n"
        "  --home DIR  home folder of the run (where the leaderboard file lives;\n"
        "              default: a fresh folder under $TMPDIR or /tmp)\n"
        "  --screens   also print a line for every frame of another screen\n",
        stderr);
}

void Queue(const replay::TimedInput& input, std::int64_t atMs) {
    headless::RawEvent e = input.event;
    e.atMs = atMs;
    headless::Push(e);
    if (input.holdMs >= 0) {
        headless::PushKey(atMs + input.holdMs, e.key, false);
    }
}

void Print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    if (std::ferror(stdout) && outputError == 0) outputError = errno;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::int64_t> frames;
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> every;
    std::string home;
    std::string scriptPath;
    bool screens = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--frames" || arg == "--from" || arg == "--every") && i + 1 < argc) {
            char* end = nullptr;
            const long long n = std::strtoll(argv[++i], &end, 10);
            if (*end != '\0' || n < (arg == "--frames" ? 0 : 1)) {
                Usage();
                return 2;
            }
            (arg == "--frames" ? frames : arg == "--from" ? from : every) = n;
        } else if (arg == "--home" && i + 1 < argc) {
            home = argv[++i];
        } else if (arg == "--screens") {
            screens = true;
        } else if (arg == "-h" || arg == "--help") {
            Usage();
            return 0;
        } else if (scriptPath.empty() && (arg == "-" || arg.rfind("--", 0) != 0)) {
            scriptPath = arg;
        } else {
            Usage();
            return 2;
        }
    }
    if (scriptPath.empty()) {
        Usage();
        return 2;
    }

    std::string text;
    if (scriptPath == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(scriptPath, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "zv-replay: cannot read %s\n", scriptPath.c_str());
            return 2;
        }
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }

    replay::Script script;
    std::string error;
    if (!replay::ParseScript(text, script, error)) {
        std::fprintf(stderr, "zv-replay: %s: %s\n", scriptPath.c_str(), error.c_str());
        return 2;
    }
    if (frames) script.frames = frames;
    if (from) script.from = *from;
    if (every) script.every = *every;
    screens = screens || script.screens;
    OwnHome ownHome;
    if (home.empty()) {
        // Never touch the player's own leaderboard: a run without --home
        // gets a fresh, empty home folder of its own.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zv-replay-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "zv-replay: cannot create a home folder under %s\n", pattern.c_str());
            return 1;
        }
        home = pattern;
        ownHome.Own(home);
    }
    // Stopping signals end the run as the frame limit does, so the home
    // folder is still removed; a closed output fails a write instead of
    // ending the process.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, OnStopSignal);
    std::signal(SIGPIPE, SIG_IGN);
    if (home.back() != '/') home += '/';
    setenv("HOME", home.c_str(), 1);

    headless::Reset();
    headless::LimitRecording(KeptDrawCalls);
    std::vector<replay::TimedInput> byFrame;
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
            case replay::DialogAnswer::YesNo: headless::AnswerYesNo(answer.yes); break;
            case replay::DialogAnswer::Text: headless::AnswerText(answer.text); break;
            case replay::DialogAnswer::Alert: headless::AnswerAlert(answer.button); break;
        }
    }

    std::int64_t playFrames = 0;
    std::int64_t presents = 0;
    headless::OnPresent([&](const std::vector<headless::DrawCall>& calls) {
        ++presents;
        const std::int64_t now = NowMs();
        if (replay::IsPlayFrame(calls)) {
            ++playFrames;
            const bool last = script.frames && playFrames >= *script.frames;
            if (playFrames >= script.from && ((playFrames - script.from) % script.every == 0 || last)) {
                Print(replay::PlayFrameJson(playFrames, presents, now));
            }
            for (const auto& input : byFrame) {
                if (*input.afterFrame == playFrames) Queue(input, now);
            }
            if (script.frames && playFrames >= *script.frames) throw StopReplay{"frames"};
        } else if (screens) {
            Print(replay::ScreenFrameJson(calls, presents, now));
        }
        if (presents >= MaxPresents) throw StopReplay{"runaway"};
        if (stopSignal != 0) throw StopReplay{"signal"};
        if (outputError != 0) throw StopReplay{"output"};
    });

    int status = 0;
    try {
        RunProgram();
    } catch (const headless::ProgramExit& exit) {
        Print("{\"end\":\"exit\",\"status\":" + std::to_string(exit.status) + ",\"present\":" +
              std::to_string(presents) + ",\"nowMs\":" + std::to_string(NowMs()) + "}");
        status = exit.status;
    } catch (const StopReplay& stop) {
        Print("{\"end\":\"" + std::string(stop.reason) + "\",\"present\":" + std::to_string(presents) +
              ",\"nowMs\":" + std::to_string(NowMs()) + "}");
        if (std::string(stop.reason) == "runaway") {
            std::fprintf(stderr, "zv-replay: stopped after %lld frames: nothing ended the run\n",
                         static_cast<long long>(MaxPresents));
            status = 3;
        } else if (std::string(stop.reason) == "signal") {
            status = 128 + stopSignal;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zv-replay: %s\n", error.what());
        status = 1;
    }
    if (std::fflush(stdout) != 0 && outputError == 0) outputError = errno;
    // A reader that stopped reading (zv-replay ... | head) is no fault.
    if (outputError != 0 && outputError != EPIPE) {
        std::fprintf(stderr, "zv-replay: cannot write the output: %s\n", std::strerror(outputError));
        status = 1;
    }
    return status;
}
