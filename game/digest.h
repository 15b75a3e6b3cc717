// Hashes of the game state, one per part a frame can change: every field of
// GameSession, the sound switch, each entity table and the shared
// generator. A recording keeps a small digest of them at every frame, so a
// replay that drifts from it is caught at its first frame, naming the part.
#pragma once

#include "game/state_list.h"

#include <array>
#include <cstddef>
#include <cstdint>

#define ZV_PART_NAME(part, ...) #part,
#define ZV_FIELD_PART_NAME(type, part, start) #part,
#define ZV_TABLE_PART_NAME(Record, part, ...) #part,

// The parts, in the order HashGameState fills them (the rows of
// ZV_GAME_STATE); the names are those of the replay tool's JSON.
inline constexpr std::array StateFieldNames = {
    ZV_GAME_STATE(ZV_FIELD_PART_NAME, ZV_PART_NAME, ZV_TABLE_PART_NAME, ZV_TABLE_PART_NAME, ZV_PART_NAME)};

#undef ZV_PART_NAME
#undef ZV_FIELD_PART_NAME
#undef ZV_TABLE_PART_NAME

// Fills hashes[i] for StateFieldNames[i]: a 64-bit hash of that part's
// value (every slot of a table, active or not; floats by their bits).
void HashGameState(std::uint64_t* hashes);
