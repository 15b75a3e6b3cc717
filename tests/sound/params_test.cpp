/*
 * Checks how an effect's parameter record is drawn from a seed and a mutation count. Each test
 * compares the record, the returned sub-sample count or the generator's state afterwards. The
 * state matters as much as the values, since a draw too many or too few would shift everything
 * drawn later.
 */
#include "sound/effects.h"
#include "sound/params.h"
#include "sound_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(EffectParams, OutOfChargesRecord) {
    RandomGenerator g;
    EffectParams p;
    const int sub = drawEffectParams(g, 123304699, 0, p);
    EXPECT_EQ(p.waveShape, SquareWave);
    const struct {
        const char* name;
        double value;
        double expected;
    } fields[] = {
        {"baseFrequency", p.baseFrequency, 0.672470},
        {"frequencySlide", p.frequencySlide, 0.346317},
        {"squareDuty", p.squareDuty, -0.958382},
        {"attackTime", p.attackTime, -0.024591},
        {"sustainTime", p.sustainTime, 0.168836},
        {"decayTime", p.decayTime, 0.307884},
        {"sustainPunch", p.sustainPunch, 0.440645},
        {"lowPassCutoff", p.lowPassCutoff, 0.175669},
        {"repeatSpeed", p.repeatSpeed, -0.128346},
    };
    // The expected values have six decimals, so the tolerance is half a unit of the last one.
    for (const auto& f : fields) EXPECT_NEAR(f.value, f.expected, 5e-7) << f.name;
    EXPECT_EQ(p.minFrequency, 0.0);
    EXPECT_EQ(sub, 7);
    // 24 draws, the second base-frequency draw and the sub-sample count.
    EXPECT_EQ(g, SeededAndAdvanced(123304699, 26));
}

// Generator and record are reused for the second pair on purpose: nothing of the first may carry
// over.
TEST(EffectParams, MutatedRecords) {
    RandomGenerator g;
    EffectParams p;
    EXPECT_EQ(drawEffectParams(g, 460999250, 9, p), 8);
    EXPECT_EQ(p.waveShape, SineWave);
    EXPECT_EQ(drawEffectParams(g, 755280515, 5, p), 5);
    EXPECT_EQ(p.waveShape, SquareWave);
    EXPECT_NEAR(p.baseFrequency, 1.226322, 5e-7);
}

TEST(EffectParams, SamePairGivesTheSameRecordWhateverCameBefore) {
    RandomGenerator fresh;
    EffectParams first;
    const int firstSub = drawEffectParams(fresh, 1360767609, 9, first);

    RandomGenerator used = SeededAndAdvanced(17, 1234);
    EffectParams second;
    // Filled with a value far from any expected one, so a field the draw failed to write would
    // show up in the comparison.
    for (auto field : ParamFields) second.*field = 12345.0;
    const int secondSub = drawEffectParams(used, 1360767609, 9, second);
    EXPECT_EQ(firstSub, secondSub);
    EXPECT_TRUE(SameParams(first, second));
    EXPECT_EQ(fresh, used);
}

// Equal generators show that a negative count also makes no extra draws, which equal records alone
// would not prove.
TEST(EffectParams, NegativeMutationCountActsAsZero) {
    for (int mutations : {-1, -100}) {
        RandomGenerator a;
        RandomGenerator b;
        EffectParams pa;
        EffectParams pb;
        EXPECT_EQ(drawEffectParams(a, 328695559, mutations, pa),
                  drawEffectParams(b, 328695559, 0, pb));
        EXPECT_TRUE(SameParams(pa, pb));
        EXPECT_EQ(a, b);
    }
}

// One mutation pass draws once per field and once more for each field that
// moves, by (U * 0.1 + field) - 0.05; nothing else changes.
TEST(EffectParams, OneMutationPassMovesFieldsByAtMostFiveHundredths) {
    // The same seed without mutation gives the base record, so every difference below comes from
    // the single pass.
    RandomGenerator zero;
    EffectParams base;
    drawEffectParams(zero, 847672968, 0, base);

    RandomGenerator m;
    EffectParams mutated;
    drawEffectParams(m, 847672968, 1, mutated);
    EXPECT_EQ(mutated.waveShape, base.waveShape);
    EXPECT_EQ(mutated.minFrequency, 0.0);
    int moved = 0;
    int index = 0;
    for (auto field : ParamFields) {
        const double delta = mutated.*field - base.*field;
        // For example, U = 0.8 takes a field from 0.3 to (0.08 + 0.3) - 0.05 = 0.33. The small
        // extra allows for floating-point rounding.
        EXPECT_LE(std::abs(delta), 0.05 + 1e-12) << "field " << index;
        if (delta != 0) ++moved;
        ++index;
    }
    // The unmutated pair stands past its draws and the sub-sample count; the
    // mutated one past the same plus 22 + one per moved field.
    RandomGenerator expected = zero;
    // With 9 fields moved this makes 31 further draws. Only the total is checked, not the order in
    // which they were made.
    for (int i = 0; i < 22 + moved; ++i) drawRandom(expected, 0);
    EXPECT_EQ(m, expected);
    // If no field had moved, the bound above would hold trivially.
    EXPECT_GT(moved, 0);
}

// The wave shape comes out of the draws and is not stated in the spec, so changing a seed or
// mutation count can turn an explosion into a tone.
TEST(EffectParams, NoiseForEveryExplosionAndTheDebris) {
    for (const EffectSpec& e : {EffectExplosion[0], EffectExplosion[1], EffectExplosion[2],
                                EffectExplosion[3], EffectDebris}) {
        RandomGenerator g;
        EffectParams p;
        drawEffectParams(g, e.seed, e.mutations, p);
        EXPECT_EQ(p.waveShape, NoiseWave) << e.name;
    }
}

}  // namespace
