// Effect synthesis timings: every effect of the table rendered from scratch,
// the worst frame of the game (a debris burst: seven debris effects in one
// frame) with and without the memo, and one effect taken from the memo.
//
// The "engine" variants load every image into the real sound engine (run
// without a device), so they include the copy of the samples; the others
// are the synthesis alone.

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sound/effects.h"
#include "sound/image.h"
#include "sound/params.h"
#include "sound/random.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Output samples times sub-samples: the oscillator sub-steps of one effect.
double SubSteps(const EffectSpec& e) {
    RandomGenerator g;
    std::vector<std::uint8_t> image;
    const EffectFacts facts = MakeEffectImage(g, e.seed, e.mutations, image);
    return static_cast<double>(facts.samples) * facts.subSampleCount;
}

void Uncached(benchmark::State& state, EffectSpec e) {
    UseEffectMemo(false);
    for (auto _ : state) {
        SynthesizeEffect(e);
        benchmark::DoNotOptimize(gRandom);
    }
    UseEffectMemo(true);
    // CPU time per oscillator sub-step (printed with an SI prefix: 9.5n is
    // 9.5 nanoseconds).
    state.counters["per_substep"] = benchmark::Counter(
        SubSteps(e),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void WorstFrame(benchmark::State& state, bool cached) {
    UseEffectMemo(cached);
    for (auto _ : state) {
        for (int i = 0; i < 7; ++i) SynthesizeEffect(EffectDebris);
        benchmark::DoNotOptimize(gRandom);
    }
    UseEffectMemo(true);
}

// The same frame with the image copied into the sound engine each time.
void WorstFrameWithEngine(benchmark::State& state, bool cached) {
    headless::EnableSoundEngine(true);
    if (!StartSoundOutput()) {
        state.SkipWithError("the sound engine did not start");
        return;
    }
    WorstFrame(state, cached);
    StopSoundOutput();
    headless::EnableSoundEngine(false);
}

void FromMemo(benchmark::State& state, EffectSpec e) {
    for (auto _ : state) {
        SynthesizeEffect(e);
        benchmark::DoNotOptimize(gRandom);
    }
}

}  // namespace

int main(int argc, char** argv) {
    StartEffectMemo();
    if (!WaitForEffectMemo()) return 1;

    for (const EffectSpec& e : EffectTable) {
        benchmark::RegisterBenchmark((std::string("SynthesizeUncached/") + e.name).c_str(),
                                     Uncached, e)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("WorstFrame/DebrisTimesSeven/uncached", WorstFrame, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WorstFrame/DebrisTimesSeven/cached", WorstFrame, true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("WorstFrame/DebrisTimesSeven/uncached/engine", WorstFrameWithEngine,
                                 false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WorstFrame/DebrisTimesSeven/cached/engine", WorstFrameWithEngine,
                                 true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SynthesizeFromMemo/EffectDebris", FromMemo, EffectDebris)
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("SynthesizeFromMemo/EffectPause", FromMemo, EffectPause)
        ->Unit(benchmark::kNanosecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
