// One whole frame of play on the Qt backend: PlayFrame with its DrawWorld,
// painted onto the back buffer under Qt's offscreen platform, with the
// field shown at 800 x 600 (the window as it opens) and as full screen
// shows it at 1920 x 1080 and 3840 x 2160 (SetShownSize: the field at 1.8
// and 3.6 times, between bars). Present is what the window's paint then
// does with the frame at that size (the bars and the field, copied into an
// image of the shown size); PresentFrame's wait for the display is not
// part of either.
//
// Two scenes, each restored before every iteration outside the timed part
// (game state, entity tables and the shared random generator), so every
// iteration plays the same frame:
// - quiet: the first level after its grace period, the ship and five
//   submarines;
// - worst: seventeen submarines, all 21 mines (one of them hitting the ship),
//   17 explosions under way, every floating text: the hit's debris burst
//   fills the particle table and loads seven debris effects from the effect
//   memo into the sound engine (running without a device).
#include "game/game.h"
#include "platform/qt/qt_backend.h"
#include "game/play.h"
#include "game/session.h"
#include "platform/audio/engine.h"
#include "platform/platform.h"
#include "shell/settings.h"
#include "sound/effects.h"
#include "sound/random.h"

#include "bench/scene.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include <QImage>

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

void PlayOneFrame(benchmark::State& state, const Scene& scene, ShownSize size) {
    qtbackend::SetShownSize(size.width, size.height);
    for (auto _ : state) {
        state.PauseTiming();
        Restore(scene);
        state.ResumeTiming();
        PlayFrame();
    }
}

// The frame of the worst scene, shown at the size.
void PresentOneFrame(benchmark::State& state, const Scene& scene, ShownSize size) {
    qtbackend::SetShownSize(size.width, size.height);
    Restore(scene);
    PlayFrame();
    QImage shown;
    for (auto _ : state) qtbackend::PaintShownFrame(shown);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!SetUpApplication() || !OpenGameWindow(GameTitle) || !PrepareDrawingSystem() || !OpenGameScreen()) {
        std::fputs("bench_game: the Qt backend did not start\n", stderr);
        return 1;
    }
    for (std::size_t i = 0; i < FontSettings.size(); ++i) {
        PrepareFont(static_cast<int>(i), FontFamily, FontSettings[i].size, FontSettings[i].bold);
    }
    StartKeyboard();
    if (!audio::StartEngine(false)) {
        std::fputs("bench_game: the sound engine did not start\n", stderr);
        return 1;
    }
    StartEffectMemo();
    if (!WaitForEffectMemo()) return 1;

    const Scene quiet = QuietScene();
    const Scene worst = WorstScene();
    if (!WorstFrameIsAsDescribed(worst)) {
        std::fputs("bench_game: the worst scene does not play as described\n", stderr);
        return 1;
    }

    for (const ShownSize& size : ShownSizes) {
        const std::string name = SizeName(size);
        benchmark::RegisterBenchmark(("PlayFrame/quiet/" + name).c_str(), PlayOneFrame, quiet, size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("PlayFrame/worst/" + name).c_str(), PlayOneFrame, worst, size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Present/" + name).c_str(), PresentOneFrame, worst, size)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopSoundOutput();
    ShutDownWindow();
    return 0;
}
