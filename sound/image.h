// The WAV image of an effect: RIFF/WAVE, 16-bit mono PCM at 44100 Hz, an
// 18-byte format chunk, 46 + 2N bytes for N samples.
#pragma once

#include "sound/random.h"
#include "sound/synth.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t EffectImageHeaderSize = 46;

// Each sample becomes trunc((s / peak) * 32000), peak being the larger of
// |maximum| and |minimum|; a NaN sample becomes 0.
void BuildEffectImage(const EffectSamples& samples, std::vector<std::uint8_t>& image);
std::vector<std::uint8_t> BuildEffectImage(const EffectSamples& samples);

struct EffectFacts {
    int waveShape = 0;
    int subSampleCount = 0;
    std::size_t samples = 0;
};

// The whole pure part of an effect on generator g: reseed and draw the
// parameters, render, build the image. g is left where the rendering left
// it.
EffectFacts MakeEffectImage(RandomGenerator& g, std::uint32_t seed, int mutations,
                            std::vector<std::uint8_t>& image);
