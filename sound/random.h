// The program-wide seeded random generator: two 17-word rings, one step per
// draw. Gameplay and sound share one sequence.
#pragma once

#include <array>
#include <cstdint>

struct RandomGenerator {
    std::array<std::uint32_t, 17> ringA{};
    std::array<std::uint32_t, 17> ringB{};
    std::int32_t writeIndex = 0;
    std::int32_t readIndex = 0;
    bool initialised = false;
};

// The one shared instance. Everything that draws from it, so the order of
// these calls is part of the game (a level's opening repeats exactly):
// - SynthesizeEffect reseeds it with the effect's seed, then draws the
//   effect's parameters and its noise from it (through the effect memo it
//   is left exactly as a rendering leaves it);
// - StartLevel: each new submarine's place, kind, direction and two unused
//   numbers;
// - in a frame of play: MineReleaseDecision, ReleaseMines, MoveSubmarines
//   (two numbers for the frame, then per submarine), SpawnExplosion (the
//   variant), SpawnDebris, AgeParticles, and DrawWorld (three numbers for
//   the colour of every particle on screen).
extern RandomGenerator gRandom;

// Operations on a given instance (the effect memo runs its own).
void seedGenerator(RandomGenerator& g, std::uint32_t seed);
std::uint64_t drawRandom(RandomGenerator& g, std::uint64_t max);
std::uint64_t drawRandomBetween(RandomGenerator& g, std::uint64_t first, std::uint64_t second);

// Operations on the shared instance. A negative maximum is taken as its
// two's-complement bit pattern.
inline void seedGenerator(std::uint32_t seed) { seedGenerator(gRandom, seed); }
inline std::uint64_t drawRandom(std::uint64_t max) { return drawRandom(gRandom, max); }
inline std::uint64_t drawRandomBetween(std::uint64_t first, std::uint64_t second) {
    return drawRandomBetween(gRandom, first, second);
}

// Seeds from the wall clock and the calling thread's identity and marks the
// generator initialised. Runs by itself on the first use of a fresh
// generator.
void seedFromClock(RandomGenerator& g);

// One step of the rings: writes and yields the pair (newA, newB).
struct RandomStep {
    std::uint32_t newA;
    std::uint32_t newB;
};
RandomStep stepGenerator(RandomGenerator& g);

inline bool operator==(const RandomGenerator& a, const RandomGenerator& b) {
    return a.ringA == b.ringA && a.ringB == b.ringB && a.writeIndex == b.writeIndex &&
           a.readIndex == b.readIndex && a.initialised == b.initialised;
}
