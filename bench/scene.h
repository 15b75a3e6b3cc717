// A scene of play for the benchmarks: the game state and the shared
// generator, captured once and restored before every iteration (outside the
// timing), so each iteration plays the same frame.
#pragma once

#include "game/game.h"
#include "game/play.h"
#include "game/session.h"
#include "sound/random.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace bench {

struct Scene {
    GameSession session;
    EntityTables tables;
    RandomGenerator random;
};

inline Scene Capture() { return {gSession, gTables, gRandom}; }

inline void Restore(const Scene& scene) {
    gSession = scene.session;
    gTables = scene.tables;
    gRandom = scene.random;
}

// Level 1 on Easy after its grace period: the ship and five submarines.
inline Scene QuietScene() {
    InitGameState();
    seedGenerator(1);
    NewGame();
    gSession.levelGrace = false;
    return Capture();
}

// Level 27 on Hard: seventeen submarines, after the grace period.
inline void StartBusyLevel() {
    InitGameState();
    seedGenerator(2);
    NewGame();
    gSession.difficulty = Hard;
    gSession.level = 27;
    StartLevel();
    gSession.levelGrace = false;
}

// True when the box of the mine at (x, y) touches a Rammer's.
inline bool NearRammer(float x, float y) {
    for (const Submarine& sub : gTables.submarines) {
        if (!sub.active || sub.type != Rammer) continue;
        if (x + 10 >= sub.x - 5 && x <= sub.x + sub.width + 5 && y + 10 >= sub.y - 5 && y <= sub.y + 25) return true;
    }
    return false;
}

// The busiest frame of play: the busy level with all 21 mines (one of
// them under the ship's hull, hitting it), 17 explosions under way and
// every floating text; the hit's debris burst then fills the particle
// table.
inline Scene WorstScene() {
    StartBusyLevel();
    gSession.depthCharges = 10;
    // No Rammer rises during the frame: the ship is hit by the mine alone.
    for (Submarine& sub : gTables.submarines) sub.attackAt = std::numeric_limits<std::int64_t>::max();

    // One mine under the ship's hull, twenty more in the sea.
    Mine* mine = gTables.mines.data();
    *mine++ = Mine{gSession.shipX + 35, 66, 1};
    for (float y = 140; mine != gTables.mines.data() + MineSlots; y += 17) {
        for (float x = 15; x < 780 && mine != gTables.mines.data() + MineSlots; x += 97) {
            if (!NearRammer(x, y)) *mine++ = Mine{x, y, 1};
        }
    }

    // Seventeen explosions under way: room for the seven debris particles.
    for (int i = 0; i < ParticleSlots - 7; ++i) {
        gTables.particles[static_cast<std::size_t>(i)] =
            Particle{40.0f + 45 * i, 200.0f + 13 * i, 8.0f + i % 5, 200, 10, 1};
    }
    for (int i = 0; i < FloatingTextSlots; ++i) {
        FloatingText& t = gTables.texts[static_cast<std::size_t>(i)];
        t = FloatingText{30.0f + 75 * i, 54.0f + 20 * i, "Reloading!", 250, 1, PackColour(0, 0, 0)};
    }
    return Capture();
}

}  // namespace bench
