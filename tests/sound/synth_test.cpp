#include "sound/effects.h"
#include "sound/image.h"
#include "sound/synth.h"
#include "sound_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct Rendered {
    EffectParams params;
    int subSampleCount = 0;
    std::unique_ptr<SynthState> state = std::make_unique<SynthState>();
    EffectSamples samples;
    RandomGenerator g;
};

Rendered RenderPair(std::uint32_t seed, int mutations) {
    Rendered r;
    r.subSampleCount = drawEffectParams(r.g, seed, mutations, r.params);
    renderEffect(r.g, r.params, r.subSampleCount, *r.state, r.samples);
    return r;
}

// The state right after the full reset of a pair.
std::unique_ptr<SynthState> ResetPair(std::uint32_t seed, int mutations) {
    RandomGenerator g;
    EffectParams p;
    drawEffectParams(g, seed, mutations, p);
    auto s = std::make_unique<SynthState>();
    resetSynth(g, p, *s, false);
    return s;
}

TEST(Synth, OutOfChargesLengthsAndTimers) {
    const auto s = ResetPair(123304699, 0);
    EXPECT_EQ(s->envelopeLength[0], 60);
    EXPECT_EQ(s->envelopeLength[1], 2850);
    EXPECT_EQ(s->envelopeLength[2], 9479);
    EXPECT_EQ(s->repeatLimit, 25495);
    EXPECT_EQ(s->arpeggioLimit, 12548);
    EXPECT_EQ(s->phaserDelay, 25);
    EXPECT_EQ(EnvelopeSampleCount(*s), 12391);
}

TEST(Synth, LevelStartLengthsAndItsTwoRepeats) {
    const Rendered r = RenderPair(460999250, 9);
    EXPECT_EQ(r.state->envelopeLength[0], 1839);
    EXPECT_EQ(r.state->envelopeLength[1], 65283);
    EXPECT_EQ(r.state->envelopeLength[2], 8248);
    EXPECT_EQ(r.samples.values.size(), 75372u);
    // The repeat timer runs once per sample, also in the sample that ends
    // the rendering; it wrapped twice.
    ASSERT_GT(r.state->repeatLimit, 0);
    EXPECT_EQ((75372 + 1) / r.state->repeatLimit, 2);
    EXPECT_EQ(r.state->repeatTime, (75372 + 1) % r.state->repeatLimit);
}

TEST(Synth, SplashLengthAndPhaserStart) {
    EXPECT_EQ(ResetPair(895488613, 8)->phaserDelay, 0);
    EXPECT_EQ(RenderPair(895488613, 8).samples.values.size(), 5096u);
}

// The generator is shared with gameplay, so the number of draws an effect
// makes is part of the game.
TEST(Synth, DrawsMadeByWholeEffects) {
    // 26 parameter draws and 33 for the noise table; a square wave never
    // refills.
    EXPECT_EQ(RenderPair(123304699, 0).g, SeededAndAdvanced(123304699, 59));
    // Mostly noise refills.
    EXPECT_EQ(RenderPair(2136092328, 8).g, SeededAndAdvanced(2136092328, 2375));
}

TEST(Synth, RunningMaximumAndMinimum) {
    const Rendered r = RenderPair(895488613, 8);
    double maximum = -999999;
    double minimum = 999999;
    for (double v : r.samples.values) {
        maximum = std::max(maximum, v);
        minimum = std::min(minimum, v);
    }
    EXPECT_EQ(r.samples.maximum, maximum);
    EXPECT_EQ(r.samples.minimum, minimum);
}

// A state left by another effect is fully reset: same generator state in,
// same samples out.
TEST(Synth, ReusedStateRendersLikeAFreshOne) {
    for (const EffectSpec& e : {EffectOutOfCharges, EffectExplosion[1], EffectLevelStart}) {
        const Rendered fresh = RenderPair(e.seed, e.mutations);

        Rendered reused = RenderPair(EffectRestock.seed, EffectRestock.mutations);
        reused.subSampleCount = drawEffectParams(reused.g, e.seed, e.mutations, reused.params);
        renderEffect(reused.g, reused.params, reused.subSampleCount, *reused.state,
                     reused.samples);
        ASSERT_EQ(reused.samples.values.size(), fresh.samples.values.size()) << e.name;
        EXPECT_TRUE(std::equal(fresh.samples.values.begin(), fresh.samples.values.end(),
                               reused.samples.values.begin()))
            << e.name;
        EXPECT_EQ(reused.g, fresh.g) << e.name;
    }
}

// ------------------------------------------------------------ hand-made records

// A plain square tone of constant pitch: every effect unit neutral.
EffectParams Plain() {
    EffectParams p;
    p.waveShape = SquareWave;
    p.baseFrequency = 0.3;
    p.attackTime = 0.01;   // 10 samples
    p.sustainTime = 0.01;  // 10 samples
    p.decayTime = 0.01;    // 10 samples
    p.lowPassCutoff = 1;
    p.repeatSpeed = 0;
    p.arpeggioSpeed = 1;
    return p;
}

struct Render {
    std::unique_ptr<SynthState> state = std::make_unique<SynthState>();
    EffectSamples samples;
    RandomGenerator g = SeededAndAdvanced(1, 0);
};

Render RenderParams(const EffectParams& p, int subSampleCount = 3) {
    Render r;
    renderEffect(r.g, p, subSampleCount, *r.state, r.samples);
    return r;
}

TEST(Synth, EnvelopeGivesLengthsPlusTwoSamples) {
    EffectParams p = Plain();
    p.attackTime = 0.05;   // 250
    p.sustainTime = -0.1;  // 1000 (squared)
    p.decayTime = 0.02;    // 40 samples
    const Render r = RenderParams(p, 5);
    EXPECT_EQ(r.samples.values.size(), 250u + 1000 + 40 + 2);
    // The attack rises from 1/L; the last decay sample has gain 0.
    EXPECT_GT(std::abs(r.samples.values[100]), std::abs(r.samples.values[2]));
    EXPECT_EQ(r.samples.values.back(), 0.0);
}

struct EmptyStageCase {
    const char* what;
    double attack, sustain, decay;
    std::size_t samples;
    std::vector<std::size_t> undefined;  // indices of NaN samples
};

TEST(Synth, EmptyStages) {
    const EmptyStageCase cases[] = {
        {"empty sustain", 0.01, 0, 0.01, 22, {10}},
        {"empty decay", 0.01, 0.01, 0, 22, {21}},
        {"empty attack", 0, 0.01, 0.01, 22, {}},
        {"all empty", 0, 0, 0, 2, {0, 1}},
    };
    for (const EmptyStageCase& c : cases) {
        EffectParams p = Plain();
        p.attackTime = c.attack;
        p.sustainTime = c.sustain;
        p.decayTime = c.decay;
        p.sustainPunch = 0.3;
        const Render r = RenderParams(p);
        ASSERT_EQ(r.samples.values.size(), c.samples) << c.what;
        for (std::size_t i = 0; i < c.samples; ++i) {
            const bool expectNaN =
                std::find(c.undefined.begin(), c.undefined.end(), i) != c.undefined.end();
            EXPECT_EQ(std::isnan(r.samples.values[i]), expectNaN) << c.what << " sample " << i;
        }
        EXPECT_FALSE(std::isnan(r.samples.maximum)) << c.what;
        EXPECT_FALSE(std::isnan(r.samples.minimum)) << c.what;

        const std::vector<std::uint8_t> image = BuildEffectImage(r.samples);
        ASSERT_EQ(image.size(), EffectImageHeaderSize + 2 * c.samples);
        for (std::size_t i : c.undefined) EXPECT_EQ(ImageSample(image, i), 0) << c.what;
        if (c.undefined.size() < c.samples) {
            int loudest = 0;
            for (std::size_t i = 0; i < c.samples; ++i) {
                loudest = std::max(loudest, std::abs(ImageSample(image, i)));
            }
            EXPECT_EQ(loudest, 32000) << c.what;
        }
    }
    // Nothing defined: the running extremes keep their starting values.
    EffectParams p = Plain();
    p.attackTime = p.sustainTime = p.decayTime = 0;
    const Render r = RenderParams(p);
    EXPECT_EQ(r.samples.maximum, -999999);
    EXPECT_EQ(r.samples.minimum, 999999);
}

TEST(Synth, RenderingStopsWhereTheImageEnds) {
    EffectParams p = Plain();
    p.attackTime = 2;  // 400000 samples of attack
    const Render r = RenderParams(p);
    EXPECT_EQ(r.samples.values.size(), MaxEffectSamples);
    EXPECT_EQ(BuildEffectImage(r.samples).size(), 768000u);
}

TEST(Synth, LowPassOffPassesTheOscillatorThrough) {
    EffectParams p = Plain();
    p.waveShape = SawtoothWave;
    for (double cutoff : {1.0, 0.999}) {
        p.lowPassCutoff = cutoff;
        const Render r = RenderParams(p);
        const SynthState& s = *r.state;
        const double f = static_cast<double>(s.phase) / static_cast<double>(s.period);
        const double oscillator = 1 - (f + f);
        if (cutoff == 1.0) {
            EXPECT_EQ(s.lowPassOutput, oscillator);
            EXPECT_EQ(s.lowPassVelocity, 0.0);
        } else {
            EXPECT_NE(s.lowPassOutput, oscillator);
            EXPECT_NE(s.lowPassVelocity, 0.0);
        }
    }
}

TEST(Synth, RepeatTimer) {
    EffectParams p = Plain();
    p.decayTime = 0.1;  // 1000 samples; N = 1022
    p.frequencySlide = 0.5;
    p.repeatSpeed = 0;
    Render r = RenderParams(p);
    EXPECT_EQ(r.state->repeatLimit, 0);
    EXPECT_EQ(r.state->repeatTime, 1022 + 1);

    const double slidOnce = r.state->periodValue;

    // (1 - 0.9)^2 * 20000 + 32 is 231.99999999999991 in doubles, truncated
    // to 231: every 231 samples the slide starts again from the base period.
    p.repeatSpeed = 0.9;
    r = RenderParams(p);
    EXPECT_EQ(r.state->repeatLimit, 231);
    EXPECT_EQ(r.state->repeatTime, (1022 + 1) % 231);
    EXPECT_GT(r.state->periodValue, slidOnce);
}

TEST(Synth, ArpeggioJumpsOncePerReset) {
    EffectParams p = Plain();
    p.decayTime = 0.1;
    p.arpeggioChange = 0.5;  // factor 1 - 0.25 * 0.9
    const double start = 100 / (0.3 * 0.3 + 0.001);

    p.arpeggioSpeed = 1;  // off
    Render r = RenderParams(p);
    EXPECT_EQ(r.state->arpeggioLimit, 0);
    EXPECT_EQ(r.state->periodValue, start);

    p.arpeggioSpeed = 0.9;  // after 231 samples
    r = RenderParams(p);
    EXPECT_EQ(r.state->arpeggioLimit, 0);
    EXPECT_EQ(r.state->periodValue, start * (std::pow(0.5, 2.0) * (-0.9) + 1));
}

TEST(Synth, ShortPeriodsBecomeEight) {
    EffectParams p = Plain();
    p.baseFrequency = 10;  // period value about 1
    EXPECT_EQ(RenderParams(p).state->period, 8);
    p.baseFrequency = 3.4;  // period value 8.65, rounded 9: kept
    EXPECT_EQ(RenderParams(p).state->period, 9);
}

TEST(Synth, PhaserDelayStopsAt1023) {
    EffectParams p = Plain();
    p.phaserOffset = -1;  // position -1020
    p.phaserSweep = -1;   // one further from 0 per sample
    const Render r = RenderParams(p);
    EXPECT_EQ(r.state->phaserPosition, -1020.0 - 32);  // moved once per sample
    EXPECT_EQ(r.state->phaserDelay, 1023);
}

TEST(Synth, VibratoOnlyWithPositiveDepth) {
    EffectParams p = Plain();
    p.vibratoSpeed = 0.5;
    for (double depth : {0.0, -0.5, 0.5}) {
        p.vibratoDepth = depth;
        const Render r = RenderParams(p);
        if (depth > 0) {
            EXPECT_GT(r.state->vibratoPhase, 0.0);
        } else {
            EXPECT_EQ(r.state->vibratoPhase, 0.0) << depth;
        }
    }
}

TEST(Synth, NoiseRefillsDrawThirtyTwoPerPeriodWrap) {
    EffectParams p = Plain();
    p.waveShape = NoiseWave;
    p.baseFrequency = 10;  // period 8
    // 31 samples of 8 sub-steps: one wrap per sample (phase returns to 0).
    const Render r = RenderParams(p, 8);
    ASSERT_EQ(r.samples.values.size(), 32u);
    // The reset's 33 draws, then 32 per wrap: 32 wraps (the last sample's
    // sub-steps included; the sample that ends the rendering runs none).
    EXPECT_EQ(r.g, SeededAndAdvanced(1, 33 + 32 * 32));
}

}  // namespace
