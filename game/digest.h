// Hashes of the game state, one per part a frame can change: every field of
// GameSession, the sound switch, each entity table and the shared
// generator. A recording keeps a small digest of them at every frame, so a
// replay that drifts from it is caught at its first frame, naming the part.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The parts, in the order HashGameState fills them; the names are those of
// the replay tool's JSON.
inline constexpr std::array<const char*, 31> StateFieldNames = {
    "showLeaderboard", "paused", "gameOver", "difficulty", "frameStart", "soundOn",
    "shipX", "score", "level", "lives", "depthCharges", "chargesDropped", "subsDestroyed",
    "levelStartTime", "lastFireTime", "levelGrace", "levelGraceStart", "restockStartTime",
    "sinking", "sinkStartTime", "wreckLeft", "wreckRight", "depthChargeSinkSpeed",
    "spawnSpeedBase", "mineRiseSpeed", "submarines", "charges", "mines", "particles",
    "texts", "random",
};

// Fills hashes[i] for StateFieldNames[i]: a 64-bit hash of that part's
// value (every slot of a table, active or not; floats by their bits).
void HashGameState(std::uint64_t* hashes);
