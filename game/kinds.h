// The submarine kinds: every fact about a kind in one row of one table, the
// mix of kinds in a level's fleet, and how the fleet cruises on a level.
#pragma once

#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <limits>

enum SubmarineType : std::int64_t { Standard = 0, Fast = 1, Armoured = 2, Rammer = 3, Heavy = 4 };

// When a hit that leaves the submarine afloat also makes an explosion.
enum class ExtraExplosion {
    Never,
    FirstHit,  // the hit at full hit points
    EveryHit,
};

// The chance that a submarine of this kind in slot 0 releases a mine in a
// frame: a draw of RandomInt(100 - levelFactor * level) below `below` of
// the difficulty. A levelFactor of 0 means the kind releases none (and
// nothing is drawn).
struct MineOdds {
    int levelFactor;
    std::array<int, 3> below;  // Easy, Medium, Hard
};

struct SubmarineKind {
    const char* name;
    std::int64_t points;  // added to the score when destroyed; its label
    Colour colour;        // the hull
    // Cruising speed at spawn, times the level's spawn speed. The Rammer's
    // is not scaled: it starts at this and then follows its own rule.
    float speed;
    std::int64_t hitPoints;
    ExtraExplosion extraExplosion;
    // Added to a cruising band's turn threshold: the kind turns about more.
    std::int64_t turnBonus;
    MineOdds mineOdds;
};

// Indexed by SubmarineType.
inline constexpr std::array<SubmarineKind, 5> SubmarineKinds = {{
    //  name       points colour  speed  hp extra explosion            turn  mines: factor, Easy Medium Hard
    {"Standard",   50,   Navy,   2.0f,  1, ExtraExplosion::Never,    0,    {1, {2, 3, 3}}},
    {"Fast",       100,  Orange, 3.0f,  1, ExtraExplosion::Never,    1,    {1, {3, 4, 4}}},
    {"Armoured",   150,  Purple, 1.0f,  2, ExtraExplosion::FirstHit, 0,    {2, {3, 3, 3}}},
    {"Rammer",     250,  Black,  1.0f,  1, ExtraExplosion::Never,    0,    {0, {0, 0, 0}}},
    {"Heavy",      200,  Red,    0.5f,  3, ExtraExplosion::EveryHit, 1,    {2, {5, 5, 5}}},
}};

constexpr const SubmarineKind& KindOf(SubmarineType type) { return SubmarineKinds[static_cast<std::size_t>(type)]; }

// The shares in percent of the kinds in a fleet, by level: the first row
// whose lastLevel is not below the level applies. What the four shares
// leave are Rammers.
struct FleetMix {
    std::int64_t lastLevel;
    std::int64_t standard, fast, armoured, heavy;
};

inline constexpr std::array<FleetMix, 7> FleetMixes = {{
    {2, 100, 0, 0, 0},
    {4, 80, 10, 10, 0},
    {5, 70, 10, 10, 10},
    {10, 60, 15, 10, 10},
    {20, 60, 20, 5, 10},
    {30, 50, 20, 5, 20},
    {std::numeric_limits<std::int64_t>::max(), 40, 20, 5, 25},
}};

constexpr const FleetMix& FleetMixFor(std::int64_t level) {
    for (const FleetMix& mix : FleetMixes) {
        if (level <= mix.lastLevel) return mix;
    }
    return FleetMixes.back();
}

// The kind of a new submarine on the level from a draw of 0..99, taken by
// the running sums of the level's shares in the order Standard, Fast,
// Armoured, Heavy; past all four, a Rammer.
constexpr SubmarineType FleetKindFor(std::int64_t level, std::int64_t roll) {
    const FleetMix& m = FleetMixFor(level);
    if (roll < m.standard) return Standard;
    if (roll < m.standard + m.fast) return Fast;
    if (roll < m.standard + m.fast + m.armoured) return Armoured;
    if (roll < m.standard + m.fast + m.armoured + m.heavy) return Heavy;
    return Rammer;
}

// How every kind but the Rammer cruises, by level: the first row whose
// lastLevel is not below the level applies.
//
// A steady band moves each submarine along its way; a weaving band also
// moves it up and down by speed x sin(now / period + slot), where the frame's
// roll picks the period: slowWeave above WeaveRollSplit, quickWeave at or
// below. After the move a turn roll of 0..100 at or below turnAt (plus the
// kind's turn bonus) turns the submarine about. A Fast submarine does more
// on the levels fastFirst..fastLast: in a steady band it weaves by
// SteadyFastWeave x sin(now / SteadyFastWeavePeriod), in a weaving band it
// moves along twice.
struct CruiseBand {
    std::int64_t lastLevel;
    bool weaves;
    double slowWeave, quickWeave;  // periods in ms per radian
    std::int64_t turnAt;
    std::int64_t fastFirst, fastLast;
};

constexpr std::int64_t WeaveRollSplit = 49;
constexpr double SteadyFastWeave = 2;          // px
constexpr double SteadyFastWeavePeriod = 128;  // ms per radian

inline constexpr std::array<CruiseBand, 3> CruiseBands = {{
    //  last level                               weaves  periods: slow quick  turn  Fast on levels
    {15,                                         false,  0,    0,             0,    10, 14},
    {25,                                         true,   256,  128,           1,    18, 24},
    {std::numeric_limits<std::int64_t>::max(),   true,   96,   64,            1,    0, -1},  // no Fast level
}};

constexpr const CruiseBand& CruiseBandFor(std::int64_t level) {
    for (const CruiseBand& band : CruiseBands) {
        if (level <= band.lastLevel) return band;
    }
    return CruiseBands.back();
}
