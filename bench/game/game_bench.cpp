// Frames of the game on the Qt backend, painted onto the back buffer under
// Qt's offscreen platform, with the field shown at 800 x 600 (the window
// as it opens) and as full screen shows it at 1920 x 1080 and 3840 x 2160
// (SetShownSize: the field at 1.8 and 3.6 times, between bars).
//
// PlayFrame (with its DrawWorld) in two scenes; the game state, entity
// tables and shared random generator are restored before every iteration,
// outside the timed part:
// - quiet: the first level after its grace period, the ship and five
//   submarines, frame after frame: 64 consecutive frames, played in turn
//   (each differs from the one before, as in play);
// - worst: seventeen submarines, all 21 mines (one of them hitting the
//   ship), 17 explosions under way, every floating text: the hit's debris
//   burst fills the particle table and loads seven debris effects from the
//   effect memo into the sound engine (running without a device). Timed
//   after a frame of the quiet scene, so nothing of the frame before can be
//   kept; "cold" also forgets every text the drawing cache kept, and
//   "uncached" paints with the drawing cache off, every call as it comes.
// Present is what the window's paint does with a whole frame (the bars and
// the field, copied into an image of the shown size).
//
// The waiting screens, at 800 x 600: one pass of the pause, leaderboard and
// game-over steps (drawing, PresentFrame into the offscreen window, the
// keyboard), with the drawing cache and without it; and the title screen
// over a whole pulse of its prompt (170 passes), per pass. PresentFrame's
// wait for the display is sleeping, so the CPU time (of the main thread)
// leaves it out.
#include "bench/scene.h"
#include "game/game.h"
#include "game/play.h"
#include "game/session.h"
#include "platform/audio/engine.h"
#include "platform/platform.h"
#include "platform/qt/qt_backend.h"
#include "platform/services.h"
#include "records/leaderboard.h"
#include "records/records.h"
#include "shell/settings.h"
#include "shell/shell_internal.h"
#include "sound/effects.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::Capture;
using bench::QuietScene;
using bench::Restore;
using bench::Scene;
using bench::WorstScene;

template <typename Table>
int CountActive(const Table& table) {
    int n = 0;
    for (const auto& slot : table) n += slot.active != 0;
    return n;
}

// What one frame of the worst scene must do, checked once before timing.
bool WorstFrameIsAsDescribed(const Scene& scene) {
    Restore(scene);
    const std::int64_t lives = gSession.lives;
    PlayFrame();
    return gTables.submarineCount == MaxSubmarines && CountActive(gTables.submarines) == MaxSubmarines &&
           gSession.lives == lives - 1 && gSession.sinking && CountActive(gTables.mines) == MineSlots - 1 &&
           CountActive(gTables.particles) == ParticleSlots && CountActive(gTables.texts) == FloatingTextSlots;
}

// The quiet scene and the frames after it.
std::vector<Scene> QuietFrames(int count) {
    std::vector<Scene> scenes{QuietScene()};
    for (int i = 1; i < count; ++i) {
        Restore(scenes.back());
        PlayFrame();
        scenes.push_back(Capture());
    }
    return scenes;
}

// The shown sizes: the window as it opens, and full screen on the two
// common screens.
struct ShownSize {
    int width;
    int height;
};
constexpr ShownSize ShownSizes[] = {{800, 600}, {1920, 1080}, {3840, 2160}};

std::string SizeName(const ShownSize& size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

void PlayConsecutiveFrames(benchmark::State& state, const std::vector<Scene>& scenes, ShownSize size) {
    qtbackend::SetShownSize(size.width, size.height);
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Restore(scenes[next]);
        next = (next + 1) % scenes.size();
        state.ResumeTiming();
        PlayFrame();
    }
}

enum class Cache { Warm, Cold, Off };

// The worst frame after a frame of the quiet scene.
void PlayWorstFrame(benchmark::State& state, const Scene& worst, const Scene& quiet, ShownSize size, Cache cache) {
    qtbackend::SetShownSize(size.width, size.height);
    qtbackend::SetDrawingCache(cache != Cache::Off);
    for (auto _ : state) {
        state.PauseTiming();
        Restore(quiet);
        PlayFrame();
        if (cache == Cache::Cold) qtbackend::ForgetDrawingCache();
        Restore(worst);
        state.ResumeTiming();
        PlayFrame();
    }
    qtbackend::SetDrawingCache(true);
}

// The frame of the worst scene, shown at the size.
void PresentOneFrame(benchmark::State& state, const Scene& scene, ShownSize size) {
    qtbackend::SetShownSize(size.width, size.height);
    Restore(scene);
    PlayFrame();
    QImage shown;
    for (auto _ : state) qtbackend::PaintShownFrame(shown);
}

// ---------------------------------------------------------------- screens

// The title screen ends when Return is held: after this many presents.
int presents = 0;
int returnAfter = 0;
void CountedPresent() {
    BackendServices().presentFrame();
    ++presents;
}
bool HeldAfterPresents(Key key) {
    return key == Key::Return ? presents >= returnAfter : BackendServices().isKeyHeld(key);
}

// One step of a waiting screen per iteration, at 800 x 600.
void WaitingScreen(benchmark::State& state, const std::function<void()>& step, bool cache) {
    qtbackend::SetShownSize(800, 600);
    qtbackend::SetDrawingCache(cache);
    step();
    for (auto _ : state) step();
    qtbackend::SetDrawingCache(true);
}

constexpr int PromptPulse = 170;

// A title screen over one pulse of its prompt per iteration, after one
// pulse first; the time of a pass.
void TitleScreen(benchmark::State& state, bool cache) {
    PlatformServices table = BackendServices();
    table.presentFrame = &CountedPresent;
    table.isKeyHeld = &HeldAfterPresents;
    UsePlatformServices(&table);
    qtbackend::SetShownSize(800, 600);
    qtbackend::SetDrawingCache(cache);
    returnAfter = presents + PromptPulse;
    RunTitleScreen();
    for (auto _ : state) {
        returnAfter = presents + PromptPulse;
        RunTitleScreen();
    }
    state.counters["per pass"] =
        benchmark::Counter(PromptPulse, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    qtbackend::SetDrawingCache(true);
    UsePlatformServices(nullptr);
}

void RegisterScreens() {
    for (const bool cache : {true, false}) {
        const std::string suffix = cache ? "" : "/uncached";
        benchmark::RegisterBenchmark(("Screen/title" + suffix).c_str(), TitleScreen, cache)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(2);
        const std::pair<const char*, std::function<void()>> steps[] = {
            {"pause", [] { PauseStep(); }},
            {"leaderboard", [] { LeaderboardStep(); }},
            {"game-over", [] { GameOverStep(123456); }},
        };
        for (const auto& [name, step] : steps) {
            // Two seconds of frames (the CPU time alone would take minutes).
            benchmark::RegisterBenchmark(("Screen/" + std::string(name) + suffix).c_str(), WaitingScreen, step, cache)
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(120);
        }
    }
}

bool StartBackend() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!SetUpApplication() || !OpenGameWindow(GameTitle) || !PrepareDrawingSystem() || !OpenGameScreen()) {
        std::fputs("bench_game: the Qt backend did not start\n", stderr);
        return false;
    }
    PrepareGameFonts();
    StartKeyboard();
    if (!audio::StartEngine(false)) {
        std::fputs("bench_game: the sound engine did not start\n", stderr);
        return false;
    }
    StartEffectMemo();
    return WaitForEffectMemo();
}

}  // namespace

int main(int argc, char** argv) {
    if (!StartBackend()) return 1;
    const std::vector<Scene> quiet = QuietFrames(64);
    const Scene worst = WorstScene();
    if (!WorstFrameIsAsDescribed(worst)) {
        std::fputs("bench_game: the worst scene does not play as described\n", stderr);
        return 1;
    }
    // The game over follows a game; no score here takes a row.
    for (LeaderboardEntry& row : gLeaderboard) row = {"CAPTAIN", 999999};

    for (const ShownSize& size : ShownSizes) {
        const std::string name = SizeName(size);
        benchmark::RegisterBenchmark(("PlayFrame/quiet/" + name).c_str(), PlayConsecutiveFrames, quiet, size)
            ->Unit(benchmark::kMicrosecond);
        for (const auto& [cache, label] : {std::pair{Cache::Warm, ""}, std::pair{Cache::Cold, "/cold"},
                                           std::pair{Cache::Off, "/uncached"}}) {
            benchmark::RegisterBenchmark(("PlayFrame/worst/" + name + label).c_str(), PlayWorstFrame, worst,
                                         quiet.front(), size, cache)
                ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark(("Present/" + name).c_str(), PresentOneFrame, worst, size)
            ->Unit(benchmark::kMicrosecond);
    }
    RegisterScreens();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopSoundOutput();
    ShutDownWindow();
    return 0;
}
