// A scene of play for the benchmarks: the game state and the shared
// generator, captured once and restored before every iteration (outside the
// timing), so each iteration plays the same frame.
#pragma once

#include "game/game.h"
#include "game/play.h"
#include "game/session.h"
#include "sound/random.h"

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

}  // namespace bench
