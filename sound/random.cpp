/*
 * Produces repeatable random numbers from two rings of 17 words. Seeding fills both rings,
 * stepGenerator advances them by one position, and drawRandom scales one step to the range asked
 * for. Each draw takes one step whatever its range, so the place in the sequence depends on how
 * many draws were made. Nothing here locks, so threads must not share a generator unguarded.
 */
#include "sound/random.h"

#include <pthread.h>
#include <sys/time.h>

RandomGenerator gRandom;

namespace {

constexpr std::uint32_t SeedMultiplier = 2891336453u;  // AC564B05
constexpr int WarmUpSteps = 31;

// k has to lie in 1..31, because shifting a 32-bit value by 32 is undefined.
std::uint32_t RotateLeft(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Fills the rings from the seed, sets the indices and discards the warm-up.
void FillRings(RandomGenerator& g, std::uint32_t seed) {
    std::uint32_t s = seed;
    for (int k = 0; k < 17; ++k) {
        s = s * SeedMultiplier + 1u;
        g.ringB[k] = s;
        s = s * SeedMultiplier + 1u;
        g.ringA[k] = s;
    }
    g.writeIndex = 0;
    // Both indices move down together and wrap from 0 to 16, so they stay the same distance apart
    // around the ring and do not meet.
    g.readIndex = 10;
    for (int i = 0; i < WarmUpSteps; ++i) stepGenerator(g);
}

}  // namespace

RandomStep stepGenerator(RandomGenerator& g) {
    const std::int32_t w = g.writeIndex;
    const std::int32_t r = g.readIndex;
    // Each new word comes from the other ring. Both are computed before either is stored, so
    // neither calculation sees the other's result.
    const std::uint32_t newA = RotateLeft(g.ringB[w], 19) + g.ringB[r];
    const std::uint32_t newB = RotateLeft(g.ringA[w], 27) + g.ringA[r];
    g.ringA[w] = newA;
    g.ringB[w] = newB;
    g.writeIndex = w <= 0 ? 16 : w - 1;
    g.readIndex = r <= 0 ? 16 : r - 1;
    return {newA, newB};
}

void seedFromClock(RandomGenerator& g) {
    g.initialised = true;
    timeval now{};
    gettimeofday(&now, nullptr);
    const std::uint32_t ms = static_cast<std::uint32_t>(now.tv_sec) * 1000u +
                             static_cast<std::uint32_t>(now.tv_usec / 1000);
    const std::uint32_t thread = static_cast<std::uint32_t>(pthread_self());
    FillRings(g, thread ^ ms);
}

void seedGenerator(RandomGenerator& g, std::uint32_t seed) {
    // The clock's ring contents are overwritten at once by FillRings; what remains of this call is
    // the initialised mark.
    if (!g.initialised) seedFromClock(g);
    FillRings(g, seed);
}

std::uint64_t drawRandom(RandomGenerator& g, std::uint64_t max) {
    if (!g.initialised) seedFromClock(g);
    const RandomStep step = stepGenerator(g);
    const std::uint64_t n = max + 1u;
    // The largest 64-bit maximum wraps n to 0. The step has been taken by then, so the sequence
    // still advances.
    if (n == 0) return 0;
    const std::uint64_t lo = n & 0xFFFFFFFFu;
    const std::uint64_t hi = n >> 32;
    const std::uint64_t a = step.newA;
    const std::uint64_t b = step.newB;
    // Scales by multiplying instead of taking a remainder. For max 6, n is 7 and hi is 0; a newA
    // of 0x80000000 gives 3.5, cut to 3.
    return hi * a + ((lo * a) >> 32) + ((b * hi) >> 32);
}

std::uint64_t drawRandomBetween(RandomGenerator& g, std::uint64_t first, std::uint64_t second) {
    const std::uint64_t low = first < second ? first : second;
    return low + drawRandom(g, first - low);
}
