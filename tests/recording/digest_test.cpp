// The hashes of the game state: a change of any one part changes its own
// hash and no other, so a recording's digest names the part that differs.
#include "game/digest.h"
#include "game/play.h"
#include "game/session.h"
#include "sound/effects.h"
#include "sound/random.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using Hashes = std::array<std::uint64_t, StateFieldNames.size()>;

Hashes Hash() {
    Hashes hashes{};
    HashGameState(hashes.data());
    return hashes;
}

struct Change {
    const char* field;
    std::function<void()> apply;
};

std::vector<Change> Changes() {
    GameSession& s = gSession;
    EntityTables& t = gTables;
    return {
        {"showLeaderboard", [&] { s.showLeaderboard = !s.showLeaderboard; }},
        {"paused", [&] { s.paused = !s.paused; }},
        {"gameOver", [&] { s.gameOver = !s.gameOver; }},
        {"difficulty", [&] { s.difficulty = Hard; }},
        {"frameStart", [&] { ++s.frameStart; }},
        {"soundOn", [] { SetSoundOn(!SoundOn()); }},
        {"shipX", [&] { s.shipX += 0.5f; }},
        {"score", [&] { s.score += 10; }},
        {"level", [&] { ++s.level; }},
        {"lives", [&] { --s.lives; }},
        {"depthCharges", [&] { --s.depthCharges; }},
        {"chargesDropped", [&] { ++s.chargesDropped; }},
        {"subsDestroyed", [&] { ++s.subsDestroyed; }},
        {"levelStartTime", [&] { ++s.levelStartTime; }},
        {"lastFireTime", [&] { ++s.lastFireTime; }},
        {"levelGrace", [&] { s.levelGrace = !s.levelGrace; }},
        {"levelGraceStart", [&] { ++s.levelGraceStart; }},
        {"restockStartTime", [&] { ++s.restockStartTime; }},
        {"sinking", [&] { s.sinking = !s.sinking; }},
        {"sinkStartTime", [&] { ++s.sinkStartTime; }},
        {"wreckLeft", [&] { s.wreckLeft.y += 1.0f; }},
        {"wreckRight", [&] { s.wreckRight.x -= 1.0f; }},
        {"depthChargeSinkSpeed", [&] { s.depthChargeSinkSpeed *= 2.0f; }},
        {"spawnSpeedBase", [&] { s.spawnSpeedBase += 0.25f; }},
        {"mineRiseSpeed", [&] { s.mineRiseSpeed += 0.25f; }},
        // A slot's field, active or not: the next frame may bring it back.
        {"submarines", [&] { t.submarines[16].attackAt += 1; }},
        {"submarines", [&] { ++t.submarineCount; }},
        {"charges", [&] { t.charges[2].y += 1.0f; }},
        {"mines", [&] { t.mines[20].active = !t.mines[20].active; }},
        {"particles", [&] { t.particles[3].alpha -= 0.125f; }},
        {"texts", [&] { t.texts[9].text += "!"; }},
        {"texts", [&] { t.texts[0].colour ^= 1; }},
        {"random", [] { drawRandom(6); }},
    };
}

TEST(StateDigest, EachPartChangesItsOwnHashAlone) {
    InitGameState();
    NewGame();
    std::vector<std::string> covered;
    for (const Change& c : Changes()) {
        const Hashes before = Hash();
        c.apply();
        const Hashes after = Hash();
        for (std::size_t i = 0; i < StateFieldNames.size(); ++i) {
            EXPECT_EQ(before[i] != after[i], std::string(StateFieldNames[i]) == c.field)
                << "changing " << c.field << ", hash of " << StateFieldNames[i];
        }
        covered.emplace_back(c.field);
    }
    // Every part has a change above.
    for (const char* name : StateFieldNames) {
        EXPECT_NE(std::find(covered.begin(), covered.end(), name), covered.end()) << name;
    }
}

// The same state hashes the same, whatever came before it.
TEST(StateDigest, EqualStatesHashEqual) {
    InitGameState();
    NewGame();
    const GameSession session = gSession;
    const EntityTables tables = gTables;
    const RandomGenerator random = gRandom;
    const bool soundOn = SoundOn();
    const Hashes first = Hash();
    for (const Change& c : Changes()) c.apply();
    EXPECT_NE(Hash(), first);
    gSession = session;
    gTables = tables;
    gRandom = random;
    SetSoundOn(soundOn);
    EXPECT_EQ(Hash(), first);
}

}  // namespace
