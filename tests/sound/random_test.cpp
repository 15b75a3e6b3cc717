/*
 * Pins down the random generator word by word and draw by draw, because sound effects and gameplay
 * depend on its exact sequences. Fixed seeds are checked against known values, while other tests
 * copy a generator, step the copy and derive from its two new words what the real draw must
 * return. Comparing whole generators afterwards shows that a draw advances the state by exactly
 * one step. The tests use generators of their own, except the last, which borrows the shared one
 * and puts it back.
 */
#include "sound/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

RandomGenerator Seeded(std::uint32_t seed) {
    RandomGenerator g;
    seedGenerator(g, seed);
    return g;
}

// Takes the generator by reference, so the caller's state moves on by count draws.
std::vector<std::uint64_t> Draws(RandomGenerator& g, std::uint64_t max, int count) {
    std::vector<std::uint64_t> out;
    for (int i = 0; i < count; ++i) out.push_back(drawRandom(g, max));
    return out;
}

TEST(RandomGenerator, SeedingFillsRingsAndRunsTheWarmUp) {
    const RandomGenerator g = Seeded(460999250);
    EXPECT_EQ(g.writeIndex, 3);
    EXPECT_EQ(g.readIndex, 13);
    EXPECT_EQ(g.ringA[0], 0x283979AEu);
    EXPECT_EQ(g.ringB[0], 0x3CB1AB6Eu);
    EXPECT_TRUE(g.initialised);
}

struct SequenceCase {
    std::uint32_t seed;
    std::vector<std::uint64_t> maxima;
    std::vector<std::uint64_t> expected;
};

TEST(RandomGenerator, KnownSequences) {
    // The second case takes the same steps as the start of the first with other maxima, which
    // shows the scaling to max + 1 values: 542172 of 1000001 is about 0.542, times 4 gives 2;
    // 0.5396 times 2 gives 1; 0.6909 times 15 gives 10.
    const SequenceCase cases[] = {
        {460999250, {1000000, 1000000, 1000000, 1000000, 1000000},
         {542172, 539607, 690872, 600513, 299302}},
        {460999250, {3, 1, 14}, {2, 1, 10}},
        {1, {1000000, 1000000, 1000000, 1000000, 1000000}, {721698, 181053, 607885, 913396, 358}},
    };
    for (const SequenceCase& c : cases) {
        RandomGenerator g = Seeded(c.seed);
        std::vector<std::uint64_t> got;
        for (std::uint64_t max : c.maxima) got.push_back(drawRandom(g, max));
        EXPECT_EQ(got, c.expected) << "seed " << c.seed;
    }
}

TEST(RandomGenerator, ReseedingRepeatsTheSequenceWhateverCameBefore) {
    RandomGenerator fresh;
    seedGenerator(fresh, 77);
    const std::vector<std::uint64_t> first = Draws(fresh, 999, 20);

    RandomGenerator used = Seeded(5);
    // 37 steps go more than twice round the 17 ring entries, so no word of the first seeding is
    // left when the generator is seeded again.
    Draws(used, 123456, 37);
    seedGenerator(used, 77);
    EXPECT_EQ(Draws(used, 999, 20), first);

    // A generator first used by a draw (clock-seeded) and then seeded.
    RandomGenerator clockFirst;
    drawRandom(clockFirst, 10);
    seedGenerator(clockFirst, 77);
    EXPECT_EQ(Draws(clockFirst, 999, 20), first);
}

TEST(RandomGenerator, FirstDrawOfAFreshGeneratorSeedsFromTheClock) {
    RandomGenerator g;
    ASSERT_FALSE(g.initialised);
    drawRandom(g, 100);
    EXPECT_TRUE(g.initialised);
    // The clock seeding ran the warm-up, then one draw stepped once more.
    EXPECT_EQ(g.writeIndex, 2);
    EXPECT_EQ(g.readIndex, 12);
}

TEST(RandomGenerator, StepWritesBothRingsFromTheOldWords) {
    RandomGenerator g = Seeded(99);
    // The step overwrites both rings at writeIndex, so the old words must be kept to compute what
    // it should have written.
    const RandomGenerator before = g;
    const int w = before.writeIndex;
    const int r = before.readIndex;
    const RandomStep step = stepGenerator(g);
    // Valid for k from 1 to 31 only; k = 0 would shift by 32, which is undefined for a 32-bit
    // word.
    auto rotl = [](std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); };
    // The rings cross over: the new ringA word comes from ringB and the new ringB word from ringA.
    EXPECT_EQ(step.newA, rotl(before.ringB[w], 19) + before.ringB[r]);
    EXPECT_EQ(step.newB, rotl(before.ringA[w], 27) + before.ringA[r]);
    EXPECT_EQ(g.ringA[w], step.newA);
    EXPECT_EQ(g.ringB[w], step.newB);
    // Plain subtraction is enough because seeding leaves the indices at 3 and 13, away from the
    // wrap.
    EXPECT_EQ(g.writeIndex, w - 1);
    EXPECT_EQ(g.readIndex, r - 1);
}

TEST(RandomGenerator, IndicesWrapFromZeroToSixteen) {
    RandomGenerator g = Seeded(3);  // writeIndex 3, readIndex 13
    // writeIndex goes 3, 2, 1, 0, 16. Both indices move together, so readIndex stays 10 ahead
    // modulo 17: 16 + 10 = 26, which is 9.
    for (int i = 0; i < 4; ++i) stepGenerator(g);
    EXPECT_EQ(g.writeIndex, 16);
    EXPECT_EQ(g.readIndex, 9);
    for (int i = 0; i < 10; ++i) stepGenerator(g);
    EXPECT_EQ(g.writeIndex, 6);
    EXPECT_EQ(g.readIndex, 16);
}

// For the draws below the expected result is derived from the step's pair
// taken on a copy of the generator.
TEST(RandomGenerator, WideAndNegativeMaxima) {
    for (std::uint32_t seed : {460999250u, 1u, 2136092328u}) {
        RandomGenerator g = Seeded(seed);
        for (int i = 0; i < 50; ++i) {
            // Stepping a copy reveals the two words the next draw on g will use, without moving g.
            RandomGenerator copy = g;
            const RandomStep step = stepGenerator(copy);
            // Widened to 64 bits so that a << 32 and 2 * a below keep their high bits.
            const std::uint64_t a = step.newA;
            const std::uint64_t b = step.newB;
            switch (i % 5) {
                case 0:  // n = 2^32: the new ringA word itself
                    EXPECT_EQ(drawRandom(g, 4294967295u), a);
                    break;
                case 1:  // -2: 2^32 newA + newB - 2 (both words non-zero here)
                    ASSERT_NE(a, 0u);
                    ASSERT_NE(b, 0u);
                    EXPECT_EQ(drawRandom(g, static_cast<std::uint64_t>(-2)), (a << 32) + b - 2);
                    break;
                case 2:  // max 1 is newA >> 31, max 3 newA >> 30
                    EXPECT_EQ(drawRandom(g, 1), a >> 31);
                    break;
                case 3:
                    EXPECT_EQ(drawRandom(g, 3), a >> 30);
                    break;
                default:  // n = 2^33: 2 newA + (newB >> 31)
                    EXPECT_EQ(drawRandom(g, (std::uint64_t{1} << 33) - 1), 2 * a + (b >> 31));
                    break;
            }
            EXPECT_EQ(g, copy) << "every draw is one step";
        }
    }
}

TEST(RandomGenerator, MaximaZeroAndAllOnesGiveZeroAndStillStep) {
    // With n = max + 1, zero gives n = 1 and all ones wraps round to n = 0, so 0 is the only
    // result either way.
    for (std::uint64_t max : {std::uint64_t{0}, static_cast<std::uint64_t>(-1)}) {
        RandomGenerator g = Seeded(42);
        RandomGenerator reference = Seeded(42);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(drawRandom(g, max), 0u);
            stepGenerator(reference);
            EXPECT_EQ(g, reference);
        }
    }
}

TEST(RandomGenerator, DrawBetweenUsesTheFirstBoundAsTheTop) {
    // first <= second: the span is 0, so always first; the step is taken.
    RandomGenerator g = Seeded(42);
    RandomGenerator reference = Seeded(42);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(drawRandomBetween(g, 5, 9), 5u);
        EXPECT_EQ(drawRandomBetween(g, 7, 7), 7u);
        // Two reference steps, one for each of the two draws above.
        stepGenerator(reference);
        stepGenerator(reference);
        EXPECT_EQ(g, reference);
    }
    // first > second: second + drawRandom(first - second), spread over 5..9.
    bool seen[5] = {};
    for (int i = 0; i < 200; ++i) {
        RandomGenerator copy = g;
        const std::uint64_t expected = 5 + drawRandom(copy, 4);
        const std::uint64_t v = drawRandomBetween(g, 9, 5);
        EXPECT_EQ(v, expected);
        // Must be an ASSERT: v - 5 indexes seen, and a value outside 5..9 would write beyond the
        // array.
        ASSERT_GE(v, 5u);
        ASSERT_LE(v, 9u);
        seen[v - 5] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);
}

TEST(RandomGenerator, SharedInstanceOperations) {
    // The checks below are EXPECTs, which carry on after a failure, so the shared generator is
    // given back even then.
    const RandomGenerator saved = gRandom;
    seedGenerator(460999250);
    EXPECT_EQ(drawRandom(1000000), 542172u);
    // The span is 1000010 - 10 = 1000000, so this is the second value of the known sequence,
    // 539607, moved up by 10.
    EXPECT_EQ(drawRandomBetween(1000010, 10), 539607u + 10);
    gRandom = saved;
}

}  // namespace
