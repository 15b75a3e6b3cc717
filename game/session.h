// The program-wide game state: control flags, gameplay fields and the
// fixed-capacity entity tables, declared from the lists of
// game/state_list.h. A new game and a frame of play are in game/play.h.
#pragma once

#include "game/kinds.h"
#include "game/state_list.h"
#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <string>

enum Difficulty : int { Easy = 0, Medium = 1, Hard = 2 };

// What a step of the main loop or a blocking screen asks of the shell,
// which acts on it.
enum class Outcome {
    Stay,     // nothing: the same state again at the next iteration
    GoOn,     // the screen is done (the leaderboard left)
    Restart,  // a new game through the title screen
    Quit,     // the program ends
};

struct Point2f {
    float x = 0;
    float y = 0;
};

#define ZV_DECLARE_FIELD(type, name, start) type name = start;

// The entity records.
struct Submarine {
    ZV_FIELDS_Submarine(ZV_DECLARE_FIELD)
};

struct DepthCharge {
    ZV_FIELDS_DepthCharge(ZV_DECLARE_FIELD)
};

struct Mine {
    ZV_FIELDS_Mine(ZV_DECLARE_FIELD)
};

struct Particle {
    ZV_FIELDS_Particle(ZV_DECLARE_FIELD)
};

struct FloatingText {
    ZV_FIELDS_FloatingText(ZV_DECLARE_FIELD)
};

constexpr int MaxSubmarines = 17;
constexpr int DepthChargeSlots = 3;
constexpr int MineSlots = 21;
constexpr int ParticleSlots = 24;
constexpr int FloatingTextSlots = 10;

// The sound switch lives with the sound: SoundOn.
struct GameSession {
    ZV_GAME_STATE(ZV_DECLARE_FIELD, ZV_SKIP, ZV_SKIP, ZV_SKIP, ZV_SKIP)
};

#define ZV_DECLARE_TABLE(Record, name, slots) std::array<Record, slots> name{};
#define ZV_DECLARE_FLEET(Record, name, slots, count) \
    std::int64_t count = 0;                          \
    ZV_DECLARE_TABLE(Record, name, slots)

// Slot tables; every search for a free slot takes the lowest inactive one.
// The fleet's table has submarineCount slots in use this level (5..17).
struct EntityTables {
    ZV_GAME_STATE(ZV_SKIP, ZV_SKIP, ZV_DECLARE_TABLE, ZV_DECLARE_FLEET, ZV_SKIP)
};

#undef ZV_DECLARE_FIELD
#undef ZV_DECLARE_TABLE
#undef ZV_DECLARE_FLEET

extern GameSession gSession;
extern EntityTables gTables;

// Start-up: fresh tables and gameplay defaults.
void InitGameState();

// Deactivates every submarine, mine and depth charge.
void ClearSea();
