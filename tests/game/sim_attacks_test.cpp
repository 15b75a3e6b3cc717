// Mines, ramming, hits on the ship and the sinking wreck.
#include "sim_fixture.h"

#include <set>
#include <tuple>

namespace {

class AttackTest : public SimTest {
protected:
    // Only the flags are reset; old positions stay in the slots, so tests read a mine's position
    // only after it has been placed or released again.
    void ClearMines() {
        for (Mine& m : gTables.mines) m.active = 0;
    }
};

// Slot 0 alone sets the odds, by its type and even when it is no longer active. In these cases max
// is 100 - level for Standard and Fast, and 100 - 2 * level for Armoured and Heavy: level 12 with
// a Heavy gives 76. A mine is released when the draw is below limit.
TEST_F(AttackTest, ReleaseOddsFollowSlotZeroAndDifficulty) {
    struct Case {
        SubmarineType type;
        bool slot0Active;
        int difficulty;
        std::int64_t level;
        std::uint64_t max;
        std::uint64_t limit;
    };
    const Case cases[] = {
        {Standard, true, Easy, 1, 99, 2},    {Standard, true, Medium, 1, 99, 3},
        {Standard, false, Hard, 20, 80, 3},  {Fast, true, Easy, 4, 96, 3},
        {Fast, true, Hard, 35, 65, 4},       {Armoured, true, Easy, 10, 80, 3},
        {Armoured, true, Medium, 35, 30, 3}, {Heavy, false, Easy, 12, 76, 5},
        {Heavy, true, Hard, 30, 40, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " level " << c.level);
        gSession.difficulty = c.difficulty;
        gSession.level = c.level;
        gSession.depthCharges = 20;
        EmptyFleet(5);
        for (int i = 0; i < 5; ++i) PlaceSub(i, Standard, 100.0f * i, 300);
        Sub(0).type = c.type;
        Sub(0).active = c.slot0Active ? 1 : 0;
        bool seenBelow = false, seenAtLimit = false;
        // Runs until both draws around the limit have turned up and more than 200 rounds are done;
        // the upper bound only keeps a wrong range from looping without end.
        for (int n = 0; n < 200000 && !(seenBelow && seenAtLimit && n > 200); ++n) {
            ClearMines();
            // A copy of the generator predicts the draw without using it up. This holds only while
            // the release roll is the first draw MineReleaseDecision makes, with the same maximum.
            RandomGenerator mirror = gRandom;
            const std::uint64_t draw = drawRandom(mirror, c.max);
            MineReleaseDecision();
            // A successful roll still has to pick an active submarine. With at least four of five
            // standing, the eleven picks practically cannot all miss, so exactly one mine is
            // expected.
            ASSERT_EQ(ActiveIn(gTables.mines), draw < c.limit ? 1 : 0) << "draw " << draw;
            seenBelow |= draw == c.limit - 1;
            seenAtLimit |= draw == c.limit;
        }
        EXPECT_TRUE(seenBelow && seenAtLimit);
    }
}

TEST_F(AttackTest, RammerInSlotZeroReleasesNoSingleMines) {
    // Charges in stock select the single-mine path; with none left the barrage would be rolled
    // instead, whatever stands in slot 0.
    gSession.depthCharges = 20;
    gSession.level = 10;
    EmptyFleet(5);
    for (int i = 0; i < 5; ++i) PlaceSub(i, Standard, 100.0f * i, 300);
    Sub(0).type = Rammer;
    Sub(0).active = 0;  // destroyed long ago
    const RandomGenerator before = gRandom;
    for (int n = 0; n < 100; ++n) MineReleaseDecision();
    EXPECT_EQ(ActiveIn(gTables.mines), 0);
    EXPECT_TRUE(gRandom == before);  // no draw at all
}

// With no charges left the decision rolls for a barrage, in which all five submarines release at
// once on a draw of 0, 1 or 2. The reload time is written on every roll, including those that
// release nothing.
TEST_F(AttackTest, BarrageRollAndReloadTimer) {
    gSession.depthCharges = 0;
    gSession.level = 3;
    EmptyFleet(5);
    for (int i = 0; i < 5; ++i) PlaceSub(i, Standard, 100.0f * i, 300);
    bool seenTwo = false, seenThree = false;
    for (int n = 0; n < 100000 && !(seenTwo && seenThree); ++n) {
        ClearMines();
        // Cleared in each round so that the check below can pass only if this very call wrote the
        // time.
        gSession.restockStartTime = 0;
        RandomGenerator mirror = gRandom;
        const std::uint64_t r = drawRandom(mirror, 20);
        MineReleaseDecision();
        ASSERT_EQ(ActiveIn(gTables.mines), r <= 2 ? 5 : 0);
        ASSERT_EQ(gSession.restockStartTime, NowMs());
        seenTwo |= r == 2;
        seenThree |= r == 3;
    }
    EXPECT_TRUE(seenTwo && seenThree);
}

TEST_F(AttackTest, ThreeBarragesFillTheMineTable) {
    gSession.depthCharges = 0;
    EmptyFleet(8);
    for (int i = 0; i < 8; ++i) PlaceSub(i, i == 3 ? Rammer : Standard, 10.0f * i, 100.0f + i);
    Sub(2).active = 0;  // seven left
    ReleaseMines();
    ASSERT_EQ(ActiveIn(gTables.mines), 7);
    // Slot order, skipping the destroyed one; any kind releases.
    const int expectedSubs[] = {0, 1, 3, 4, 5, 6, 7};
    for (int m = 0; m < 7; ++m) {
        const Submarine& s = Sub(expectedSubs[m]);
        // A mine starts 32.5 px right of and 20 px below the submarine's corner. Being 10 px wide,
        // it hangs centred under a hull of 75 px: 32.5 + 5 = 37.5.
        EXPECT_EQ(gTables.mines[static_cast<std::size_t>(m)].x, s.x + 32.5f);
        EXPECT_EQ(gTables.mines[static_cast<std::size_t>(m)].y, s.y + 20);
    }
    // Two more barrages of seven make 21, which fills the table. The fourth must be dropped
    // without touching the mines already rising.
    ReleaseMines();
    ReleaseMines();
    EXPECT_EQ(ActiveIn(gTables.mines), 21);
    const auto full = gTables.mines;
    ReleaseMines();
    for (std::size_t m = 0; m < full.size(); ++m) EXPECT_EQ(gTables.mines[m].y, full[m].y);
}

// Only slot 5 of eight is active, so a pick can miss. The picks stop at the first hit or after
// eleven misses, and then no mine appears although a release was due.
TEST_F(AttackTest, SingleMineTakesUpToElevenPicks) {
    gSession.depthCharges = 5;
    EmptyFleet(8);
    PlaceSub(5, Heavy, 200, 250);
    bool seenNone = false, seenMine = false;
    for (int n = 0; n < 10000 && !(seenNone && seenMine); ++n) {
        ClearMines();
        RandomGenerator mirror = gRandom;
        bool hit = false;
        for (int pick = 0; pick < 11 && !hit; ++pick) hit = drawRandom(mirror, 7) == 5;
        ReleaseMines();
        // Equal generators prove the number of picks, not just the outcome: one draw too many or
        // too few would leave them in different states.
        ASSERT_TRUE(gRandom == mirror);
        ASSERT_EQ(ActiveIn(gTables.mines), hit ? 1 : 0);
        if (hit) {
            EXPECT_EQ(gTables.mines[0].x, 232.5f);
            EXPECT_EQ(gTables.mines[0].y, 270.0f);
        }
        seenNone |= !hit;
        seenMine |= hit;
    }
    EXPECT_TRUE(seenNone && seenMine);
}

// The surface lies at y 64 and a mine rises 0.2 px a call. From 64.1 it reaches 63.9 and is gone;
// from 64.3 it reaches 64.1 and stays for another call.
TEST_F(AttackTest, MinesRiseAndSplashAtTheSurface) {
    PlaceMine(0, 100, 64.1f);
    PlaceMine(1, 100, 64.3f);
    PlaceMine(2, 100, 470);
    RiseMines();
    EXPECT_EQ(gTables.mines[0].active, 0);
    EXPECT_EQ(gTables.mines[1].active, 1);
    // Starts at 1 because the call above has already moved this mine.
    int frames = 1;
    while (gTables.mines[2].active && frames < 5000) {
        RiseMines();
        ++frames;
    }
    // 406 px at 0.2 px a frame.
    EXPECT_NEAR(frames, 2030, 1);
}

// Nothing is credited to the player: neither the score nor the count used for the accuracy
// changes.
TEST_F(AttackTest, RammerMeetsItsOwnFreshMine) {
    gSession.depthCharges = 0;
    gSession.score = 70;
    EmptyFleet(5);
    PlaceSub(0, Rammer, 300, 200);
    ReleaseMines();
    ASSERT_EQ(gTables.mines[0].active, 1);
    MinesAgainstRammers();
    EXPECT_EQ(gTables.mines[0].active, 0);
    EXPECT_EQ(Sub(0).active, 0);
    EXPECT_EQ(gSession.score, 70);
    EXPECT_EQ(gSession.subsDestroyed, 0);
    ASSERT_EQ(gTables.particles[0].active, 1);
    // The explosion sits at the middle of the rammer, 37.5 and 10 px from its corner at (300,
    // 200), not at the mine, which was released at (332.5, 220).
    EXPECT_EQ(gTables.particles[0].x, 337.5f);
    EXPECT_EQ(gTables.particles[0].y, 210.0f);
}

// The mine overlaps both rammers, so slot order decides and the lower slot is lost. The Standard
// in slot 0 is passed over without using up the mine.
TEST_F(AttackTest, AMineDestroysOnlyTheFirstRammerItTouches) {
    EmptyFleet(5);
    PlaceSub(1, Rammer, 300, 200);
    PlaceSub(2, Rammer, 305, 205);
    PlaceSub(0, Standard, 300, 200);  // mines do not harm other kinds
    PlaceMine(3, 320, 210);
    MinesAgainstRammers();
    EXPECT_EQ(Sub(0).active, 1);
    EXPECT_EQ(Sub(1).active, 0);
    EXPECT_EQ(Sub(2).active, 1);
}

// The submarine behaves as a box of 75 by 20 px that is widened by 5 px on each side as well, and
// touching edges count. At x 275 its right edge is 275 + 75 + 5 = 355 and meets the ship's; at
// 274.5 it falls half a pixel short. Only Rammer and Heavy ram at all.
TEST_F(AttackTest, RammingBoundaries) {
    struct Case {
        SubmarineType type;
        float x, y;
        bool rams;
    };
    // Ship at 360: widened box x 355..445, y 49..79.
    const Case cases[] = {
        {Rammer, 275, 60, true},   {Rammer, 274.5f, 60, false}, {Rammer, 450, 60, true},
        {Rammer, 450.5f, 60, false}, {Rammer, 400, 84, true},  {Rammer, 400, 84.5f, false},
        {Rammer, 400, 24, true},   {Rammer, 400, 23.5f, false}, {Heavy, 400, 80, true},
        {Standard, 400, 60, false}, {Fast, 400, 60, false},     {Armoured, 400, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.x << "," << c.y);
        gSession.shipX = 360;
        gSession.lives = 3;
        EmptyFleet(5);
        PlaceSub(2, c.type, c.x, c.y);
        RammersAndHeaviesAgainstShip();
        EXPECT_EQ(gSession.lives, c.rams ? 2 : 3);
        EXPECT_EQ(Sub(2).active, c.rams ? 0 : 1);
    }
}

TEST_F(AttackTest, ARammerAndAHeavyRammingTogetherCostTwoLives) {
    gSession.shipX = 360;
    gSession.lives = 3;
    EmptyFleet(5);
    PlaceSub(0, Heavy, 380, 60);
    PlaceSub(1, Rammer, 400, 60);
    // The pass goes on after the first hit, so both submarines are spent and each costs a life.
    RammersAndHeaviesAgainstShip();
    EXPECT_EQ(gSession.lives, 1);
    EXPECT_EQ(gSession.score, 0);  // ramming scores nothing
    EXPECT_EQ(Sub(0).active, 0);
    EXPECT_EQ(Sub(1).active, 0);
}

// Unlike ramming, this test widens neither box. The mine is 10 px square and touching counts: 350
// + 10 = 360 hits, 349.5 + 10 = 359.5 does not.
TEST_F(AttackTest, MineAgainstShipBoundaries) {
    struct Case {
        float x, y;
        bool hits;
    };
    // Ship at 360: x 360..440, y 54..74.
    const Case cases[] = {{350, 70, true},   {349.5f, 70, false}, {440, 70, true},
                          {440.5f, 70, false}, {400, 74, true},   {400, 74.5f, false},
                          {400, 44, true},   {400, 43.5f, false}};
    for (const Case& c : cases) {
        gSession.shipX = 360;
        gSession.lives = 3;
        ClearMines();
        PlaceMine(6, c.x, c.y);
        MinesAgainstShip();
        EXPECT_EQ(gSession.lives, c.hits ? 2 : 3) << c.x << "," << c.y;
        EXPECT_EQ(gTables.mines[6].active, c.hits ? 0 : 1);
    }
}

TEST_F(AttackTest, TwoHitsInOneFrameCostTwoLivesAndEndTheGame) {
    gSession.shipX = 360;
    gSession.lives = 1;
    PlaceMine(0, 380, 70);
    PlaceMine(1, 420, 66);
    MinesAgainstShip();
    // Lives are not held at zero and the pass does not stop once the game is over, so code that
    // reads them has to cope with negative values.
    EXPECT_EQ(gSession.lives, -1);
    EXPECT_TRUE(gSession.gameOver);
    EXPECT_EQ(ActiveIn(gTables.mines), 0);
}

// The ship breaks into two halves of 40 px, the right one starting at 200 + 40. Both begin at the
// ship's top edge, y 54.
TEST_F(AttackTest, HitShipStartsTheWreck) {
    gSession.shipX = 200;
    gSession.lives = 3;
    HitShip();
    EXPECT_TRUE(gSession.sinking);
    EXPECT_EQ(gSession.sinkStartTime, NowMs());
    EXPECT_EQ(gSession.wreckLeft.x, 200.0f);
    EXPECT_EQ(gSession.wreckLeft.y, 54.0f);
    EXPECT_EQ(gSession.wreckRight.x, 240.0f);
    EXPECT_EQ(gSession.wreckRight.y, 54.0f);
    EXPECT_EQ(gSession.lives, 2);
    EXPECT_FALSE(gSession.gameOver);
    EXPECT_EQ(gSession.score, 0);
}

// Each call moves the halves 2 px outwards and 4 px down, and removes all charges. The wreck ends
// only when more than 1200 ms have passed, so exactly 1200 still sinks; after that further calls
// move nothing.
TEST_F(AttackTest, WreckSinksClearsChargesAndEndsAfterTwelveHundredMs) {
    gSession.shipX = 200;
    HitShip();
    const std::int64_t hitAt = NowMs();
    PlaceCharge(0, 100, 100);
    PlaceCharge(2, 300, 300);
    SinkWreck();
    EXPECT_EQ(gSession.wreckLeft.x, 198.0f);
    EXPECT_EQ(gSession.wreckRight.x, 242.0f);
    EXPECT_EQ(gSession.wreckLeft.y, 58.0f);
    EXPECT_EQ(gSession.wreckRight.y, 58.0f);
    EXPECT_EQ(ActiveIn(gTables.charges), 0);
    SetClockMs(hitAt + 1200);
    SinkWreck();
    EXPECT_TRUE(gSession.sinking);
    SetClockMs(hitAt + 1201);
    SinkWreck();
    EXPECT_FALSE(gSession.sinking);
    const Point2f left = gSession.wreckLeft;
    SinkWreck();
    EXPECT_EQ(gSession.wreckLeft.y, left.y);
}

TEST_F(AttackTest, HitDuringSinkingRestartsTheWreck) {
    gSession.shipX = 200;
    gSession.lives = 3;
    HitShip();
    for (int i = 0; i < 10; ++i) {
        AdvanceMs(100);
        SinkWreck();
    }
    gSession.shipX = 500;
    HitShip();
    EXPECT_EQ(gSession.lives, 1);
    EXPECT_EQ(gSession.wreckLeft.x, 500.0f);
    EXPECT_EQ(gSession.wreckLeft.y, 54.0f);
    EXPECT_EQ(gSession.wreckRight.x, 540.0f);
    // The second hit came 1000 ms after the first, so only 1000 of its own 1200 ms are over. Had
    // the start time not been renewed, the wreck would have ended here.
    AdvanceMs(1000);  // 2000 ms after the first hit
    SinkWreck();
    EXPECT_TRUE(gSession.sinking);
}

// Distance is measured between the two positions, and exactly 10 px still counts: 6² + 8² = 100
// meets, 6² + 8.5² = 108.25 does not. The explosion appears 5 px right of and below the mine's
// position, wherever the charge was.
TEST_F(AttackTest, MinesAgainstChargesWithinTenPixels) {
    struct Case {
        float cx, cy;
        bool meet;
    };
    // Mine at (200, 300): 6-8-10 triangles and a straight line.
    const Case cases[] = {{206, 308, true}, {206, 308.5f, false}, {190, 300, true},
                          {189.5f, 300, false}, {200, 310, true}, {200, 310.25f, false}};
    for (const Case& c : cases) {
        ClearMines();
        for (DepthCharge& d : gTables.charges) d.active = 0;
        // Particles are cleared as well, so that the explosion of each case lands in slot 0, where
        // it is checked.
        for (Particle& p : gTables.particles) p.active = 0;
        PlaceMine(0, 200, 300);
        PlaceCharge(1, c.cx, c.cy);
        MinesAgainstCharges();
        EXPECT_EQ(gTables.mines[0].active == 0, c.meet) << c.cx << "," << c.cy;
        EXPECT_EQ(gTables.charges[1].active == 0, c.meet);
        if (c.meet) {
            EXPECT_EQ(gTables.particles[0].x, 205.0f);
            EXPECT_EQ(gTables.particles[0].y, 305.0f);
        }
    }
}

// A meeting uses up both sides. Mine 0 takes charge 0, mine 1 then finds that one gone and takes
// charge 1, and charge 2 is left although it is within reach of both.
TEST_F(AttackTest, AMineMeetsOnlyOneCharge) {
    PlaceMine(0, 200, 300);
    PlaceMine(1, 200, 300);
    PlaceCharge(0, 200, 300);
    PlaceCharge(1, 201, 300);
    PlaceCharge(2, 202, 300);
    MinesAgainstCharges();
    EXPECT_EQ(ActiveIn(gTables.mines), 0);
    EXPECT_EQ(gTables.charges[0].active, 0);
    EXPECT_EQ(gTables.charges[1].active, 0);
    EXPECT_EQ(gTables.charges[2].active, 1);
}

TEST_F(AttackTest, DebrisBurstShowsTwoDistinctParticles) {
    // The first round draws from wherever the generator stands; every later
    // round follows the reseeding of the debris effect.
    const RandomGenerator start = gRandom;
    RandomGenerator first = start;
    // The draws must be made in the order SpawnDebris uses them, vertical offset, horizontal
    // offset, then alpha; swapping two lines would exchange the values.
    const float dy0 = static_cast<float>(drawRandom(first, 40));
    const float dx0 = static_cast<float>(drawRandom(first, 40));
    const float alpha0 = static_cast<float>(drawRandom(first, 255));
    // Run here only for the generator state it leaves behind. Because the effect sets the same
    // state each time, rounds two to seven of the burst repeat the same three draws.
    SynthesizeEffect(EffectDebris);
    RandomGenerator later = gRandom;
    const float dy = static_cast<float>(drawRandom(later, 40));
    const float dx = static_cast<float>(drawRandom(later, 40));
    const float alpha = static_cast<float>(drawRandom(later, 255));
    // Put back so that the burst starts from the state the first prediction used.
    gRandom = start;

    SpawnDebris(400);
    const auto& p = gTables.particles;
    ASSERT_EQ(ActiveIn(p), 7);
    EXPECT_EQ(p[0].x, 400 + dx0 - 16);
    EXPECT_EQ(p[0].y, 48 + dy0);
    EXPECT_EQ(p[0].alpha, alpha0);
    std::set<std::tuple<float, float, float>> distinct;
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(p[i].radius, 0.0f);
        EXPECT_EQ(p[i].life, 15);
        EXPECT_GE(p[i].x, 384.0f);
        EXPECT_LE(p[i].x, 424.0f);
        EXPECT_GE(p[i].y, 48.0f);
        EXPECT_LE(p[i].y, 88.0f);
        distinct.insert({p[i].x, p[i].y, p[i].alpha});
        if (i > 0) {
            EXPECT_EQ(p[i].x, 400 + dx - 16);
            EXPECT_EQ(p[i].y, 48 + dy);
            EXPECT_EQ(p[i].alpha, alpha);
        }
    }
    EXPECT_EQ(distinct.size(), 2u);
}

// With 20 slots taken, four of the seven rounds find a free one and fill the table to 24; the
// other three add nothing.
TEST_F(AttackTest, DebrisSkipsRoundsWhenParticlesRunOut) {
    for (std::size_t i = 0; i < 20; ++i) gTables.particles[i].active = 1;
    SpawnDebris(300);
    EXPECT_EQ(ActiveIn(gTables.particles), 24);
}

TEST_F(AttackTest, GracePeriodSuspendsCollisionsButNotRising) {
    gSession.difficulty = Easy;
    NewGame();
    gSession.shipX = 360;
    // Already inside the ship's box, 380..390 by 70..80 against 360..440 by 54..74. Two frames
    // lift it only to about 69.6, still below the surface at 64, so it is the collision that
    // removes it and not the splash.
    PlaceMine(20, 380, 70);
    PlayFrame();
    EXPECT_EQ(gSession.lives, 3);
    EXPECT_EQ(gTables.mines[20].active, 1);
    EXPECT_LT(gTables.mines[20].y, 70.0f);
    AdvanceMs(2000);
    PlayFrame();
    EXPECT_EQ(gSession.lives, 2);
    EXPECT_EQ(gTables.mines[20].active, 0);
    EXPECT_TRUE(gSession.sinking);
}

}  // namespace
