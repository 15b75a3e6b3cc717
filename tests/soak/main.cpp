// zv-soak: runs of the whole program on the headless backend, played by a
// seeded player, every invariant checked after every frame, until the time
// is up or something breaks; or one saved script played with the same
// checks. A failure names the seed, the frame, the invariant and the script
// that reproduces it.
#include "tests/soak/soak.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
#include <sanitizer/common_interface_defs.h>
// Either branch defines the same macro, which selects the sanitizer's death callback over handlers
// for the crash signals. Clang's __has_feature gets an #if of its own, since a preprocessor
// without it could not parse the call.
#define ZV_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define ZV_SOAK_SANITIZED 1
#endif
#endif

namespace {

constexpr char Usage[] =
    "usage: zv-soak [--seconds N] [--seed S] [--runs N] [--out DIR] [--keep] [--frames]\n"
    "       zv-soak --script FILE\n"
    "  --seconds N  start runs until N seconds have passed (default 60)\n"
    "  --seed S     the first run's seed; run i has seed S + i (default: from the clock)\n"
    "  --runs N     stop after N runs\n"
    "  --out DIR    where scripts are written (default zv-soak-out); a failing run's\n"
    "               script and home folder are kept there\n"
    "  --keep       keep every run's script\n"
    "  --frames     also write each run's state after every frame of play (SEED.jsonl)\n"
    "  --script F   play a saved script with every check\n";

// A run that presents no frame for this long has hung.
constexpr unsigned HangSeconds = 300;

// Writes text to standard error from a handler.
void Say(const char* text) {
    // Uses write and no stdio, because the process may have been interrupted while holding a stdio
    // lock.
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(STDERR_FILENO, text, left);
        // An error ends the output instead of being retried, so a handler cannot loop here for
        // good.
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Formats by hand because printf may not be called from a signal handler. Digits come out lowest
// first, 305 as 5, 0, 3, and are then copied in reverse.
void SayNumber(std::int64_t value) {
    char digits[24];
    int n = 0;
    // The negation is done unsigned, since the lowest int64 has no positive counterpart and
    // negating it signed would overflow.
    std::uint64_t v = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    char text[26];
    int k = 0;
    if (value < 0) text[k++] = '-';
    while (n > 0) text[k++] = digits[--n];
    text[k] = '\0';
    Say(text);
}

// The run in progress, as the process dies.
void SayWhereItDied(const char* why) {
    const soak::Progress& p = soak::gProgress;
    // A death outside a run has no frame or script to name, so nothing is printed.
    if (!p.running) return;
    Say("zv-soak: FAILED: ");
    // Zero stands for no seed: main refuses --seed 0, and a seed taken from the clock is at least
    // 1.
    if (p.seed != 0) {
        Say("seed ");
        SayNumber(static_cast<std::int64_t>(p.seed));
        Say(", ");
    }
    Say("frame ");
    SayNumber(p.present);
    Say(" (play frame ");
    SayNumber(p.playFrame);
    Say(", ");
    SayNumber(p.nowMs);
    Say(" ms): ");
    Say(why);
    Say("\nzv-soak: script: ");
    Say(p.script);
    Say("\n");
}

#ifdef ZV_SOAK_SANITIZED
void OnSanitizerDeath() { SayWhereItDied("the sanitizer's report above"); }
#endif

// Reports the run, then lets the process die by the default action, so the parent still sees a
// death by signal. A hang is turned into an abort.
void OnFatalSignal(int signal) {
    SayWhereItDied(signal == SIGALRM ? "no frame presented for a long time (hung)" : strsignal(signal));
    // Reset before the abort below, which would otherwise enter this handler again and report the
    // death twice.
    std::signal(SIGABRT, SIG_DFL);
    std::signal(signal, SIG_DFL);
    if (signal == SIGALRM) std::abort();
    std::raise(signal);
}

// Accepts a whole decimal number only: "60s" fails because parsing stops at the s. A null text,
// meaning an option without its value, is refused as well. The value may be overwritten even when
// the answer is false.
bool ParseCount(const char* text, std::uint64_t& value) {
    // strtoull would accept "-1" and wrap it to a huge count, so the minus sign is refused
    // beforehand.
    if (text == nullptr || *text == '\0' || *text == '-') return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // look like a failure.
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0';
}

void PrintFailure(const soak::Outcome& outcome, std::uint64_t seed, bool generated) {
    std::fprintf(stderr, "zv-soak: FAILED: ");
    if (generated) std::fprintf(stderr, "seed %llu, ", static_cast<unsigned long long>(seed));
    std::fprintf(stderr, "frame %lld (play frame %lld, %lld ms): %s\n", static_cast<long long>(outcome.present),
                 static_cast<long long>(outcome.playFrame), static_cast<long long>(outcome.nowMs),
                 outcome.invariant.c_str());
    std::fprintf(stderr, "zv-soak: script: %s\n", outcome.script.c_str());
    std::fprintf(stderr, "zv-soak: check it again: zv-soak --script %s\n", outcome.script.c_str());
    // A run that broke before any play has play frame 0; the suggested command then asks for frame
    // 1.
    const long long frame = std::max<long long>(outcome.playFrame, 1);
    std::fprintf(stderr, "zv-soak: the state at the last frame of play: zv-replay --from %lld --frames %lld %s\n",
                 frame, frame, outcome.script.c_str());
}

void PrintCounts(const soak::Counts& c, double seconds) {
    const auto share = [&](std::int64_t part) {
        // Shares are of the frames of play, not of all frames presented: 50 of 200 gives 25.
        // Without any play they are 0, which avoids a division by zero.
        return c.playFrames ? 100.0 * static_cast<double>(part) / static_cast<double>(c.playFrames) : 0.0;
    };
    std::printf(
        "zv-soak: %lld runs in %.0f s: %lld frames, %lld of play (Easy %.0f%%, Medium %.0f%%, Hard %.0f%%), "
        "highest level %lld\n",
        static_cast<long long>(c.runs), seconds, static_cast<long long>(c.presents),
        static_cast<long long>(c.playFrames), share(c.playFramesAt[0]), share(c.playFramesAt[1]),
        share(c.playFramesAt[2]), static_cast<long long>(c.highestLevel));
    std::printf(
        "zv-soak: %lld title screens, %lld level summaries, %lld game overs, %lld names entered, "
        "%lld leaderboards, %lld clears asked (%lld done), %lld pauses, %lld About boxes\n",
        static_cast<long long>(c.titles), static_cast<long long>(c.summaries), static_cast<long long>(c.gameOvers),
        static_cast<long long>(c.names), static_cast<long long>(c.leaderboards), static_cast<long long>(c.clearsAsked),
        static_cast<long long>(c.clearsDone), static_cast<long long>(c.pauses), static_cast<long long>(c.aboutBoxes));
}

}  // namespace

// Exit status: 0 when every invariant held or help was asked for, 1 for a failed run or an output
// folder that cannot be made, 2 for a bad argument, 130 when stopped by a signal.
int main(int argc, char** argv) {
    std::uint64_t seconds = 60;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    std::uint64_t runs = 0;  // 0: no limit
    std::string out = "zv-soak-out";
    std::string scriptPath;
    bool keep = false;
    bool frames = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Null when the option is the last argument; each option that needs a value tests for
        // that. The extra ++i then steps over the value.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (arg == "--seconds") {
            ok = ParseCount(value, seconds), ++i;
        } else if (arg == "--seed") {
            ok = ParseCount(value, seed) && seed != 0, seedGiven = true, ++i;
        } else if (arg == "--runs") {
            // Zero means no limit inside the program, so it is refused as an argument.
            ok = ParseCount(value, runs) && runs > 0, ++i;
        } else if (arg == "--out") {
            ok = value != nullptr && *value != '\0', out = value ? value : "", ++i;
        } else if (arg == "--script") {
            ok = value != nullptr && *value != '\0', scriptPath = value ? value : "", ++i;
        } else if (arg == "--keep") {
            keep = true;
        } else if (arg == "--frames") {
            frames = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "zv-soak: bad argument '%s'\n%s", arg.c_str(), Usage);
            return 2;
        }
    }

#ifdef ZV_SOAK_SANITIZED
    // The sanitizer handles the crash signals itself. Handlers of our own would replace its
    // report, so only the callback is added here.
    __sanitizer_set_death_callback(OnSanitizerDeath);
#else
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, OnFatalSignal);
#endif
    std::signal(SIGABRT, OnFatalSignal);
    std::signal(SIGALRM, OnFatalSignal);

    if (!scriptPath.empty()) {
        // Set before the run so that a hang ahead of the first frame is caught too, and cleared
        // afterwards so that it cannot fire once the run is over.
        alarm(HangSeconds);
        const soak::Outcome outcome = soak::RunSavedScript(scriptPath);
        alarm(0);
        if (outcome.failed) {
            PrintFailure(outcome, 0, false);
            return 1;
        }
        std::printf("zv-soak: %s: every invariant held over %lld frames\n", scriptPath.c_str(),
                    static_cast<long long>(outcome.present));
        return 0;
    }

    if (!seedGiven) {
        const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
        // The process number is mixed in so that runs started at the same moment are likely to
        // differ. The remainder plus 1 keeps the seed within 1 to 1000000000000, never 0.
        seed =
            (static_cast<std::uint64_t>(ticks) ^ (static_cast<std::uint64_t>(getpid()) << 32)) % 1000000000000ull + 1;
    }
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "zv-soak: cannot make %s: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }
    std::printf("zv-soak: seeds from %llu, for %llu s, scripts in %s\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(seconds), out.c_str());
    // Flushed now, because a death by signal would lose whatever is still buffered, including the
    // first seed.
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    soak::Counts total;
    for (std::uint64_t i = 0; runs == 0 || i < runs; ++i) {
        // The time limit applies only without --runs, and only between runs: a run started just
        // before the limit is played to its end.
        if (runs == 0 && elapsed() >= static_cast<double>(seconds)) break;
        const std::uint64_t runSeed = seed + i;
        alarm(HangSeconds);
        const soak::Outcome outcome = soak::RunSeed(runSeed, out, keep, frames);
        alarm(0);
        // Added before the outcome is looked at, so the totals printed for a stopped or failed run
        // include it.
        total.Add(outcome.counts);
        if (outcome.stopped) {
            PrintCounts(total, elapsed());
            std::printf("zv-soak: stopped by a signal\n");
            // The shell's convention for an interrupted program: 128 plus 2, the number of SIGINT.
            return 130;
        }
        if (outcome.failed) {
            PrintCounts(total, elapsed());
            // The counts go to stdout and the failure to stderr; flushing keeps them in this order
            // when both lead to one place.
            std::fflush(stdout);
            PrintFailure(outcome, runSeed, true);
            std::fprintf(stderr, "zv-soak: generate it again: zv-soak --seed %llu --runs 1 --out DIR\n",
                         static_cast<unsigned long long>(runSeed));
            return 1;
        }
    }
    PrintCounts(total, elapsed());
    std::printf("zv-soak: every invariant held\n");
    return 0;
}
