// The program-wide game state: control flags, gameplay fields and the
// fixed-capacity entity tables.
#pragma once

#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <string>

enum Difficulty : int { Easy = 0, Medium = 1, Hard = 2 };

enum SubmarineType : std::int64_t { Standard = 0, Fast = 1, Armoured = 2, Rammer = 3, Heavy = 4 };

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
    std::int64_t type = Standard;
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
    // Control fields.
    bool showLeaderboard = false;
    bool paused = false;
    bool gameOver = false;
    bool soundOn = true;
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
// Red, orange, yellow, green, cyan and an unused sixth entry.
extern std::array<Colour, 6> gColourTable;

// Start-up: tables allocated, gameplay defaults, colour table.
void InitGameState();
void NewGame();
void PlayFrame();
