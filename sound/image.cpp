/*
 * Packs rendered samples into a WAV image in memory: a 46-byte header, then 16-bit values scaled
 * so that the loudest sample reaches 32000. MakeEffectImage runs the whole chain for one seed,
 * from parameters through rendering to image, and draws from the caller's generator throughout.
 */
#include "sound/image.h"

#include "sound/params.h"

#include <cmath>
#include <cstring>

namespace {

// Low byte first, as RIFF requires, whatever the byte order of the machine.
void Put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v & 0xFF);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

}  // namespace

void BuildEffectImage(const EffectSamples& samples, std::vector<std::uint8_t>& image) {
    std::size_t n = samples.values.size();
    // The buffer and both size fields follow from this limited count, so header and contents agree
    // when samples are cut off.
    if (n > MaxEffectSamples) n = MaxEffectSamples;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(2 * n);
    image.resize(EffectImageHeaderSize + 2 * n);
    std::uint8_t* const b = image.data();
    std::memcpy(b + 0, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 46 + dataSize - 8. For 100 samples dataSize
    // is 200 and this field is 238.
    Put32(b + 4, dataSize + 38);
    std::memcpy(b + 8, "WAVE", 4);
    std::memcpy(b + 12, "fmt ", 4);
    Put32(b + 16, 18);
    Put16(b + 20, 1);      // integer PCM
    Put16(b + 22, 1);      // mono
    Put32(b + 24, 44100);  // sample rate
    Put32(b + 28, 88200);  // byte rate
    Put16(b + 32, 2);      // block align
    Put16(b + 34, 16);     // bits per sample
    Put16(b + 36, 0);      // extra format bytes
    std::memcpy(b + 38, "data", 4);
    Put32(b + 42, dataSize);

    const double maxMagnitude = std::fabs(samples.maximum);
    const double minMagnitude = std::fabs(samples.minimum);
    // With a maximum of 0.5 and a minimum of -0.8 the peak is 0.8, and a sample of 0.4 is stored
    // as 16000.
    const double peak = maxMagnitude > minMagnitude ? maxMagnitude : minMagnitude;
    std::uint8_t* out = b + EffectImageHeaderSize;
    for (std::size_t i = 0; i < n; ++i) {
        const double scaled = (samples.values[i] / peak) * 32000;
        // Within +-32000 unless NaN (an undefined sample, or 0/0 and inf/inf).
        const std::int16_t v =
            std::isnan(scaled) ? 0 : static_cast<std::int16_t>(static_cast<int>(scaled));
        // The cast keeps the two's-complement bits: -1 is written as FF FF.
        Put16(out + 2 * i, static_cast<std::uint16_t>(v));
    }
}

std::vector<std::uint8_t> BuildEffectImage(const EffectSamples& samples) {
    std::vector<std::uint8_t> image;
    BuildEffectImage(samples, image);
    return image;
}

EffectFacts MakeEffectImage(RandomGenerator& g, std::uint32_t seed, int mutations,
                            std::vector<std::uint8_t>& image) {
    EffectParams params;
    const int subSampleCount = drawEffectParams(g, seed, mutations, params);
    SynthState state;
    EffectSamples samples;
    renderEffect(g, params, subSampleCount, state, samples);
    BuildEffectImage(samples, image);
    return {params.waveShape, subSampleCount, samples.values.size()};
}
