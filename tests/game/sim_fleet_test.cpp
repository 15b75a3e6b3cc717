// New-game set-up, level layouts and submarine movement.
#include "sim_fixture.h"

#include <cmath>
#include <vector>

namespace {

// Covers the fleet from creation to movement: game defaults, the layout and kinds of each level,
// and the per-frame step of MoveSubmarines. All of it runs on the shared gSession, gTables and
// gRandom, which SimTest resets before each test. Many tests copy gRandom before the call, make
// the expected draws on the copy and compare the two generators afterwards. Such a check fails if
// the code draws one number more, fewer or with another range, even when positions still look
// right. Changes to the order or number of draws therefore show up here first.
class FleetTest : public SimTest {};

TEST_F(FleetTest, StartUpDefaults) {
    // Spoils two fields first, so that their defaults below can come from this InitGameState call
    // and not just from the fixture's.
    gSession.depthCharges = 3;
    gSession.mineRiseSpeed = 9;
    InitGameState();
    EXPECT_EQ(gSession.depthCharges, 20);
    EXPECT_EQ(gSession.chargesDropped, 0);
    EXPECT_EQ(gSession.restockStartTime, 0);
    EXPECT_FALSE(gSession.sinking);
    EXPECT_FLOAT_EQ(gSession.depthChargeSinkSpeed, 2.0f);
    EXPECT_EQ(gSession.mineRiseSpeed, 0.2f);
    EXPECT_TRUE(SoundOn());
    EXPECT_EQ(gSession.difficulty, Easy);
}

TEST_F(FleetTest, NewGameSetsTheFieldsAndKeepsTimersAndTexts) {
    // The fields get values other than those a new game sets, so a field NewGame forgets to write
    // shows up. The timers get recognisable numbers to prove they are left alone.
    gSession.score = 900;
    gSession.level = 7;
    gSession.lives = -1;
    gSession.gameOver = true;
    gSession.depthCharges = 0;
    gSession.chargesDropped = 4;
    gSession.subsDestroyed = 5;
    gSession.restockStartTime = 1234;
    gSession.sinking = true;
    gSession.lastFireTime = 4321;
    gSession.paused = true;
    gTables.texts[3].active = 1;
    gTables.particles[5].active = 1;
    PlaceMine(4, 100, 100);
    PlaceCharge(1, 100, 100);

    NewGame();

    EXPECT_EQ(gSession.shipX, 360.0f);
    EXPECT_EQ(gSession.score, 0);
    EXPECT_EQ(gSession.level, 1);
    EXPECT_EQ(gSession.lives, 3);
    EXPECT_FALSE(gSession.gameOver);
    EXPECT_EQ(gSession.depthCharges, 20);
    EXPECT_EQ(gSession.chargesDropped, 0);
    EXPECT_EQ(gSession.subsDestroyed, 0);
    EXPECT_EQ(gSession.levelStartTime, NowMs());
    EXPECT_TRUE(gSession.levelGrace);
    EXPECT_EQ(gSession.levelGraceStart, NowMs());
    // Level 1 of a new game starts at half speed. It does not follow the 1 + 0.02 x level rule of
    // later levels, which would give 1.02.
    EXPECT_EQ(gSession.spawnSpeedBase, 0.5f);
    // Left as they were.
    EXPECT_EQ(gSession.restockStartTime, 1234);
    EXPECT_TRUE(gSession.sinking);
    EXPECT_EQ(gSession.lastFireTime, 4321);
    EXPECT_TRUE(gSession.paused);
    EXPECT_EQ(gTables.texts[3].active, 1);
    // Cleared.
    EXPECT_EQ(ActiveIn(gTables.particles), 0);
    EXPECT_EQ(ActiveIn(gTables.mines), 0);
    EXPECT_EQ(ActiveIn(gTables.charges), 0);
}

// One depth per slot, in slot order; the length of the list doubles as the expected number of
// submarines.
struct LayoutCase {
    int difficulty;
    std::vector<float> depths;
};

// Rows are 40 apart, and higher slots lie nearer the surface. Easy starts at 450 and ignores the
// level. Medium and Hard start one row higher and move down a row with every third level: 450 - 40
// x (slot + 1) + 40 x trunc(level / 3), so slot 0 on level 1 is at 410.
TEST_F(FleetTest, LevelOneLayoutOnEachDifficulty) {
    const LayoutCase cases[] = {
        {Easy, {450, 410, 370, 330, 290}},
        {Medium, {410, 370, 330, 290, 250, 210}},
        {Hard, {410, 370, 330, 290, 250, 210, 170, 130}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.difficulty);
        gSession.difficulty = c.difficulty;
        NewGame();
        ASSERT_EQ(gTables.submarineCount, static_cast<std::int64_t>(c.depths.size()));
        // A copy, because MoveSubmarines changes the table in place and the step is measured
        // against these positions.
        std::vector<Submarine> before(gTables.submarines.begin(),
                                      gTables.submarines.begin() + gTables.submarineCount);
        for (std::size_t m = 0; m < c.depths.size(); ++m) {
            const Submarine& s = before[m];
            EXPECT_EQ(s.active, 1);
            EXPECT_EQ(s.type, Standard);
            EXPECT_EQ(s.hitPoints, 1);
            EXPECT_EQ(s.width, 75.0f);
            EXPECT_EQ(s.y, c.depths[m]);
            EXPECT_EQ(s.speed, 1.0f);  // 2 x 0.5
            EXPECT_GE(s.x, 0.0f);
            // 800 less the hull width of 75, so the hull fits on the screen.
            EXPECT_LE(s.x, 725.0f);
            EXPECT_EQ(s.x, std::floor(s.x));
            EXPECT_TRUE(s.direction == 1 || s.direction == -1);
        }
        MoveSubmarines();
        for (std::size_t m = 0; m < c.depths.size(); ++m) {
            const Submarine& s = Sub(static_cast<std::int64_t>(m));
            EXPECT_EQ(s.speed, 1.0f);
            EXPECT_EQ(s.y, c.depths[m]);
            const float expected = before[m].x + static_cast<float>(before[m].direction);
            // Submarines that reach an edge are placed and turned there, so the plain one-pixel
            // step is checked just between the edges.
            if (expected > 0 && expected < 725) {
                EXPECT_EQ(s.x, expected) << "slot " << m;
            }
        }
    }
}

// Works because StartLevel reseeds the generator through the level-start effect; what was drawn
// before the restart has no influence on the layout.
TEST_F(FleetTest, RestartingGivesTheSameLayout) {
    for (int difficulty : {Easy, Medium, Hard}) {
        gSession.difficulty = difficulty;
        NewGame();
        // Must be a copy and not a reference, as the second NewGame overwrites the table.
        const auto first = gTables.submarines;
        // Play on a little: the generator and the clock move.
        for (int i = 0; i < 30; ++i) {
            MoveSubmarines();
            AdvanceMs(16);
        }
        for (int i = 0; i < 7; ++i) drawRandom(1000);
        NewGame();
        for (std::int64_t m = 0; m < gTables.submarineCount; ++m) {
            const Submarine& a = first[static_cast<std::size_t>(m)];
            const Submarine& b = Sub(m);
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.type, b.type);
            EXPECT_EQ(a.direction, b.direction);
        }
    }
}

// The kinds by the level's shares (Standard, Fast, Armoured, Heavy, then
// Rammers), at the edges of each share.
TEST_F(FleetTest, KindFollowsTheLevelsShares) {
    struct Case {
        std::int64_t level, roll;
        SubmarineType kind;
    };
    const Case cases[] = {
        {1, 0, Standard},   {2, 99, Standard},  {3, 79, Standard}, {3, 80, Fast},      {4, 89, Fast},
        {4, 90, Armoured},  {4, 99, Armoured},  {5, 89, Armoured}, {5, 90, Heavy},     {5, 99, Heavy},
        {6, 94, Heavy},     {10, 95, Rammer},   {11, 79, Fast},    {11, 80, Armoured}, {20, 85, Heavy},
        {21, 49, Standard}, {30, 74, Armoured}, {30, 75, Heavy},   {30, 95, Rammer},   {31, 39, Standard},
        {31, 59, Fast},     {31, 64, Armoured}, {31, 89, Heavy},   {31, 90, Rammer},   {36, 90, Rammer},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FleetKindFor(c.level, c.roll), c.kind) << "level " << c.level << " roll " << c.roll;
    }
}

// A source of numbers that expects each draw's maximum in turn and answers
// with the scripted number.
struct ScriptedDraw {
    std::int64_t max, value;
};
// DrawFromScript takes nothing but a maximum, so its script and position live here. A test must
// set both before placing a submarine, or it continues in the previous script.
std::vector<ScriptedDraw> gScript;
std::size_t gScriptAt = 0;

std::int64_t DrawFromScript(std::int64_t max) {
    // Reports the extra draw and carries on. The 0 also ends a run of spare draws, since it lies
    // outside 4..124, so a wrong sequence fails without looping forever.
    if (gScriptAt >= gScript.size()) {
        ADD_FAILURE() << "an unscripted draw of 0.." << max;
        return 0;
    }
    // The position moves on before the message is built, so the draws are counted from 1 in the
    // log.
    const ScriptedDraw d = gScript[gScriptAt++];
    EXPECT_EQ(max, d.max) << "draw " << gScriptAt;
    return d.value;
}

// One submarine from its draws: the place (x, then the row of its slot),
// the kind and what comes with it, the direction, and the spare draws that
// keep the generator's sequence (one for a Rammer; for any other kind until
// a number outside 4..124).
TEST_F(FleetTest, PlacingASubmarineTakesItsDrawsInOrder) {
    struct Case {
        const char* what;
        int difficulty;
        std::int64_t level, slot;
        std::vector<ScriptedDraw> draws;
        float x, y;
        SubmarineType type;
        std::int64_t direction, attackAt, attacking;
    };
    const std::int64_t now = 100000;
    // The slot's attack fields from an earlier level, left alone by other kinds.
    const std::int64_t oldAttackAt = 777, oldAttacking = 1;
    // A Rammer's attack time is a base by difficulty plus its 0..2000 draw: on Easy 3000 + 0, on
    // Hard 2000 + 2000.
    const Case cases[] = {
        {"Standard, spares redrawn at 4 and 124", Easy, 8, 0, {{725, 0}, {99, 59}, {1, 1}, {450, 4}, {450, 124}, {450, 125}},
         0, 450, Standard, 1, oldAttackAt, oldAttacking},
        {"Fast, spare 3 taken", Medium, 8, 1, {{725, 725}, {99, 60}, {1, 0}, {450, 3}},
         725, 450, Fast, -1, oldAttackAt, oldAttacking},
        {"Rammer on Easy: 3000 ms and one spare", Easy, 8, 2, {{725, 40}, {99, 95}, {2000, 0}, {1, 0}, {450, 50}},
         40, 370, Rammer, -1, now + 3000, 0},
        {"Rammer on Hard, a deep slot back at 510", Hard, 33, 2, {{757, 123}, {99, 90}, {2000, 2000}, {1, 1}, {450, 100}},
         123, 510, Rammer, 1, now + 4000, 0},
        {"Heavy above the surface band, left there", Easy, 35, 11, {{760, 7}, {99, 89}, {1, 1}, {450, 0}},
         7, 10, Heavy, 1, oldAttackAt, oldAttacking},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gSession.difficulty = c.difficulty;
        gSession.level = c.level;
        gSession.spawnSpeedBase = 1.5f;
        gScript = c.draws;
        gScriptAt = 0;
        Submarine sub;
        sub.attackAt = oldAttackAt;
        sub.attacking = oldAttacking;
        PlaceSubmarine(sub, c.slot, now, DrawFromScript);
        // DrawFromScript catches draws too many; this catches draws too few.
        EXPECT_EQ(gScriptAt, gScript.size()) << "draws left over";
        EXPECT_EQ(sub.active, 1);
        EXPECT_EQ(sub.x, c.x);
        EXPECT_EQ(sub.y, c.y);
        EXPECT_EQ(sub.width, rules::HullWidthFor(c.level));
        EXPECT_EQ(sub.type, c.type);
        EXPECT_EQ(sub.hitPoints, KindOf(c.type).hitPoints);
        // A Rammer starts at speed 1 whatever the level's base speed. The other kinds scale with
        // it, so a Standard gets 2 x 1.5 = 3.
        EXPECT_EQ(sub.speed, c.type == Rammer ? 1.0f : KindOf(c.type).speed * 1.5f);
        EXPECT_EQ(sub.direction, c.direction);
        EXPECT_EQ(sub.attackAt, c.attackAt);
        EXPECT_EQ(sub.attacking, c.attacking);
    }
}

// StartLevel reseeds the generator through the level-start effect, then
// places slot after slot from it, with nothing drawn in between.
TEST_F(FleetTest, StartLevelPlacesEachSlotFromTheSharedGenerator) {
    struct Case {
        int difficulty;
        std::int64_t level;
    };
    for (Case c : {Case{Hard, 33}, Case{Medium, 31}, Case{Easy, 8}}) {
        SCOPED_TRACE(c.level);
        gSession.difficulty = c.difficulty;
        gSession.level = c.level;
        gSession.spawnSpeedBase = 1.5f;
        EmptyFleet(MaxSubmarines);
        // Runs the effect on its own to learn the generator state it leaves, which is where
        // StartLevel must begin placing.
        SynthesizeEffect(EffectLevelStart);
        const RandomGenerator afterEffect = gRandom;
        // Moves the generator somewhere else, so the test fails if StartLevel depends on the state
        // it finds.
        seedGenerator(7);
        StartLevel();

        const RandomGenerator afterLevel = gRandom;
        // Rewinds to the state after the effect and places the fleet a second time. Slots must be
        // replayed in table order, because each one begins where the draws of the one before
        // ended.
        gRandom = afterEffect;
        int rammers = 0;
        for (std::int64_t m = 0; m < gTables.submarineCount; ++m) {
            // Zeroed like the slots EmptyFleet left, so attackAt also agrees for kinds that do not
            // write it.
            Submarine expected{};
            PlaceSubmarine(expected, m, NowMs(), rules::RandomInt);
            const Submarine& s = Sub(m);
            EXPECT_EQ(s.x, expected.x) << "slot " << m;
            EXPECT_EQ(s.y, expected.y) << "slot " << m;
            EXPECT_EQ(s.type, expected.type) << "slot " << m;
            EXPECT_EQ(s.direction, expected.direction) << "slot " << m;
            EXPECT_EQ(s.attackAt, expected.attackAt) << "slot " << m;
            rammers += s.type == Rammer ? 1 : 0;
        }
        // Equal states at the end show that nothing was drawn after the last slot either.
        EXPECT_TRUE(gRandom == afterLevel);
        // A Rammer takes different draws from the other kinds, so without one the replay would
        // miss that path.
        if (c.level >= 31) {
            EXPECT_GT(rammers, 0) << "the case should exercise a Rammer";
        }
    }
}

// The rows follow a start value plus one submarine for every few levels: 5 + level / 5 on Easy, 6
// + level / 4 on Medium and 8 + level / 3 on Hard, rounded down. Hard stops at 17: level 35 would
// otherwise give 8 + 11 = 19.
TEST_F(FleetTest, SubmarineCountByDifficultyAndLevel) {
    struct Case {
        int difficulty;
        std::int64_t level, count;
    };
    const Case cases[] = {
        {Easy, 1, 5},    {Easy, 4, 5},    {Easy, 5, 6},    {Easy, 35, 12},  {Easy, 36, 12},
        {Medium, 1, 6},  {Medium, 4, 7},  {Medium, 35, 14}, {Medium, 36, 15}, {Medium, 44, 17},
        {Hard, 1, 8},    {Hard, 3, 9},    {Hard, 27, 17},  {Hard, 35, 17},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::SubmarineCountFor(c.difficulty, c.level), c.count)
            << c.difficulty << " " << c.level;
    }
}

// The hull keeps its 75 up to level 10, then loses 1.4 per level, rounded, and stays at 40 from
// level 35. Level 12 gives 75 - 2.8 = 72.2, so 72.
TEST_F(FleetTest, HullWidthByLevel) {
    const std::pair<std::int64_t, float> cases[] = {{1, 75},  {10, 75}, {11, 74}, {12, 72},
                                                    {15, 68}, {20, 61}, {25, 54}, {30, 47},
                                                    {35, 40}, {36, 40}, {60, 40}};
    for (auto [level, width] : cases) EXPECT_EQ(rules::HullWidthFor(level), width) << level;
}

// The order inside StartLevel matters here: the count is taken from level 36 before the level is
// set back to 35, and the depths after it. Medium therefore gets 6 + 36 / 4 = 15 submarines
// instead of 14.
TEST_F(FleetTest, LevelAfterThirtyFiveStaysThirtyFiveWithTheCountOfThirtySix) {
    gSession.difficulty = Medium;
    gSession.level = 36;
    gSession.spawnSpeedBase = 1.72f;
    StartLevel();
    EXPECT_EQ(gSession.level, 35);
    EXPECT_EQ(gTables.submarineCount, 15);  // one more than on the first visit of 35
    // Depths use the clamped level: trunc(35 / 3) = 11.
    EXPECT_EQ(Sub(10).y, 450.0f);
    EXPECT_EQ(Sub(14).y, 290.0f);
    for (std::int64_t m = 0; m < 15; ++m) EXPECT_EQ(Sub(m).width, 40.0f);
}

// A row that comes out too deep is set to 510, while 530 is still accepted. On Medium level 33
// slot 7 would lie at 450 - 320 + 440 = 570 and goes back to 510; slot 8 lies at 530 and stays.
// This is why 530 follows a run of 510s.
TEST_F(FleetTest, DeepSlotsStackAtFiveHundredTen) {
    struct Case {
        int difficulty;
        std::int64_t level;
        std::vector<float> depths;
    };
    const Case cases[] = {
        {Medium, 33, {510, 510, 510, 510, 510, 510, 510, 510, 530, 490, 450, 410, 370, 330}},
        {Hard, 30, {510, 510, 510, 510, 510, 510, 510, 530, 490, 450, 410, 370, 330, 290, 250, 210, 170}},
        // Easy keeps the high slots above the surface band.
        {Easy, 35, {450, 410, 370, 330, 290, 250, 210, 170, 130, 90, 50, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        gSession.difficulty = c.difficulty;
        gSession.level = c.level;
        StartLevel();
        ASSERT_EQ(gTables.submarineCount, static_cast<std::int64_t>(c.depths.size()));
        for (std::size_t m = 0; m < c.depths.size(); ++m) {
            EXPECT_EQ(Sub(static_cast<std::int64_t>(m)).y, c.depths[m]) << "slot " << m;
        }
    }
}

// Spawn speeds of the following levels (base 1 + 0.02 x level) after the
// first movement step has rounded them.
TEST_F(FleetTest, RoundedSpeedsByKindAndLevel) {
    struct Case {
        std::int64_t level;
        float standard, fast, armoured, heavy;
    };
    const Case cases[] = {
        {2, 2, 3, 1, 1},  {8, 2, 3, 1, 1},  {9, 2, 4, 1, 1},  {12, 2, 4, 1, 1}, {13, 3, 4, 1, 1},
        {24, 3, 4, 1, 1}, {25, 3, 4, 2, 1}, {26, 3, 5, 2, 1}, {35, 3, 5, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const float base = rules::SpawnSpeedFor(c.level);
        // Indexed by the value of the type, so the order must follow the enumeration. The literal
        // 1 fills the place of the Rammer, which the loops leave out.
        const float expected[] = {c.standard, c.fast, c.armoured, 1, c.heavy};
        EmptyFleet(5);
        gSession.level = c.level;
        for (SubmarineType t : {Standard, Fast, Armoured, Heavy}) {
            Submarine& s = PlaceSub(t, t, 300, 300);
            s.speed = KindOf(t).speed * base;
        }
        MoveSubmarines();
        for (SubmarineType t : {Standard, Fast, Armoured, Heavy}) EXPECT_EQ(Sub(t).speed, expected[t]) << t;
    }
}

// RammerSpeed takes no arguments and reads difficulty and level from gSession, so both must be set
// first. Higher difficulties reach the same steps earlier: 1.2 comes at level 26 on Easy but
// already by level 6 on Medium.
TEST_F(FleetTest, RammerSpeedByDifficultyAndLevel) {
    struct Case {
        int difficulty;
        std::int64_t level;
        float speed;
    };
    const Case cases[] = {{Easy, 1, 1.0f},   {Easy, 25, 1.0f},   {Easy, 26, 1.2f},
                          {Medium, 6, 1.2f}, {Medium, 26, 1.5f}, {Hard, 25, 1.2f}, {Hard, 35, 1.5f}};
    for (const Case& c : cases) {
        gSession.difficulty = c.difficulty;
        gSession.level = c.level;
        EXPECT_EQ(rules::RammerSpeed(), c.speed);
    }
}

TEST_F(FleetTest, EdgesTurnTheSubmarineInward) {
    gSession.level = 1;
    EmptyFleet(5);
    // Half a pixel from the edge, so the first step would carry it to -0.5 if nothing held it; the
    // right one would reach 725.5.
    Submarine& left = PlaceSub(0, Standard, 0.5f, 300);
    left.direction = -1;
    Submarine& right = PlaceSub(1, Standard, 724.5f, 200);
    right.direction = 1;
    for (int frame = 0; frame < 50; ++frame) {
        MoveSubmarines();
        EXPECT_GE(Sub(0).x, 0.0f);
        EXPECT_LE(Sub(1).x, 725.0f);
    }
    // After the first step the left one sits on the edge moving right, whatever
    // its turn roll did.
    EmptyFleet(5);
    PlaceSub(0, Standard, 0.5f, 300).direction = -1;
    for (int frame = 0; frame < 200; ++frame) {
        // Put back at the edge each time, so every round tests a first step. The generator runs on
        // between rounds, which varies the turn roll.
        PlaceSub(0, Standard, 0.5f, 300).direction = -1;
        MoveSubmarines();
        ASSERT_EQ(Sub(0).x, 0.0f);
        ASSERT_EQ(Sub(0).direction, 1);
    }
}

TEST_F(FleetTest, OffScreenSubmarinesDoNotMoveAndDrawNothing) {
    gSession.level = 1;
    EmptyFleet(5);
    PlaceSub(0, Standard, 900, 300);
    PlaceSub(1, Standard, 300, 700);
    // Copied before the call; the expected draws are then made on the copy.
    const RandomGenerator before = gRandom;
    MoveSubmarines();
    EXPECT_EQ(Sub(0).x, 900.0f);
    EXPECT_EQ(Sub(1).y, 700.0f);
    // Only the prelude's two draws.
    RandomGenerator mirror = before;
    // These two belong to the frame and not to a submarine. Slots off the screen or inactive add
    // none, so even the turn roll is missing.
    drawRandom(mirror, 100);
    drawRandom(mirror, 10);
    EXPECT_TRUE(gRandom == mirror);
}

TEST_F(FleetTest, SubmarinesAreKeptOutOfTheSurfaceBand) {
    struct Case {
        std::int64_t level;
        float y;
    };
    // Band 1 pushes to 84, the common step and bands 2 and 3 to 94; nothing
    // stays below 540 in the weaving bands.
    for (Case c : {Case{5, 60}, Case{12, 74}, Case{20, 54}, Case{30, 70}, Case{20, 560}, Case{30, 600}}) {
        SCOPED_TRACE(c.level);
        gSession.level = c.level;
        EmptyFleet(5);
        PlaceSub(0, Standard, 300, c.y);
        MoveSubmarines();
        const float y = Sub(0).y;
        // Both ends of the band count as inside, which is why the rows include a start at exactly
        // 54 and one at exactly 74.
        EXPECT_FALSE(y >= 54 && y <= 74) << y;
        EXPECT_LE(y, 540.0f);
        // On the levels up to 15 in this table the result is one fixed depth. The higher levels
        // weave as well, so there just the limits are checked.
        if (c.level <= 15) {
            EXPECT_EQ(y, 84.0f);
        }
    }
}

// One cruising submarine per band: the draws of the frame, the weave and the
// second move of a Fast on levels 18..24.
TEST_F(FleetTest, BandStepsDrawAndWeave) {
    struct Case {
        std::int64_t level;
        SubmarineType type;
        float expectedX;  // from x 300 at speed 2 moving right
        int weave;        // 0 none, 1 band 1 Fast, 2 band 2, 3 band 3
    };
    const Case cases[] = {
        {5, Standard, 302, 0},  {12, Fast, 302, 1}, {15, Fast, 302, 0},  {16, Standard, 302, 2},
        {20, Fast, 304, 2},     {25, Fast, 302, 2}, {26, Heavy, 302, 3}, {35, Fast, 302, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " type " << c.type);
        gSession.level = c.level;
        EmptyFleet(5);
        PlaceSub(2, c.type, 300, 300).speed = 2;
        // The weave is a sine of the clock, so the time is moved off the fixture's round start
        // value.
        AdvanceMs(37);
        const double now = static_cast<double>(NowMs());
        RandomGenerator mirror = gRandom;
        // The mirror must draw in the same order as MoveSubmarines: two for the frame, then the
        // weave roll if the band has one, then the turn roll. Swapping two draws would change the
        // values even though the count stays right.
        drawRandom(mirror, 100);  // prelude roll
        drawRandom(mirror, 10);   // target offset
        double a = 0;
        if (c.weave >= 2) {
            const std::uint64_t roll = drawRandom(mirror, 100);
            // The roll picks between a slow and a fast wave: above 49 the clock is divided by the
            // larger number. Band 1's weave has no such roll and uses a fixed divisor.
            if (c.weave == 2) {
                a = (roll > 49 ? now / 256 : now / 128) + 2;
            } else {
                a = (roll > 49 ? now / 96 : now / 64) + 2;
            }
        }
        drawRandom(mirror, 100);  // turn roll
        MoveSubmarines();
        EXPECT_TRUE(gRandom == mirror);
        EXPECT_EQ(Sub(2).x, c.expectedX);
        float y = 300;
        if (c.weave == 1) y = static_cast<float>(300 + 2 * std::sin(now / 128));
        if (c.weave >= 2) y = static_cast<float>(300 + 2 * std::sin(a));
        EXPECT_EQ(Sub(2).y, y);
    }
}

// A Rammer jitters only while 10 k exceeds the roll: on level 1 that is a
// roll of 0, 1 or 2 (10 k is exactly 3 in single precision).
TEST_F(FleetTest, RammerJitterFollowsTheRoll) {
    gSession.level = 1;
    gSession.shipX = 360;
    bool seenTwo = false, seenThree = false;
    // Rolls 2 and 3 lie on either side of the limit, so the loop runs until both have turned up.
    // The bound ends the test if one never does.
    for (int n = 0; n < 20000 && !(seenTwo && seenThree); ++n) {
        EmptyFleet(5);
        Submarine& r = PlaceSub(0, Rammer, 300, 300);
        // Far enough ahead that the Rammer keeps cruising; an attack would change its movement.
        r.attackAt = NowMs() + 100000;
        RandomGenerator mirror = gRandom;
        const std::uint64_t roll = drawRandom(mirror, 100);
        drawRandom(mirror, 10);
        std::uint64_t jitter = 0;
        // The extra draw is made just when the jitter happens, so a wrong limit shows as a
        // generator mismatch as well as a wrong x.
        if (roll < 3) jitter = drawRandom(mirror, 5);
        MoveSubmarines();
        ASSERT_TRUE(gRandom == mirror) << "roll " << roll;
        // Jitter, homing by round(0.9) = 1, then one step towards the ship.
        ASSERT_EQ(Sub(0).x, 300.0f + static_cast<float>(jitter) + 1 + 1);
        seenTwo |= roll == 2;
        seenThree |= roll == 3;
    }
    // Without this the test could pass without having met the limit.
    EXPECT_TRUE(seenTwo && seenThree);
}

TEST_F(FleetTest, AttackingRammerClimbsTowardsTheShip) {
    gSession.level = 6;
    gSession.difficulty = Easy;
    gSession.shipX = 100;
    EmptyFleet(5);
    Submarine& r = PlaceSub(0, Rammer, 400, 300);
    r.attackAt = NowMs() + 1000;
    // The clock stands still during these frames, so the attack time stays 1000 ms away however
    // many frames pass.
    for (int frame = 0; frame < 10; ++frame) MoveSubmarines();
    EXPECT_EQ(Sub(0).attacking, 0);
    EXPECT_EQ(Sub(0).y, 300.0f);
    EXPECT_EQ(Sub(0).speed, 1.0f);
    // Ten frames at 3 px would bring it from 400 to 370; the limit leaves 10 px for jitter.
    EXPECT_LT(Sub(0).x, 380.0f);  // homing on the ship, 3 px a frame less jitter
    // Brings the clock exactly to attackAt: the attack begins when the time is reached, not one
    // millisecond later.
    AdvanceMs(1000);
    const float y0 = Sub(0).y;
    MoveSubmarines();
    EXPECT_EQ(Sub(0).attacking, 1);
    // Both moves go up, towards smaller y, and happen in the same frame that starts the attack.
    EXPECT_EQ(Sub(0).y, y0 - 2);  // a band move at speed 1 and one common move
}

}  // namespace

namespace {

// Ties go to the even neighbour on both sides of zero: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2.
// Rounding halves away from zero would turn 0.5 into 1 and fail the first row.
TEST(SimRounding, HalvesGoToEven) {
    const std::pair<double, std::int64_t> cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},  {3.5, 4},
                                                     {4.5, 4},  {-0.5, 0},  {-1.5, -2}, {2.4999, 2},
                                                     {2.5001, 3}, {74.0, 74}};
    for (auto [v, r] : cases) {
        EXPECT_EQ(RoundHalfEven(v), r) << v;
        // The halves are exact in float too, so the cast keeps them ties. For -0.5 a result of
        // -0.0 would also pass, since it compares equal to 0.
        EXPECT_EQ(RoundHalfEvenF(static_cast<float>(v)), static_cast<float>(r)) << v;
    }
}

}  // namespace
