// Placeholder until the sound lands.
#include "sound/effects.h"
#include "sound/random.h"
// Satisfies the sound interface in silence: seeding changes nothing, draws return 0, and no effect
// is built or played.
RandomGenerator gRandom;
void seedGenerator(RandomGenerator&, std::uint32_t) {}
std::uint64_t drawRandom(RandomGenerator&, std::uint64_t) { return 0; }
std::uint64_t drawRandomBetween(RandomGenerator&, std::uint64_t, std::uint64_t) { return 0; }
void SynthesizeEffect(std::uint32_t, int) {}
void PlayEffect(double) {}
