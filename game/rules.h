// Small helpers shared by the gameplay sources: random integers from the
// shared generator, rounding, effects and the difficulty tables.
#pragma once

#include "game/session.h"
#include "sound/effects.h"
#include "sound/random.h"

#include <cmath>
#include <cstdint>

namespace rules {

// A random integer 0..max of the shared generator. A negative maximum is
// handed over as its two's-complement pattern.
inline std::int64_t RandomInt(std::int64_t max) {
    return static_cast<std::int64_t>(drawRandom(static_cast<std::uint64_t>(max)));
}

// Nearest integer, halves to even (the default rounding mode).
inline float RoundedF(float v) { return std::nearbyint(v); }
inline std::int64_t Rounded(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

// Builds the effect (reseeding the shared generator), then plays it.
inline void Sound(const EffectSpec& effect) {
    SynthesizeEffect(effect);
    PlayEffect(effect);
}

inline bool Within(float v, float low, float high) { return v >= low && v <= high; }

inline bool IsEasy() { return gSession.difficulty == Easy; }

// Pixels per frame the ship moves.
inline float ShipStep() { return IsEasy() ? 4.0f : 3.0f; }

inline float DepthChargeSinkSpeedFor(int difficulty) { return difficulty == Hard ? 1.5f : 2.0f; }

// Depth-charge stock of a level.
inline std::int64_t StockSize(std::int64_t level) { return level == 1 ? 20 : level + 20; }

constexpr std::int64_t GracePeriodMs = 2000;
constexpr std::int64_t FireIntervalMs = 300;
constexpr std::int64_t ReloadWaitMs = 10000;
constexpr std::int64_t WreckSinkMs = 1200;
constexpr std::int64_t ParticleLife = 15;

// Submarines in a level of the given number (before the level is clamped).
std::int64_t SubmarineCountFor(int difficulty, std::int64_t level);
// Hull length on a level: 75, shrinking from level 11 on, never below 40.
float HullWidthFor(std::int64_t level);
// Rammer speed for the current difficulty and level.
float RammerSpeed();

}  // namespace rules
