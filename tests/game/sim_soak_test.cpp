// Long runs of play frames on many levels, holding the controls, checking
// what must hold after every frame.
#include "sim_fixture.h"

namespace {

class SoakTest : public SimTest {};

TEST_F(SoakTest, InvariantsHoldFrameAfterFrame) {
    // The simulation is under test here, not the drawing: frames are not
    // drawn (texts then age once a frame instead of twice).
    headless::FailDrawing(true);
    // Every effect of the game is built once up front instead of per call.
    StartEffectMemo();
    ASSERT_TRUE(WaitForEffectMemo());
    for (int difficulty : {Easy, Medium, Hard}) {
        for (std::int64_t level : {1, 7, 12, 18, 27, 35}) {
            SCOPED_TRACE(::testing::Message() << "difficulty " << difficulty << " level " << level);
            gSession.difficulty = difficulty;
            NewGame();
            gSession.lives = 1000;
            if (level > 1) {
                gSession.level = level;
                gSession.spawnSpeedBase = static_cast<float>(1 + 0.02 * static_cast<double>(level));
                StartLevel();
                gSession.depthCharges = rules::StockSize(level);
            }
            // Return held lets a level summary close at once.
            SetKey(Key::Return, true);
            SetKey(Key::Space, true);
            std::int64_t lastDropped = 0, lastLives = gSession.lives;
            for (int frame = 0; frame < 1000; ++frame) {
                if (frame % 90 == 0) SetKey(Key::Left, (frame / 90) % 2 == 0);
                if (frame % 90 == 45) SetKey(Key::Right, (frame / 90) % 3 == 0);
                PlayFrame();
                PresentFrame();  // closes the recorded frame, moves the clock a refresh

                const GameSession& s = gSession;
                ASSERT_GE(s.shipX, 0.0f);
                ASSERT_LE(s.shipX, 720.0f);
                ASSERT_GE(s.depthCharges, 0);
                ASSERT_LE(s.depthCharges, s.level + 20);
                ASSERT_LE(s.level, 35);
                ASSERT_LE(s.lives, lastLives + 1);
                lastLives = s.lives;
                ASSERT_GE(s.chargesDropped, 0);
                ASSERT_LE(s.chargesDropped - lastDropped, 1) << "one drop a frame at most";
                lastDropped = s.chargesDropped;
                if (s.sinking) {
                    ASSERT_EQ(ActiveIn(gTables.charges), 0);
                }
                ASSERT_GE(gTables.submarineCount, 5);
                ASSERT_LE(gTables.submarineCount, MaxSubmarines);
                for (std::int64_t i = 0; i < gTables.submarineCount; ++i) {
                    const Submarine& sub = Sub(i);
                    if (!sub.active || sub.type == Rammer) continue;
                    ASSERT_FALSE(sub.y >= 54 && sub.y <= 74) << "slot " << i << " y " << sub.y;
                    ASSERT_GE(sub.y, 4.0f);
                    ASSERT_GE(sub.x, 0.0f);
                    ASSERT_LE(sub.x, 800 - sub.width);
                    ASSERT_GE(sub.speed, 0.0f);
                    ASSERT_LE(sub.speed, 5.0f);
                    ASSERT_EQ(sub.speed, std::nearbyint(sub.speed));
                }
                for (const Mine& m : gTables.mines) {
                    if (m.active) {
                        ASSERT_GT(m.y, 64.0f);
                    }
                }
                for (const DepthCharge& c : gTables.charges) {
                    if (c.active) {
                        ASSERT_LT(c.y, 540.0f);
                    }
                }
                for (const Particle& p : gTables.particles) {
                    if (p.active) {
                        ASSERT_GT(p.life, 0);
                        ASSERT_LT(p.life, 15);  // aged once in the frame it was made
                        ASSERT_GT(p.alpha, 0.0f);
                    }
                }
            }
            SetKey(Key::Space, false);
            SetKey(Key::Left, false);
            SetKey(Key::Right, false);
            SetKey(Key::Return, false);
        }
    }
}

}  // namespace
