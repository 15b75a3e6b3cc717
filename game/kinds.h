// The submarine kinds: every fact about a kind in one row of one table, and
// the mix of kinds in a level's fleet.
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
