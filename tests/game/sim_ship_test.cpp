// The ship's movement, firing, the stock and its reload.
#include "sim_fixture.h"

#include <string>

namespace {

// Adds nothing to SimTest but a suite name. The tests set gSession and gTables by hand, then call
// one step such as ShipInput or a whole PlayFrame.
class ShipTest : public SimTest {};

// The step is 4 on Easy and 3 on Medium and Hard. A step past either end is cut to the limit: 2 -
// 4 gives 0, and 719 + 3 gives 720.
TEST_F(ShipTest, MovementStepsAndLimits) {
    struct Case {
        int difficulty;
        float start;
        bool left, right;
        float expected;
    };
    const Case cases[] = {
        {Easy, 360, true, false, 356},   {Easy, 360, false, true, 364},
        {Medium, 360, true, false, 357}, {Hard, 360, false, true, 363},
        {Easy, 2, true, false, 0},       {Easy, 718, false, true, 720},
        {Medium, 719, false, true, 720}, {Easy, 360, true, true, 360},
        {Easy, 0, true, true, 4},  // left stops at 0, then right moves on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        gSession.difficulty = c.difficulty;
        gSession.shipX = c.start;
        // Both keys are written in each case, so a key held in the case before cannot carry over.
        SetKey(Key::Left, c.left);
        SetKey(Key::Right, c.right);
        ShipInput();
        EXPECT_EQ(gSession.shipX, c.expected);
    }
}

// A drop needs more than 300 ms since lastFireTime, and any press that gets past the wait sets
// that time anew, even one that drops nothing.
TEST_F(ShipTest, FireIntervalAndGracePeriod) {
    PlayingGame();
    gSession.levelGrace = true;
    // The wait is already over, so the grace period alone holds the charge back.
    gSession.lastFireTime = NowMs() - 301;
    SetKey(Key::Space, true);

    // In the grace period nothing drops, but the press restarts the wait.
    ShipInput();
    EXPECT_EQ(ActiveIn(gTables.charges), 0);
    EXPECT_EQ(gSession.lastFireTime, NowMs());
    gSession.levelGrace = false;

    AdvanceMs(300);
    ShipInput();  // exactly 300 ms: not yet
    EXPECT_EQ(ActiveIn(gTables.charges), 0);

    AdvanceMs(1);
    ShipInput();
    ASSERT_EQ(ActiveIn(gTables.charges), 1);
    // The ship stands at 360 after PlayingGame, so the charge starts 35 to the right of shipX.
    EXPECT_EQ(gTables.charges[0].x, 395.0f);
    EXPECT_EQ(gTables.charges[0].y, 74.0f);
    EXPECT_EQ(gSession.depthCharges, 19);
    EXPECT_EQ(gSession.chargesDropped, 1);
    EXPECT_EQ(gSession.lastFireTime, NowMs());

    ShipInput();  // same instant: no second drop
    EXPECT_EQ(ActiveIn(gTables.charges), 1);
}

// Three charges may be in the water at once. A further press takes nothing from the stock, which
// stays at 20 - 3 = 17, but still costs a full wait.
TEST_F(ShipTest, AFourthChargeIsNotDroppedButRestartsTheWait) {
    PlayingGame();
    SetKey(Key::Space, true);
    for (int i = 0; i < 3; ++i) {
        AdvanceMs(301);
        ShipInput();
    }
    EXPECT_EQ(ActiveIn(gTables.charges), 3);
    AdvanceMs(301);
    ShipInput();
    EXPECT_EQ(gSession.depthCharges, 17);
    EXPECT_EQ(gSession.chargesDropped, 3);
    EXPECT_EQ(gSession.lastFireTime, NowMs());
    // A freed middle slot is the next one taken.
    gTables.charges[1].active = 0;
    // The refused press restarted the wait, so the freed slot can be filled only after another 301
    // ms.
    AdvanceMs(301);
    ShipInput();
    EXPECT_EQ(gTables.charges[1].active, 1);
    EXPECT_EQ(gTables.charges[1].y, 74.0f);
}

TEST_F(ShipTest, EmptyStockShowsReloading) {
    PlayingGame();
    gSession.depthCharges = 0;
    gSession.shipX = 100;
    SetKey(Key::Space, true);
    AdvanceMs(301);
    ShipInput();
    EXPECT_EQ(ActiveIn(gTables.charges), 0);
    EXPECT_EQ(gSession.chargesDropped, 0);
    const FloatingText& t = gTables.texts[0];
    ASSERT_EQ(t.active, 1);
    EXPECT_EQ(t.text, "Reloading!");
    // The text starts 40 to the right of shipX: 100 + 40.
    EXPECT_EQ(t.x, 140.0f);
    EXPECT_EQ(t.y, 54.0f);
    EXPECT_EQ(t.alpha, 255.0f);
    EXPECT_EQ(t.colour, PackColour(0, 0, 0));
    EXPECT_EQ(gSession.lastFireTime, NowMs());
}

// With 16 ms frames the wait of more than 300 ms takes 19 frames (19 * 16 = 304), while a text
// lasts 25. The second therefore appears before the first is gone, and the third, 38 frames after
// the first, comes too late to make three.
TEST_F(ShipTest, TwoReloadingTextsCanBeOnScreenTheOlderHigher) {
    PlayingGame();
    gSession.depthCharges = 0;
    SetKey(Key::Space, true);
    int mostSeen = 0;
    std::int64_t frames = 0;
    // Frames of 16 ms with both agings of a frame.
    for (; frames < 60; ++frames) {
        AdvanceMs(16);
        ShipInput();
        AgeFloatingTexts();
        AgeFloatingTexts();
        const int active = ActiveIn(gTables.texts);
        if (active == 2) {
            // The older text is the fainter one and stands higher.
            const FloatingText& a = gTables.texts[0];
            const FloatingText& b = gTables.texts[1];
            EXPECT_NE(a.alpha, b.alpha);
            // Comparing both orders at once keeps the check independent of which slot holds the
            // older text.
            EXPECT_EQ(a.alpha < b.alpha, a.y < b.y);
        }
        mostSeen = std::max(mostSeen, active);
    }
    EXPECT_EQ(mostSeen, 2);
}

// Each aging lifts the text by 1. Two agings a frame make the first drawn height 54 - 2 = 52 and
// the 25th 54 - 50 = 4.
TEST_F(ShipTest, ReloadingTextLivesTwentyFiveFrames) {
    gTables.texts[0] = FloatingText{100, 54, "Reloading!", 255, 1, PackColour(0, 0, 0)};
    int drawn = 0;
    float firstY = 0, lastY = 0;
    while (gTables.texts[0].active) {
        AgeFloatingTexts();  // in PlayFrame
        AgeFloatingTexts();  // inside the drawing
        // A text that ended in this frame's agings is not drawn, so it must not be counted.
        if (!gTables.texts[0].active) break;
        if (drawn == 0) firstY = gTables.texts[0].y;
        lastY = gTables.texts[0].y;
        ++drawn;
    }
    EXPECT_EQ(drawn, 25);
    EXPECT_EQ(firstY, 52.0f);
    EXPECT_EQ(lastY, 4.0f);
}

// With no free slot the new text is dropped rather than written over an older one, and the wait
// restarts all the same.
TEST_F(ShipTest, AllTextSlotsBusyShowsNoTextButStillPlaysAndWaits) {
    PlayingGame();
    gSession.depthCharges = 0;
    for (FloatingText& t : gTables.texts) t = FloatingText{0, 0, "x", 100, 1, 0};
    SetKey(Key::Space, true);
    AdvanceMs(301);
    ShipInput();
    for (const FloatingText& t : gTables.texts) EXPECT_EQ(t.text, "x");
    EXPECT_EQ(gSession.lastFireTime, NowMs());
}

// From level 2 on the stock is the level plus 20, so level 7 gives 27. Level 1 gets 20, not 21.
TEST_F(ShipTest, RestockSizeByLevel) {
    struct Case {
        std::int64_t level, stock;
    };
    for (Case c : {Case{1, 20}, Case{2, 22}, Case{7, 27}, Case{35, 55}}) {
        gSession.level = c.level;
        gSession.depthCharges = 0;
        // Zero means that no reload is running. The first call with an empty stock then stores the
        // current time, and a call 10000 ms later refills and sets the field back to zero.
        gSession.restockStartTime = 0;
        RunReloadTimer();
        EXPECT_EQ(gSession.restockStartTime, NowMs());
        AdvanceMs(9999);
        RunReloadTimer();
        EXPECT_EQ(gSession.depthCharges, 0);
        AdvanceMs(1);
        RunReloadTimer();
        EXPECT_EQ(gSession.depthCharges, c.stock) << c.level;
        EXPECT_EQ(gSession.restockStartTime, 0);
    }
}

// The start time is not checked for age: 20000 ms is past the 10000 needed, so the stock comes
// back without a fresh wait.
TEST_F(ShipTest, AnOldReloadTimerRefillsAtOnce) {
    PlayingGame();
    gSession.restockStartTime = NowMs() - 20000;  // left over from an earlier game
    gSession.depthCharges = 0;
    MineReleaseDecision();
    EXPECT_EQ(gSession.depthCharges, 20);
    EXPECT_EQ(gSession.restockStartTime, 0);
}

// The counts fit a floor at 540, which is 466 below the start at 74. At 2 a frame that takes 233
// frames. At 1.5 it takes 311, since 310 frames reach only 539.
TEST_F(ShipTest, ChargesSinkToTheFloor) {
    struct Case {
        int difficulty;
        int frames;
    };
    for (Case c : {Case{Easy, 233}, Case{Medium, 233}, Case{Hard, 311}}) {
        gSession.depthChargeSinkSpeed = rules::DepthChargeSinkSpeedFor(c.difficulty);
        PlaceCharge(2, 100, 74);
        int frames = 0;
        // The cap ends the loop if a charge never becomes inactive, so the test fails instead of
        // hanging.
        while (gTables.charges[2].active && frames < 1000) {
            SinkDepthCharges();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.difficulty;
    }
}

TEST_F(ShipTest, PausedFrameSkipsShipInput) {
    PlayingGame();
    SetKey(Key::Left, true);
    SetKey(Key::Space, true);
    gSession.paused = true;
    PlayFrame();
    EXPECT_EQ(gSession.shipX, 360.0f);
    EXPECT_EQ(gSession.chargesDropped, 0);
    gSession.paused = false;
    PlayFrame();
    // The first frame after the pause moves the ship one Easy step and drops a charge, so the keys
    // held during the pause still count.
    EXPECT_EQ(gSession.shipX, 356.0f);
    EXPECT_EQ(gSession.chargesDropped, 1);
}

// The drop comes before the sinking step clears the charges. It is therefore counted and taken
// from the stock, though no charge is left when the frame ends.
TEST_F(ShipTest, ChargeDroppedWhileTheWreckSinksIsSpentInTheSameFrame) {
    PlayingGame();
    gSession.sinking = true;
    gSession.sinkStartTime = NowMs();
    SetKey(Key::Space, true);
    PlayFrame();
    EXPECT_EQ(gSession.depthCharges, 19);
    EXPECT_EQ(gSession.chargesDropped, 1);
    EXPECT_EQ(ActiveIn(gTables.charges), 0);
    EXPECT_TRUE(gSession.sinking);
}

// The grace period ends at exactly 2000 ms, unlike the firing wait, which must be exceeded.
TEST_F(ShipTest, GraceEndsInTheFirstFrameTwoSecondsOn) {
    gSession.difficulty = Easy;
    NewGame();
    AdvanceMs(1999);
    PlayFrame();
    EXPECT_TRUE(gSession.levelGrace);
    AdvanceMs(1);
    PlayFrame();
    EXPECT_FALSE(gSession.levelGrace);
}

}  // namespace
