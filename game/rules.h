// The rules shared by the gameplay sources: random integers from the shared
// generator, effects, the difficulty and level tables, slot search and the
// box tests.
#pragma once

#include "game/field.h"
#include "game/session.h"
#include "platform/pixels.h"
#include "sound/effects.h"
#include "sound/random.h"

#include <algorithm>
#include <array>
#include <cstddef>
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

// What the difficulty changes, one row each, indexed by Difficulty. (The
// mine odds, which also depend on the kind, are in game/kinds.h.)
struct DifficultyRules {
    float shipStep;              // px per frame the ship moves
    float depthChargeSinkSpeed;  // px per frame
    // Submarines in a level: fewest + min(trunc(level / levelsPerMore), mostMore).
    std::int64_t fewest, levelsPerMore, mostMore;
    // Where the fleet starts (SpawnDepth): this many rows above the deepest,
    // one row deeper every levelsPerRowDown levels (0: never).
    std::int64_t rowsUp, levelsPerRowDown;
    // A Rammer's speed up to LastSlowRammerLevel and after it.
    float rammerSpeed, lateRammerSpeed;
    // A Rammer attacks this long after its level starts, plus a random
    // 0..RammerAttackSpreadMs.
    std::int64_t rammerAttackDelayMs;
};

inline constexpr std::array<DifficultyRules, 3> Difficulties = {{
    //  ship  sink   submarines: fewest per most  rows: up per  Rammer speed: early late  attack delay
    {4.0f,  2.0f,  5, 5, 12,                       0, 0,        1.0f, 1.2f,               3000},  // Easy
    {3.0f,  2.0f,  6, 4, 11,                       1, 3,        1.2f, 1.5f,               2000},  // Medium
    {3.0f,  1.5f,  8, 3, 9,                        1, 3,        1.2f, 1.5f,               2000},  // Hard
}};

inline const DifficultyRules& RulesFor(int difficulty) {
    return Difficulties[static_cast<std::size_t>(difficulty)];
}
inline const DifficultyRules& CurrentRules() { return RulesFor(gSession.difficulty); }

// Pixels per frame the ship moves.
inline float ShipStep() { return CurrentRules().shipStep; }

inline float DepthChargeSinkSpeedFor(int difficulty) { return RulesFor(difficulty).depthChargeSinkSpeed; }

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
inline std::int64_t SubmarineCountFor(int difficulty, std::int64_t level) {
    const DifficultyRules& r = RulesFor(difficulty);
    return std::min(level / r.levelsPerMore, r.mostMore) + r.fewest;
}

// The top of slot m's hull when its level starts: the fleet stands in rows
// SpawnRowSpacing apart, slot 0 in the deepest row unless the difficulty
// moves the rows (before the sea's bounds push it back, StartLevel).
constexpr std::int64_t DeepestSpawnRow = 450;
constexpr std::int64_t SpawnRowSpacing = 40;
inline std::int64_t SpawnDepth(int difficulty, std::int64_t level, std::int64_t slot) {
    const DifficultyRules& r = RulesFor(difficulty);
    const std::int64_t rowsDown = r.levelsPerRowDown == 0 ? 0 : level / r.levelsPerRowDown;
    return DeepestSpawnRow - SpawnRowSpacing * (slot + r.rowsUp - rowsDown);
}

// Hull length on a level: FullHull up to level LastFullHullLevel, then
// HullShrink less for every level after it, rounded, never below ShortestHull.
constexpr std::int64_t FullHull = 75;
constexpr std::int64_t ShortestHull = 40;
constexpr std::int64_t LastFullHullLevel = 10;
constexpr double HullShrink = 1.4;
float HullWidthFor(std::int64_t level);

// Rammer speed for the current difficulty and level.
constexpr std::int64_t LastSlowRammerLevel = 25;
inline float RammerSpeed() {
    const DifficultyRules& r = CurrentRules();
    return gSession.level <= LastSlowRammerLevel ? r.rammerSpeed : r.lateRammerSpeed;
}
constexpr std::int64_t RammerAttackSpreadMs = 2000;

// After placing a submarine StartLevel draws numbers 0..SpareDrawMax that
// it does not use, to keep the generator's sequence: one for a Rammer; for
// any other kind, until a number outside SpareRedrawFirst..SpareRedrawLast
// comes up.
constexpr std::int64_t SpareDrawMax = 450;
constexpr std::int64_t SpareRedrawFirst = 4;
constexpr std::int64_t SpareRedrawLast = 124;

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
