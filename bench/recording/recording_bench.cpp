// What recording a game costs in a frame: one frame of play (PlayFrame with
// its DrawWorld, then PresentFrame) on the headless backend, with and
// without the recording layer around it, and the state digest alone. The
// headless backend draws nothing, so the difference is the layer's own
// work: forwarding every call, noting the results, hashing the game state,
// writing the frame's line to the file.
//
// Two scenes, each restored before every iteration outside the timed part
// (game state, entity tables, shared random generator):
// - quiet: the first level after its grace period, the ship and five
//   submarines;
// - busy: level 27 on Hard, seventeen submarines, mines in every slot.
#include "app/recording_setup.h"
#include "game/digest.h"
#include "game/game.h"
#include "game/play.h"
#include "game/session.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/recording/format.h"
#include "platform/recording/recorder.h"
#include "shell/settings.h"
#include "sound/effects.h"
#include "sound/random.h"

#include "bench/scene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bench::Capture;
using bench::QuietScene;
using bench::Restore;
using bench::Scene;

Scene BusyScene() {
    bench::StartBusyLevel();
    for (int i = 0; i < MineSlots; ++i) {
        gTables.mines[static_cast<std::size_t>(i)] = Mine{15.0f + 37 * i, 200.0f + 11 * i, 1};
    }
    return Capture();
}

std::string file;

void Frame(benchmark::State& state, const Scene& scene, bool recorded) {
    if (recorded && recorded::StartRecordingInto(file, "bench_record", true) != recording::Started::Yes) {
        state.SkipWithError("cannot write the recording");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Restore(scene);
        state.ResumeTiming();
        PlayFrame();
        PresentFrame();
    }
    if (recorded) recording::StopRecording("bench");
}

void Digest(benchmark::State& state, const Scene& scene) {
    Restore(scene);
    std::vector<std::uint64_t> hashes(StateFieldNames.size());
    for (auto _ : state) {
        HashGameState(hashes.data());
        benchmark::DoNotOptimize(recording::DigestText(hashes));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    file = std::string(tmp && *tmp ? tmp : "/tmp") + "/zv-bench-record-" + std::to_string(getpid()) + ".zvr";
    headless::Reset();
    headless::LimitRecording(4096);
    if (!OpenGameWindow(GameTitle) || !OpenGameScreen()) return 1;
    for (std::size_t i = 0; i < FontSettings.size(); ++i) {
        PrepareFont(static_cast<int>(i), FontFamily, FontSettings[i].size, FontSettings[i].bold);
    }
    StartEffectMemo();
    if (!WaitForEffectMemo()) return 1;

    const Scene quiet = QuietScene();
    const Scene busy = BusyScene();
    benchmark::RegisterBenchmark("Frame/quiet/plain", Frame, quiet, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Frame/quiet/recorded", Frame, quiet, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Frame/busy/plain", Frame, busy, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Frame/busy/recorded", Frame, busy, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Digest/quiet", Digest, quiet)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Digest/busy", Digest, busy)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(file.c_str());
    return 0;
}
