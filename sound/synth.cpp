/*
 * Turns an effect's parameters into a list of samples, one envelope-long sound per call of
 * renderEffect. A full resetSynth derives the running state from the parameters; the loop then
 * advances pitch, duty, envelope and sweeps once per output sample and averages a run of finer
 * sub-steps. What must last from one sample to the next lives in SynthState. Noise is drawn from
 * the caller's generator, so the number and order of draws decide both the sound and the state
 * that generator is left in, which later draws continue from.
 */
#include "sound/synth.h"

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

// Truncation toward zero; values beyond the 64-bit range saturate and NaN
// gives 0, so no out-of-range conversion can occur.
std::int64_t Truncate(double x) {
    if (std::isnan(x)) return 0;
    // The bounds sit just inside the 64-bit limit of about 9.223e18, so whatever passes them can
    // be cast.
    if (x >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (x <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

// Nearest integer, halves to even (the default rounding mode).
std::int64_t Round(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (x <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
#if defined(__SSE2__) && defined(__x86_64__)
    // One instruction, rounding by the current (nearest-even) mode, where
    // llrint would be a library call once per output sample.
    return _mm_cvtsd_si64(_mm_set_sd(x));
#else
    return std::llrint(x);
#endif
}

// Sub-steps of one output sample. The oscillator, the filters and the
// phaser run in locals; the state is read before and written after.
//
// The synthesiser's hot loop, kept whole on purpose: cut into inlined
// steps it compiled to the same instructions, yet bench_sound measured the
// sawtooth effects about 9 % slower, run after run (the loop's placement in
// the code changes); over 60 lines, but one loop read top to bottom.
template <int Wave, bool LowPassOn>
double RunSubSteps(RandomGenerator& g, SynthState& s, int subSampleCount) {
    std::int64_t phase = s.phase;
    const std::int64_t period = s.period;
    // The period is fixed for the whole run of sub-steps, and StepPitch has already made it at
    // least 8, so the divisions and the modulo below cannot meet zero.
    const double periodD = static_cast<double>(period);
    const double dutyLevel = s.dutyLevel;
    const double envelopeGain = s.envelopeGain;
    double lowPassOutput = s.lowPassOutput;
    double lowPassVelocity = s.lowPassVelocity;
    double lowPassCoefficient = s.lowPassCoefficient;
    const double lowPassFactor = s.lowPassFactor;
    const double lowPassDamping = s.lowPassDamping;
    double highPassOutput = s.highPassOutput;
    const double highPassCoefficient = s.highPassCoefficient;
    const int phaserDelay = static_cast<int>(s.phaserDelay);
    int phaserWrite = s.phaserWrite;
    double* const line = s.phaserLine.data();
    double* const noise = s.noiseTable.data();

    double a = 0;
    for (int i = 0; i < subSampleCount; ++i) {
        ++phase;
        if (phase >= period) {
            // Usually the phase has just reached the period; a shrinking
            // period can leave it further out.
            phase = phase == period ? 0 : phase % period;
            // A new period gets 32 fresh noise values. How often this happens depends on the
            // pitch, so a change to the period arithmetic also changes how many draws are taken
            // from g.
            if constexpr (Wave == NoiseWave) {
                for (int k = 0; k < 32; ++k) noise[k] = DrawSigned(g);
            }
        }
        double x;
        if constexpr (Wave == SquareWave) {
            // With period 8 and dutyLevel 0.25, phases 0 and 1 give 0.5 and phases 2 to 7 give
            // -0.5.
            const double f = static_cast<double>(phase) / periodD;
            x = dutyLevel > f ? 0.5 : -0.5;
        } else if constexpr (Wave == SawtoothWave) {
            const double f = static_cast<double>(phase) / periodD;
            x = 1 - (f + f);
        } else if constexpr (Wave == SineWave) {
            const double f = static_cast<double>(phase) / periodD;
            x = std::sin((f + f) * 3.141592653589793);
        } else {
            // 0 <= phase < period: a 32-bit division whenever it fits.
            x = period <= 0x3FFFFFF
                    ? noise[static_cast<std::uint32_t>(phase * 32) / static_cast<std::uint32_t>(period)]
                    : noise[(phase * 32) / period];
        }

        // The previous low-pass output is kept because both filters need it: the low-pass moves
        // away from it, and the high-pass takes only the change since then, even with the low-pass
        // off.
        const double o = lowPassOutput;
        lowPassCoefficient = lowPassCoefficient * lowPassFactor;
        if (lowPassCoefficient < 0) lowPassCoefficient = 0;
        if (lowPassCoefficient > 0.1) lowPassCoefficient = 0.1;
        if constexpr (LowPassOn) {
            // The velocity is pulled toward the input and then loses the damping's share, so a
            // small damping lets the output overshoot and ring.
            const double d = (x - o) * lowPassCoefficient + lowPassVelocity;
            lowPassVelocity = d - lowPassDamping * d;
            lowPassOutput = o + lowPassVelocity;
        } else {
            lowPassVelocity = 0;
            lowPassOutput = x;
        }

        // Summing the changes alone would rebuild the low-pass output; draining a small part at
        // each sub-step makes a constant level die away.
        const double h = (lowPassOutput - o) + highPassOutput;
        highPassOutput = h - highPassCoefficient * h;

        // The write must come before the read: a delay of 0 then reads the value just stored and
        // doubles it. The mask wraps the ring of 1024, also below zero: write position 5 with
        // delay 10 reads entry 1019.
        line[phaserWrite] = highPassOutput;
        const double y = highPassOutput + line[(phaserWrite - phaserDelay) & 1023];
        phaserWrite = (phaserWrite + 1) & 1023;

        a = a + envelopeGain * y;
    }

    s.phase = phase;
    s.lowPassOutput = lowPassOutput;
    s.lowPassVelocity = lowPassVelocity;
    s.lowPassCoefficient = lowPassCoefficient;
    s.highPassOutput = highPassOutput;
    s.phaserWrite = phaserWrite;
    return a;
}

using SubStepRunner = double (*)(RandomGenerator&, SynthState&, int);

// Wave shape and low-pass are chosen once per rendering, so the inner loop does not test them. A
// shape outside the first three runs as noise.
SubStepRunner PickRunner(int wave, bool lowPassOn) {
    switch (wave) {
        case SquareWave:
            return lowPassOn ? RunSubSteps<SquareWave, true> : RunSubSteps<SquareWave, false>;
        case SawtoothWave:
            return lowPassOn ? RunSubSteps<SawtoothWave, true> : RunSubSteps<SawtoothWave, false>;
        case SineWave:
            return lowPassOn ? RunSubSteps<SineWave, true> : RunSubSteps<SineWave, false>;
        default:
            return lowPassOn ? RunSubSteps<NoiseWave, true> : RunSubSteps<NoiseWave, false>;
    }
}

}  // namespace

// With restart true, only pitch, duty and arpeggio return to their starting values; phase,
// filters, envelope and phaser run on, and nothing is drawn from g. With restart false, the whole
// state is set up.
void resetSynth(RandomGenerator& g, const EffectParams& p, SynthState& s, bool restart) {
    if (!restart) s.phase = 0;
    // Periods count sub-steps, so a larger one is a lower pitch. A baseFrequency of 1 gives about
    // 99.9 and 0 gives 100000; the added 0.001 keeps the divisor above zero.
    s.periodValue = 100 / (p.baseFrequency * p.baseFrequency + 0.001);
    s.maxPeriod = 100 / (p.minFrequency * p.minFrequency + 0.001);
    // Cubing keeps the sign: a slide of 0.5 gives 0.99875, which shortens the period and raises
    // the pitch sample by sample.
    s.periodFactor = std::pow(p.frequencySlide, 3.0) * (-0.01) + 1;
    s.periodFactorDelta = std::pow(p.frequencyDeltaSlide, 3.0) * (-0.000001);
    s.dutyLevel = 0.5 - p.squareDuty * 0.5;
    s.dutyDelta = p.dutySweep * (-0.00005);
    // The sign picks the direction: a change of 0.5 multiplies the period by 0.775, a higher note,
    // and -0.5 multiplies it by 3.5, a lower one.
    if (p.arpeggioChange >= 0) {
        s.arpeggioFactor = std::pow(p.arpeggioChange, 2.0) * (-0.9) + 1;
    } else {
        s.arpeggioFactor = std::pow(p.arpeggioChange, 2.0) * 10 + 1;
    }
    s.arpeggioTime = 0;
    // Speed 0 waits 20032 samples and 0.5 waits 5032. A limit of 0 means no arpeggio, so speed 1
    // is set apart from the 32 the formula would give.
    s.arpeggioLimit = Truncate(std::pow(1 - p.arpeggioSpeed, 2.0) * 20000 + 32);
    if (p.arpeggioSpeed == 1.0) s.arpeggioLimit = 0;
    if (restart) return;

    s.lowPassOutput = 0;
    s.lowPassVelocity = 0;
    s.lowPassCoefficient = std::pow(p.lowPassCutoff, 3.0) * 0.1;
    s.lowPassFactor = p.lowPassSweep * 0.0001 + 1;
    // More resonance means less damping: at full cutoff, resonance 0 gives 0.55 and resonance 1
    // about 0.026.
    const double damping =
        (s.lowPassCoefficient + 0.01) * (5 / (std::pow(p.lowPassResonance, 2.0) * 20 + 1));
    s.lowPassDamping = damping < 0.8 ? damping : 0.8;
    s.highPassOutput = 0;
    s.highPassCoefficient = std::pow(p.highPassCutoff, 2.0) * 0.1;
    s.highPassFactor = p.highPassSweep * 0.0003 + 1;
    s.vibratoPhase = 0;
    s.vibratoStep = std::pow(p.vibratoSpeed, 2.0) * 0.01;
    s.vibratoAmplitude = p.vibratoDepth * 0.5;
    s.envelopeTime = 0;
    s.envelopeStage = 0;
    s.envelopeGain = 0;
    // Stage lengths are in output samples and grow with the square of the time: 0.5 gives 25000.
    s.envelopeLength[0] = Truncate(p.attackTime * p.attackTime * 100000);
    s.envelopeLength[1] = Truncate(p.sustainTime * p.sustainTime * 100000);
    s.envelopeLength[2] = Truncate(p.decayTime * p.decayTime * 100000);
    s.phaserPosition = std::pow(p.phaserOffset, 2.0) * 1020;
    // Squaring lost the sign, so it is put back here, and likewise for the sweep below.
    if (p.phaserOffset < 0) s.phaserPosition = -s.phaserPosition;
    s.phaserPositionDelta = std::pow(p.phaserSweep, 2.0);
    if (p.phaserSweep < 0) s.phaserPositionDelta = -s.phaserPositionDelta;
    s.phaserDelay = Truncate(std::fabs(s.phaserPosition));
    s.phaserWrite = 0;
    s.phaserLine.fill(0.0);
    // Drawn for all wave shapes, so g moves on here even when the table is not read.
    for (double& entry : s.noiseTable) entry = DrawSigned(g);
    s.repeatTime = 0;
    s.repeatLimit = Truncate(std::pow(1 - p.repeatSpeed, 2.0) * 20000 + 32);
    // Here 0 switches the repeat off, whereas the arpeggio is off at speed 1.
    if (p.repeatSpeed == 0.0) s.repeatLimit = 0;
}

// The extra 2 are the samples at time 0 that open the second and third stages. Lengths 3, 2 and 4
// give 3 + (1 + 2) + (1 + 4) = 11.
std::int64_t EnvelopeSampleCount(const SynthState& s) {
    return s.envelopeLength[0] + s.envelopeLength[1] + s.envelopeLength[2] + 2;
}

namespace {

// The repeat, the arpeggio, the slide and the vibrato: the period of the
// next output sample.
void StepPitch(RandomGenerator& g, const EffectParams& p, SynthState& s) {
    s.repeatTime += 1;
    if (s.repeatLimit != 0 && s.repeatTime >= s.repeatLimit) {
        s.repeatTime = 0;
        // This comes before the rest of the step so that the restarted pitch already applies to
        // this sample.
        resetSynth(g, p, s, true);
    }
    s.arpeggioTime += 1;
    double q = s.periodValue;
    if (s.arpeggioLimit != 0 && s.arpeggioTime >= s.arpeggioLimit) {
        // The arpeggio fires once; only a repeat, through resetSynth, arms it again.
        s.arpeggioLimit = 0;
        q = q * s.arpeggioFactor;
    }
    s.periodFactor = s.periodFactor + s.periodFactorDelta;
    s.periodValue = s.periodFactor * q;
    if (s.periodValue > s.maxPeriod) s.periodValue = s.maxPeriod;
    // Vibrato bends a copy, so its swing does not build up in periodValue.
    double v = s.periodValue;
    if (s.vibratoAmplitude > 0) {
        s.vibratoPhase = s.vibratoPhase + s.vibratoStep;
        v = (std::sin(s.vibratoPhase) * s.vibratoAmplitude + 1) * s.periodValue;
    }
    s.period = Round(v);
    if (s.period < 9) s.period = 8;
}

void StepDuty(SynthState& s) {
    s.dutyLevel = s.dutyLevel + s.dutyDelta;
    if (s.dutyLevel < 0) s.dutyLevel = 0;
    if (s.dutyLevel > 0.5) s.dutyLevel = 0.5;
}

// The envelope's stage and gain for the next output sample; false once its
// last stage has ended.
bool StepEnvelope(const EffectParams& p, SynthState& s) {
    const std::int64_t t0 = s.envelopeTime;
    s.envelopeTime = t0 + 1;
    if (t0 >= s.envelopeLength[s.envelopeStage]) {
        s.envelopeTime = 0;
        s.envelopeStage += 1;
        // Leaves before the index 3 could be used to read a stage length.
        if (s.envelopeStage == 3) return false;
    }
    const double t = static_cast<double>(s.envelopeTime);
    const double length = static_cast<double>(s.envelopeLength[s.envelopeStage]);
    if (s.envelopeStage == 0) {
        s.envelopeGain = t / length;
    } else if (s.envelopeStage == 1) {
        // With sustainPunch 0.5 the gain starts at 2 and falls evenly to 1, where the decay takes
        // over.
        s.envelopeGain = (std::pow(1 - t / length, 1.0) * 2) * p.sustainPunch + 1;
    } else {
        s.envelopeGain = 1 - t / length;
    }
    return true;
}

// The phaser's delay and the high-pass sweep for the next output sample.
void StepSweeps(SynthState& s) {
    // The position keeps its sign, so a sweep through zero shortens the delay and then lengthens
    // it again.
    s.phaserPosition = s.phaserPosition + s.phaserPositionDelta;
    s.phaserDelay = Round(std::fabs(s.phaserPosition));
    if (s.phaserDelay >= 1023) s.phaserDelay = 1023;
    if (s.highPassFactor != 0) {
        s.highPassCoefficient = s.highPassFactor * s.highPassCoefficient;
        // The floor keeps a slight high-pass at work even when the cutoff is 0.
        if (s.highPassCoefficient < 0.00001) s.highPassCoefficient = 0.00001;
        if (s.highPassCoefficient > 0.1) s.highPassCoefficient = 0.1;
    }
}

// A fresh state and an empty output with room for the envelope's samples.
void StartRendering(RandomGenerator& g, const EffectParams& p, SynthState& s, EffectSamples& out) {
    s.arpeggioTime = 0;
    resetSynth(g, p, s, false);
    s.playing = true;
    out.maximum = -999999;
    out.minimum = 999999;
    out.values.clear();
    // The stage lengths are set by resetSynth, so the count can only be taken after it.
    const std::int64_t expected = EnvelopeSampleCount(s);
    const std::size_t room = expected > 0 && static_cast<std::uint64_t>(expected) < MaxEffectSamples
                                 ? static_cast<std::size_t>(expected)
                                 : MaxEffectSamples;
    out.values.reserve(room);
}

// A NaN sample, as from a sustain or decay of length 0, is stored but fails both comparisons and
// leaves the extremes alone.
void Emit(EffectSamples& out, double sample) {
    out.values.push_back(sample);
    if (sample > out.maximum) out.maximum = sample;
    if (sample < out.minimum) out.minimum = sample;
}

}  // namespace

// Hitting the sample limit or a cancel keeps the samples made so far and leaves s.playing true;
// only the envelope's end clears it. A caller that cancels must therefore discard the partial
// result, as RunMemo does.
void renderEffect(RandomGenerator& g, const EffectParams& p, int subSampleCount, SynthState& s,
                  EffectSamples& out, const std::atomic<bool>* cancel) {
    StartRendering(g, p, s, out);
    const SubStepRunner runSubSteps = PickRunner(p.waveShape, p.lowPassCutoff != 1.0);
    const double subSamples = static_cast<double>(subSampleCount);
    while (s.playing) {
        if (out.values.size() >= MaxEffectSamples) break;
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) break;
        StepPitch(g, p, s);
        StepDuty(s);
        if (!StepEnvelope(p, s)) {
            s.playing = false;
            break;
        }
        StepSweeps(s);
        Emit(out, runSubSteps(g, s, subSampleCount) / subSamples);
    }
}
