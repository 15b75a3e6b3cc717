/*
 * Expands a seed into a full set of effect parameters. drawEffectParams reseeds the generator and
 * then draws in a fixed order, so one seed and mutation count give the same record and leave the
 * generator at the same point. Some draws happen only under a condition, and an added, removed or
 * reordered draw changes the values after it.
 */
#include "sound/params.h"

#include <cmath>

// drawRandom includes its maximum, so both 0 and 1 can occur; a draw of 250000 gives 0.25, which
// DrawSigned turns into -0.5.
double DrawUnit(RandomGenerator& g) {
    return static_cast<double>(drawRandom(g, 1000000)) / 1000000.0;
}

double DrawSigned(RandomGenerator& g) { return DrawUnit(g) * 2 - 1; }

const char* WaveShapeName(int waveShape) {
    switch (waveShape) {
        case SquareWave: return "square";
        case SawtoothWave: return "sawtooth";
        case SineWave: return "sine";
        case NoiseWave: return "noise";
        default: return "unknown";
    }
}

int drawEffectParams(RandomGenerator& g, std::uint32_t seed, int mutations, EffectParams& p) {
    seedGenerator(g, seed);
    p.waveShape = static_cast<int>(drawRandom(g, 3));
    p.baseFrequency = std::pow(DrawSigned(g), 2.0);
    // On an even chance the squared value, 0..1, gives way to a cube centred on 0.5, which spans
    // -0.5..1.5.
    if (drawRandom(g, 1) != 0) p.baseFrequency = std::pow(DrawSigned(g), 3.0) + 0.5;
    p.minFrequency = 0;
    // Odd powers keep the sign and crowd the values towards zero: 0.5 becomes 0.03125.
    p.frequencySlide = std::pow(DrawSigned(g), 5.0);
    // A high start that would climb further is made to fall, and a low start that would fall is
    // made to climb: base 0.8 with slide 0.3 gets slide -0.3.
    if (p.baseFrequency > 0.7 && p.frequencySlide > 0.2) p.frequencySlide = -p.frequencySlide;
    if (p.baseFrequency < 0.2 && p.frequencySlide < -0.05) p.frequencySlide = -p.frequencySlide;
    p.frequencyDeltaSlide = std::pow(DrawSigned(g), 3.0);
    p.squareDuty = DrawSigned(g);
    p.dutySweep = std::pow(DrawSigned(g), 3.0);
    p.vibratoDepth = std::pow(DrawSigned(g), 3.0);
    p.vibratoSpeed = DrawSigned(g);
    p.vibratoDelay = DrawSigned(g);
    p.attackTime = std::pow(DrawSigned(g), 3.0);
    p.sustainTime = std::pow(DrawSigned(g), 2.0);
    p.decayTime = DrawSigned(g);
    p.sustainPunch = std::pow(DrawUnit(g) * 0.8, 2.0);
    // Too short an envelope gains 0.2..0.5 on both sustain and decay. The two draws are separate
    // statements because their order decides which field gets which number.
    if ((p.attackTime + p.sustainTime) + p.decayTime < 0.2) {
        p.sustainTime = (DrawUnit(g) * 0.3 + 0.2) + p.sustainTime;
        p.decayTime = (DrawUnit(g) * 0.3 + 0.2) + p.decayTime;
    }
    p.lowPassResonance = DrawSigned(g);
    p.lowPassCutoff = 1 - std::pow(DrawUnit(g), 3.0);
    p.lowPassSweep = std::pow(DrawSigned(g), 3.0);
    if (p.lowPassCutoff < 0.1 && p.lowPassSweep < -0.05) p.lowPassSweep = -p.lowPassSweep;
    p.highPassCutoff = std::pow(DrawUnit(g), 5.0);
    p.highPassSweep = std::pow(DrawSigned(g), 5.0);
    p.phaserOffset = std::pow(DrawSigned(g), 3.0);
    p.phaserSweep = std::pow(DrawSigned(g), 3.0);
    p.repeatSpeed = DrawSigned(g);
    p.arpeggioSpeed = DrawSigned(g);
    p.arpeggioChange = DrawSigned(g);

    // The order of this list is the order of the draws below. The wave shape and minFrequency are
    // absent, so mutation leaves them as set above.
    double* const mutatedFields[] = {
        &p.baseFrequency, &p.frequencySlide, &p.frequencyDeltaSlide, &p.squareDuty,
        &p.dutySweep,     &p.vibratoDepth,   &p.vibratoSpeed,        &p.vibratoDelay,
        &p.attackTime,    &p.sustainTime,    &p.decayTime,           &p.sustainPunch,
        &p.lowPassResonance, &p.lowPassCutoff, &p.lowPassSweep,      &p.highPassCutoff,
        &p.highPassSweep, &p.phaserOffset,   &p.phaserSweep,         &p.repeatSpeed,
        &p.arpeggioSpeed, &p.arpeggioChange,
    };
    for (int pass = 0; pass < mutations; ++pass) {
        for (double* field : mutatedFields) {
            // Each field has an even chance of a nudge within -0.05..0.05; a unit draw of 0.75
            // adds 0.025. The result is not clamped, so repeated passes can carry a field outside
            // its original range.
            if (drawRandom(g, 1) == 1) *field = (DrawUnit(g) * 0.1 + *field) - 0.05;
        }
    }
    return static_cast<int>(drawRandom(g, 14)) + 3;
}
