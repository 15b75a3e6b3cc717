// Helpers shared by the sound tests.
#pragma once

#include "sound/image.h"
#include "sound/params.h"
#include "sound/random.h"
#include "sound/synth.h"

#include <cstdint>
#include <cstring>
#include <vector>

// A generator seeded with seed and then advanced by draws single draws.
inline RandomGenerator SeededAndAdvanced(std::uint32_t seed, int draws) {
    // A draw takes one step whatever its maximum, so drawing with 0 serves to count steps.
    // Comparing the result with a used generator tells how many draws were made since seeding;
    // draws = 0 gives the state just after seeding.
    RandomGenerator g;
    seedGenerator(g, seed);
    for (int i = 0; i < draws; ++i) drawRandom(g, 0);
    return g;
}

// The signed 16-bit sample i of a WAV image.
inline int ImageSample(const std::vector<std::uint8_t>& image, std::size_t i) {
    const std::size_t at = EffectImageHeaderSize + 2 * i;
    // The low byte comes first, and the cast to a signed type restores negative samples: bytes FE
    // FF make 0xFFFE, which is -2.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(image[at] | (image[at + 1] << 8)));
}

// Reads four bytes, lowest first, without checking that at + 3 lies inside the image. Bytes 00 B8
// 0B 00 give 768000.
inline std::uint32_t ImageU32(const std::vector<std::uint8_t>& image, std::size_t at) {
    return static_cast<std::uint32_t>(image[at]) | (static_cast<std::uint32_t>(image[at + 1]) << 8) |
           (static_cast<std::uint32_t>(image[at + 2]) << 16) |
           (static_cast<std::uint32_t>(image[at + 3]) << 24);
}

// Unsigned, unlike ImageSample: bytes 02 80 give 32770 here and -32766 there.
inline unsigned ImageU16(const std::vector<std::uint8_t>& image, std::size_t at) {
    return static_cast<unsigned>(image[at]) | (static_cast<unsigned>(image[at + 1]) << 8);
}

// Every double field of EffectParams, in declaration order.
inline constexpr double EffectParams::*ParamFields[] = {
    &EffectParams::baseFrequency,    &EffectParams::minFrequency,
    &EffectParams::frequencySlide,   &EffectParams::frequencyDeltaSlide,
    &EffectParams::squareDuty,       &EffectParams::dutySweep,
    &EffectParams::vibratoDepth,     &EffectParams::vibratoSpeed,
    &EffectParams::vibratoDelay,     &EffectParams::attackTime,
    &EffectParams::sustainTime,      &EffectParams::decayTime,
    &EffectParams::sustainPunch,     &EffectParams::lowPassResonance,
    &EffectParams::lowPassCutoff,    &EffectParams::lowPassSweep,
    &EffectParams::highPassCutoff,   &EffectParams::highPassSweep,
    &EffectParams::phaserOffset,     &EffectParams::phaserSweep,
    &EffectParams::repeatSpeed,      &EffectParams::arpeggioSpeed,
    &EffectParams::arpeggioChange,
};

// Bit-for-bit equality of two records.
inline bool SameParams(const EffectParams& a, const EffectParams& b) {
    if (a.waveShape != b.waveShape) return false;
    for (auto field : ParamFields) {
        // Comparing bytes tells 0.0 from -0.0 and accepts identical NaNs, which == would not. A
        // double left out of ParamFields would go unnoticed.
        if (std::memcmp(&(a.*field), &(b.*field), sizeof(double)) != 0) return false;
    }
    return true;
}
