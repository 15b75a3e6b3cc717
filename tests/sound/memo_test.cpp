/*
 * Checks that remembering rendered effects cannot be noticed from outside. The suite starts the
 * memo once and waits for it; each test then plays effects through Synthesize, which returns the
 * observed image together with the generator's final state. Results with the memo on are compared
 * with a plain rendering.
 */
#include "sound/effects.h"
#include "sound/image.h"
#include "sound_test_util.h"

#include <gtest/gtest.h>

namespace {

struct Outcome {
    std::vector<std::uint8_t> image;
    RandomGenerator after;
};

// A global, so the observer needs no capture. It keeps only the latest image.
std::vector<std::uint8_t> gLastImage;

// Clearing the image first means that a call which reports nothing yields an empty one instead of
// the previous effect's. The memo is left on whatever was asked for.
Outcome Synthesize(const EffectSpec& e, const RandomGenerator& before, bool memo) {
    UseEffectMemo(memo);
    gRandom = before;
    gLastImage.clear();
    SynthesizeEffect(e);
    UseEffectMemo(true);
    return {gLastImage, gRandom};
}

class EffectMemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        StartEffectMemo();
        StartEffectMemo();  // a second start changes nothing
        // The tests query the memo at once, so it has to be complete before the first of them
        // runs.
        ASSERT_TRUE(WaitForEffectMemo());
    }
    void SetUp() override {
        ObserveEffectImages([](const std::uint8_t* image, std::size_t length) {
            gLastImage.assign(image, image + length);
        });
    }
    void TearDown() override { ObserveEffectImages({}); }
};

// Cached or not, the slot gets the same bytes and the generator ends in the
// same state, whatever it held before (including never used).
TEST_F(EffectMemoTest, RememberedEffectsAreIndistinguishable) {
    const RandomGenerator befores[] = {RandomGenerator{}, SeededAndAdvanced(7, 3),
                                       SeededAndAdvanced(EffectDebris.seed, 100)};
    for (const EffectSpec& e : EffectTable) {
        EXPECT_TRUE(EffectMemoHolds(e.seed, e.mutations)) << e.name;
        const Outcome rendered = Synthesize(e, SeededAndAdvanced(1, 1), false);
        // Two empty images would compare equal and prove nothing.
        ASSERT_FALSE(rendered.image.empty());
        for (const RandomGenerator& before : befores) {
            const Outcome cached = Synthesize(e, before, true);
            EXPECT_EQ(cached.image, rendered.image) << e.name;
            EXPECT_EQ(cached.after, rendered.after) << e.name;
            EXPECT_TRUE(cached.after.initialised);
        }
    }
}

// Both numbers form the key: the second spec shares its seed with a table effect, so a lookup by
// seed alone would return the splash.
TEST_F(EffectMemoTest, PairsOutsideTheTableAreRendered) {
    EXPECT_FALSE(EffectMemoHolds(EffectSplash.seed, EffectSplash.mutations + 1));
    EXPECT_FALSE(EffectMemoHolds(12345, 0));
    const EffectSpec other{"other", EffectSplash.seed, EffectSplash.mutations + 1, 30};
    const Outcome outcome = Synthesize(other, RandomGenerator{}, true);
    RandomGenerator expected;
    std::vector<std::uint8_t> image;
    MakeEffectImage(expected, other.seed, other.mutations, image);
    EXPECT_EQ(outcome.image, image);
    EXPECT_EQ(outcome.after, expected);
}

}  // namespace
