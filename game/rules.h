// The rules shared by the gameplay sources: random integers from the shared
// generator, effects, the difficulty and level tables, slot search and the
// box tests.
#pragma once

#include "game/field.h"
#include "game/session.h"
#include "platform/pixels.h"
#include "sound/effects.h"
#include "sound/random.h"

#include <cstdint>

namespace rules {

// A random integer 0..max of the shared generator. A negative maximum is
// handed over as its two's-complement pattern.
inline std::int64_t RandomInt(std::int64_t max) {
    return static_cast<std::int64_t>(drawRandom(static_cast<std::uint64_t>(max)));
}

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

// The depth-charge stock of a level, given at its start and by a restock.
inline std::int64_t StockSize(std::int64_t level) { return level == 1 ? 20 : level + 20; }
// The charges that fill the status bar's gauge on a level (one more than
// the stock on level 1).
inline std::int64_t GaugeFullScale(std::int64_t level) { return level + 20; }

// The spawn speed of a new game's first level, and of every level reached
// by completing the one before: 1 + 0.02 L, held as the nearest float.
constexpr float FirstSpawnSpeed = 0.5f;
inline float SpawnSpeedFor(std::int64_t level) { return static_cast<float>(1.0 + 0.02 * static_cast<double>(level)); }

constexpr std::int64_t LevelCap = 35;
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

// The lowest inactive slot of a table, or null when every slot is taken.
template <typename Table>
auto* FreeSlot(Table& table) {
    for (auto& slot : table) {
        if (!slot.active) return &slot;
    }
    return static_cast<typename Table::value_type*>(nullptr);
}

// Some part of the hull is on the screen (edges included).
inline bool OnScreen(const Submarine& sub) {
    return sub.x <= field::Width && sub.x + sub.width >= 0 && sub.y <= field::Height &&
           sub.y + field::SubmarineHeight >= 0;
}

// A mine's or depth charge's box at (x, y) meets the hull (edges included;
// the hull's length counts in whole pixels).
inline bool TouchesHull(float x, float y, const Submarine& sub) {
    return x + field::BoxSide >= sub.x && sub.y + field::SubmarineHeight >= y &&
           sub.x + RoundHalfEvenF(sub.width) >= x && y + field::BoxSide >= sub.y;
}

}  // namespace rules
