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

// HashGameState writes through a bare pointer, one hash for each name, so the array takes its
// length from StateFieldNames. Entry i belongs to StateFieldNames[i], and the tests below rely on
// that pairing.
Hashes Hash() {
    Hashes hashes{};
    HashGameState(hashes.data());
    return hashes;
}

// The field must be spelled exactly as in StateFieldNames, since the test compares the two as
// text.
struct Change {
    const char* field;
    std::function<void()> apply;
};

// The changes run after this function has returned. That works because s and t are references to
// globals, and a lambda capturing them by reference is bound to the globals themselves; a local
// copy here would be left dangling. Each change must really alter the value it finds: doubling a
// speed of zero, for example, would leave its hash as it was.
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
        // Changes pile up on one another and are not undone, so the hashes are taken afresh before
        // each one.
        const Hashes before = Hash();
        c.apply();
        const Hashes after = Hash();
        for (std::size_t i = 0; i < StateFieldNames.size(); ++i) {
            // This checks both directions at once: the named part's hash must differ, and each
            // other hash must stay equal. After the score change, for instance, a differing
            // "lives" hash fails as surely as an unchanged "score" hash.
            EXPECT_EQ(before[i] != after[i], std::string(StateFieldNames[i]) == c.field)
                << "changing " << c.field << ", hash of " << StateFieldNames[i];
        }
        covered.emplace_back(c.field);
    }
    // Every part has a change above.
    for (const char* name : StateFieldNames) {
        // A name added to StateFieldNames without an entry in Changes fails here, so a new part
        // cannot go untested.
        EXPECT_NE(std::find(covered.begin(), covered.end(), name), covered.end()) << name;
    }
}

// The same state hashes the same, whatever came before it.
TEST(StateDigest, EqualStatesHashEqual) {
    InitGameState();
    NewGame();
    // The hashed state lives in several places: the session, the tables, the random generator and
    // the sound setting. All four are copied, because the changes below touch each of them.
    const GameSession session = gSession;
    const EntityTables tables = gTables;
    const RandomGenerator random = gRandom;
    const bool soundOn = SoundOn();
    const Hashes first = Hash();
    for (const Change& c : Changes()) c.apply();
    // Without this check, the last comparison would also pass if the changes had done nothing.
    EXPECT_NE(Hash(), first);
    gSession = session;
    gTables = tables;
    gRandom = random;
    SetSoundOn(soundOn);
    EXPECT_EQ(Hash(), first);
}

// A state with every field away from its start-up value and every slot of
// every table filled, each with values of its own.
void FillKnownState() {
    InitGameState();
    gSession = {.showLeaderboard = true, .paused = true, .gameOver = true, .difficulty = Hard,
                .frameStart = 123456, .shipX = 360.5f, .score = 98765, .level = 17, .lives = 2,
                .depthCharges = 3, .chargesDropped = 4, .subsDestroyed = 5, .levelStartTime = 6000,
                .lastFireTime = 7000, .levelGrace = true, .levelGraceStart = 8000, .restockStartTime = 9000,
                .sinking = true, .sinkStartTime = 10000, .wreckLeft = {1.5f, 54}, .wreckRight = {41.5f, 58},
                .depthChargeSinkSpeed = 1.5f, .spawnSpeedBase = 1.34f, .mineRiseSpeed = 0.2f};
    SetSoundOn(false);
    EntityTables& t = gTables;
    t.submarineCount = 11;
    // Filling goes past submarineCount, since slots beyond the count are hashed too. Slot 4, for
    // example, gets x 40.25, y 104, direction -1, hitPoints 1, type 4, active 0, width 71,
    // attackAt 50004 and attacking 1.
    for (std::size_t i = 0; i < t.submarines.size(); ++i) {
        const float f = static_cast<float>(i);
        const auto n = static_cast<std::int64_t>(i);
        t.submarines[i] = {.x = 10 * f + 0.25f, .y = 100 + f, .speed = 1.2f + f, .direction = n % 2 ? 1 : -1,
                           .hitPoints = n % 3, .type = static_cast<SubmarineType>(n % 5), .active = n % 2,
                           .width = 75 - f, .attackAt = 50000 + n, .attacking = 1 - n % 2};
    }
    for (std::size_t i = 0; i < t.charges.size(); ++i) {
        const float f = static_cast<float>(i);
        t.charges[i] = {.x = 35.5f + f, .y = 74 + 2 * f, .active = static_cast<std::int64_t>(i % 2)};
    }
    for (std::size_t i = 0; i < t.mines.size(); ++i) {
        const float f = static_cast<float>(i);
        t.mines[i] = {.x = 32.5f + f, .y = 470 - 0.2f * f, .active = i % 3 == 0 ? 1 : 0};
    }
    for (std::size_t i = 0; i < t.particles.size(); ++i) {
        const float f = static_cast<float>(i);
        // The life runs from 15 down to 1 and starts again, so it is never 0: slot 14 gets 1, slot
        // 15 gets 15.
        t.particles[i] = {.x = f, .y = 2 * f, .radius = 0.5f * f, .alpha = 255 - f,
                          .life = static_cast<std::int64_t>(15 - i % 15), .active = static_cast<std::int64_t>(i % 2)};
    }
    for (std::size_t i = 0; i < t.texts.size(); ++i) {
        const float f = static_cast<float>(i);
        // Text lengths differ from slot to slot: slot 0 holds "eloading!", slot 2 "RReloading!".
        t.texts[i] = {.x = f, .y = 54 - f, .text = std::string(i, 'R') + "eloading!", .alpha = 255 - 3 * f,
                      .active = static_cast<std::int64_t>(i % 2), .colour = PackColour(static_cast<int>(i), 165, 0)};
    }
    // The seed and the number of draws both fix the generator's state, so changing either changes
    // the expected "random" hash.
    seedGenerator(20240611u);
    for (int i = 0; i < 40; ++i) drawRandom(100);
}

// Recorded games of version 1.02 carry these hashes at every frame, so the
// hash of a given state never changes: not its order, not its parts.
TEST(StateDigest, AKnownStateHashesAsRecordingsKeepIt) {
    FillKnownState();
    // The values stand in the order of StateFieldNames. A hash depends on a part's value and not
    // on its name, so repeats are right: the five session flags set to true share one hash.
    const Hashes expected = {
        0x44f0ee647fd9fbcfull, 0x44f0ee647fd9fbcfull, 0x44f0ee647fd9fbcfull, 0x2144057878623a79ull,
        0xed8d2e45fe57a950ull, 0xe2166f5ad8b5db1dull, 0xae0019d6496b8dddull, 0x69edc0045d2595d4ull,
        0x5abef2ece67b6993ull, 0x2144057878623a79ull, 0xa1f15b03268f2ea5ull, 0xd1fed9f690350e50ull,
        0xee83662bd3bdb1ffull, 0x2b224e84ce464919ull, 0x65c9f7f3f1448502ull, 0x44f0ee647fd9fbcfull,
        0x3fd7858edaf3c300ull, 0xbc9f5a889cdb156bull, 0x44f0ee647fd9fbcfull, 0x2df298e9251cdc85ull,
        0xda811f95ff8670abull, 0xb4930301d0d0affaull, 0xde158e6d51907968ull, 0x041554e597a4475bull,
        0x65b4fef23acd0b3eull, 0x382f68b6b8768b72ull, 0x616b01ae34a53524ull, 0x6e42d2d285109779ull,
        0x98baa6a7a28d00acull, 0xe900b26d35d0f1b9ull, 0xd5f59781d99babeeull,
    };
    const Hashes hashes = Hash();
    for (std::size_t i = 0; i < StateFieldNames.size(); ++i) {
        EXPECT_EQ(hashes[i], expected[i]) << StateFieldNames[i];
    }
    // FillKnownState turned the sound off, and that setting would last into later tests in the
    // same process. The checks above are EXPECT and not ASSERT, so a mismatch still reaches this
    // line.
    SetSoundOn(true);
}

}  // namespace
