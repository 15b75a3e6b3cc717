// The program-wide game state: control flags, gameplay fields and the
// fixed-capacity entity tables. A new game and a frame of play are in
// game/play.h.
#pragma once

#include "game/kinds.h"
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

// Flags are held as 0 or 1 in 64-bit integers, as the records are laid out.
struct Submarine {
    float x = 0, y = 0;
    float speed = 0;
    std::int64_t direction = 0;
    std::int64_t hitPoints = 0;
    SubmarineType type = Standard;
    std::int64_t active = 0;
    float width = 0;
    std::int64_t attackAt = 0;
    std::int64_t attacking = 0;
};

struct DepthCharge {
    float x = 0, y = 0;
    std::int64_t active = 0;
};

struct Mine {
    float x = 0, y = 0;
    std::int64_t active = 0;
};

struct Particle {
    float x = 0, y = 0;
    float radius = 0;
    float alpha = 0;
    std::int64_t life = 0;
    std::int64_t active = 0;
};

struct FloatingText {
    float x = 0, y = 0;
    std::string text;
    float alpha = 0;
    std::int64_t active = 0;
    Colour colour = 0;
};

constexpr int MaxSubmarines = 17;
constexpr int DepthChargeSlots = 3;
constexpr int MineSlots = 21;
constexpr int ParticleSlots = 24;
constexpr int FloatingTextSlots = 10;

struct GameSession {
    // Control fields (the sound switch lives with the sound: SoundOn).
    bool showLeaderboard = false;
    bool paused = false;
    bool gameOver = false;
    int difficulty = Easy;
    std::int64_t frameStart = 0;

    // Gameplay fields.
    float shipX = 0;
    std::int64_t score = 0;
    std::int64_t level = 0;
    std::int64_t lives = 0;
    std::int64_t depthCharges = 20;
    std::int64_t chargesDropped = 0;
    std::int64_t subsDestroyed = 0;
    std::int64_t levelStartTime = 0;
    std::int64_t lastFireTime = 0;
    bool levelGrace = false;
    std::int64_t levelGraceStart = 0;
    std::int64_t restockStartTime = 0;
    bool sinking = false;
    std::int64_t sinkStartTime = 0;
    Point2f wreckLeft;
    Point2f wreckRight;
    float depthChargeSinkSpeed = 2.0f;
    float spawnSpeedBase = 0;
    float mineRiseSpeed = 0.2f;
};

// Slot tables; every search for a free slot takes the lowest inactive one.
struct EntityTables {
    std::int64_t submarineCount = 0;  // slots in use this level (5..17)
    std::array<Submarine, MaxSubmarines> submarines{};
    std::array<DepthCharge, DepthChargeSlots> charges{};
    std::array<Mine, MineSlots> mines{};
    std::array<Particle, ParticleSlots> particles{};
    std::array<FloatingText, FloatingTextSlots> texts{};
};

extern GameSession gSession;
extern EntityTables gTables;

// Start-up: fresh tables and gameplay defaults.
void InitGameState();

// Deactivates every submarine, mine and depth charge.
void ClearSea();
