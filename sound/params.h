// Effect parameters: the record that (seed, mutation count) turns into, by a
// fixed sequence of draws from a random generator.
#pragma once

#include "sound/random.h"

#include <cstdint>

enum WaveShape : int { SquareWave = 0, SawtoothWave = 1, SineWave = 2, NoiseWave = 3 };

struct EffectParams {
    int waveShape = SquareWave;
    double baseFrequency = 0;
    double minFrequency = 0;
    double frequencySlide = 0;
    double frequencyDeltaSlide = 0;
    double squareDuty = 0;
    double dutySweep = 0;
    double vibratoDepth = 0;
    double vibratoSpeed = 0;
    double vibratoDelay = 0;
    double attackTime = 0;
    double sustainTime = 0;
    double decayTime = 0;
    double sustainPunch = 0;
    double lowPassResonance = 0;
    double lowPassCutoff = 0;
    double lowPassSweep = 0;
    double highPassCutoff = 0;
    double highPassSweep = 0;
    double phaserOffset = 0;
    double phaserSweep = 0;
    double repeatSpeed = 0;
    double arpeggioSpeed = 0;
    double arpeggioChange = 0;
};

// Reseeds g with seed, fills params and applies the mutation passes (none
// when mutations <= 0). Returns the sub-sample count (3..17).
int drawEffectParams(RandomGenerator& g, std::uint32_t seed, int mutations, EffectParams& params);

// A uniform draw in 0..1 (1000001 values) and its signed form in -1..1.
double DrawUnit(RandomGenerator& g);
double DrawSigned(RandomGenerator& g);

const char* WaveShapeName(int waveShape);
