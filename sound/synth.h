// Sample synthesis: one oscillator (square, sawtooth, sine or table noise)
// with pitch slide, vibrato, arpeggio, a three-stage envelope with punch,
// resonant low-pass, high-pass and phaser, repeating on a timer. Each output
// sample averages subSampleCount oscillator sub-steps; 44100 samples/s.
#pragma once

#include "sound/params.h"
#include "sound/random.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// The most samples an effect image can hold; rendering stops there.
constexpr std::size_t MaxEffectSamples = 383977;

struct SynthState {
    std::int64_t phase = 0;
    std::int64_t period = 0;
    double periodValue = 0;
    double maxPeriod = 0;
    double periodFactor = 0;
    double periodFactorDelta = 0;
    double dutyLevel = 0;
    double dutyDelta = 0;
    int envelopeStage = 0;
    std::int64_t envelopeTime = 0;
    std::array<std::int64_t, 3> envelopeLength{};
    double envelopeGain = 0;
    double phaserPosition = 0;
    double phaserPositionDelta = 0;
    std::int64_t phaserDelay = 0;
    std::array<double, 1024> phaserLine{};
    int phaserWrite = 0;
    std::array<double, 33> noiseTable{};
    double lowPassOutput = 0;
    double lowPassVelocity = 0;
    double lowPassCoefficient = 0;
    double lowPassFactor = 0;
    double lowPassDamping = 0;
    double highPassOutput = 0;
    double highPassCoefficient = 0;
    double highPassFactor = 0;
    double vibratoPhase = 0;
    double vibratoStep = 0;
    double vibratoAmplitude = 0;
    std::int64_t repeatTime = 0;
    std::int64_t repeatLimit = 0;
    std::int64_t arpeggioTime = 0;
    std::int64_t arpeggioLimit = 0;
    double arpeggioFactor = 0;
    bool playing = false;
};

// The output of one rendering. A sample of an empty sustain or decay stage
// is NaN (0/0 gain); it takes no part in maximum and minimum.
struct EffectSamples {
    std::vector<double> values;
    double maximum = -999999;
    double minimum = 999999;
};

// Sets state from params: the full reset for a new effect (restart false,
// 33 draws for the noise table), or the repeat's partial reset (restart
// true: pitch, duty and arpeggio only).
void resetSynth(RandomGenerator& g, const EffectParams& params, SynthState& state, bool restart);

// Number of output samples the envelope gives: the three stage lengths + 2.
std::int64_t EnvelopeSampleCount(const SynthState& state);

// Renders params into out (its storage reserved once, before the loop).
// Stops when the envelope ends or at MaxEffectSamples. The noise wave keeps
// drawing from g. When cancel is given and becomes true the rendering stops
// early (the result is then incomplete).
void renderEffect(RandomGenerator& g, const EffectParams& params, int subSampleCount,
                  SynthState& state, EffectSamples& out,
                  const std::atomic<bool>* cancel = nullptr);
