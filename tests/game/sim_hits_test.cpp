// Depth-charge hits, scoring, explosions and the ageing of particles.
#include "sim_fixture.h"

namespace {

// Places charges, mines and submarines at chosen spots, calls one collision or ageing step
// directly, and reads the outcome from the tables, the score and the generator. Only the grace
// test goes through PlayFrame. An explosion leaves two traces: a particle, and the generator state
// its sound effect ends in, which is fixed for each variant. VariantStates records those states so
// that a test can tell which sound was built.
class HitTest : public SimTest {
protected:
    // Generator states after each explosion variant's effect.
    static std::array<RandomGenerator, 4> VariantStates() {
        // Building an effect changes gRandom, so it is saved here and put back, and the calling
        // test goes on from its own state.
        const RandomGenerator saved = gRandom;
        std::array<RandomGenerator, 4> states;
        for (int i = 0; i < 4; ++i) {
            SynthesizeEffect(EffectExplosion[i]);
            states[static_cast<std::size_t>(i)] = gRandom;
        }
        gRandom = saved;
        return states;
    }
};

// Depth charges against every kind and mines against Rammers meet the hull
// by the same test: a 10 x 10 box against the hull x 300..375, y 200..220,
// edges included. A box that touches is spent with the submarine.
TEST_F(HitTest, BoxAgainstHullBoundaries) {
    struct Box {
        const char* what;
        SubmarineType target;
        void (*place)(float x, float y);
        void (*collide)();
        bool (*spent)();
    };
    // The lambdas capture nothing, so they convert to plain function pointers and one loop can run
    // both pairings.
    const Box boxes[] = {
        {"depth charge", Standard, [](float x, float y) { PlaceCharge(0, x, y); }, ChargesAgainstSubmarines,
         [] { return gTables.charges[0].active == 0; }},
        {"mine", Rammer, [](float x, float y) { PlaceMine(0, x, y); }, MinesAgainstRammers,
         [] { return gTables.mines[0].active == 0; }},
    };
    struct Case {
        float x, y;
        bool touch;
    };
    // Each touching case has a miss half a pixel away: a box at x 290 ends at 300 and touches,
    // while one at 289.5 ends at 299.5 and does not.
    const Case cases[] = {{290, 210, true},  {289.5f, 210, false}, {375, 210, true},
                          {375.5f, 210, false}, {330, 190, true},  {330, 189.5f, false},
                          {330, 220, true},  {330, 220.5f, false}};
    for (const Box& box : boxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << box.what << " at " << c.x << "," << c.y);
            // Clearing all the tables removes a charge or mine left by a case that missed.
            // EmptyFleet must follow, as it sets the fleet's size again.
            gTables = EntityTables{};
            EmptyFleet(5);
            PlaceSub(0, box.target, 300, 200);
            box.place(c.x, c.y);
            box.collide();
            EXPECT_EQ(Sub(0).active == 0, c.touch);
            EXPECT_EQ(box.spent(), c.touch);
        }
    }
}

TEST_F(HitTest, OneChargeDestroysTwoOverlappingSubmarines) {
    EmptyFleet(6);
    PlaceSub(1, Standard, 300, 200);
    PlaceSub(4, Fast, 320, 205);
    // The box covers x 330..340 and y 205..215, inside both hulls. The search must go on after the
    // first hit, and the score is 50 + 100 = 150.
    PlaceCharge(0, 330, 205);
    gSession.chargesDropped = 1;
    ChargesAgainstSubmarines();
    EXPECT_EQ(Sub(1).active, 0);
    EXPECT_EQ(Sub(4).active, 0);
    EXPECT_EQ(gSession.subsDestroyed, 2);  // more destroyed than dropped
    EXPECT_EQ(gSession.score, 150);
    EXPECT_EQ(gTables.charges[0].active, 0);
    EXPECT_EQ(ActiveIn(gTables.particles), 2);
}

TEST_F(HitTest, ArmouredAndHeavyHitSequences) {
    struct Case {
        SubmarineType type;
        // A hit that leaves the hull afloat gives one flash and no points. The third hit on a
        // Heavy sinks it with two flashes.
        std::vector<int> flashes;  // particles spawned by each hit
        std::int64_t points;
    };
    const Case cases[] = {{Standard, {1}, 50},
                          {Fast, {1}, 100},
                          {Rammer, {1}, 250},
                          {Armoured, {1, 1}, 150},
                          {Heavy, {1, 1, 2}, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        gSession.score = 0;
        gSession.subsDestroyed = 0;
        for (Particle& p : gTables.particles) p.active = 0;
        EmptyFleet(5);
        // The odd width shows that the half is kept: the middle is 300 + 30.5 = 330.5, where
        // whole-number halving would give 330.
        PlaceSub(3, c.type, 300, 200, 61);
        for (std::size_t hit = 0; hit < c.flashes.size(); ++hit) {
            const int before = ActiveIn(gTables.particles);
            // Each hit spends its charge, so a new one is placed for every pass.
            PlaceCharge(hit % 3, 320, 205);
            ChargesAgainstSubmarines();
            EXPECT_EQ(ActiveIn(gTables.particles) - before, c.flashes[hit]) << "hit " << hit;
            const bool last = hit + 1 == c.flashes.size();
            EXPECT_EQ(Sub(3).active, last ? 0 : 1);
            EXPECT_EQ(gSession.score, last ? c.points : 0);
            EXPECT_EQ(gSession.subsDestroyed, last ? 1 : 0);
        }
        // Every flash is at the middle of the hull.
        for (const Particle& p : gTables.particles) {
            if (!p.active) continue;
            EXPECT_EQ(p.x, 330.5f);
            EXPECT_EQ(p.y, 210.0f);
        }
    }
}

TEST_F(HitTest, ExplosionsAreSilentWhenParticlesAreFull) {
    for (Particle& p : gTables.particles) p = Particle{1, 1, 1, 100, 10, 1};
    EmptyFleet(5);
    PlaceSub(0, Heavy, 300, 200);
    // With one hit point left, the next charge is fatal, and points and the count must still be
    // given although no particle slot is free.
    Sub(0).hitPoints = 1;
    PlaceCharge(0, 320, 205);
    const RandomGenerator before = gRandom;
    ChargesAgainstSubmarines();
    EXPECT_EQ(Sub(0).active, 0);
    EXPECT_EQ(gSession.score, 200);
    EXPECT_EQ(gSession.subsDestroyed, 1);
    EXPECT_TRUE(gRandom == before);  // no variant drawn, no effect built
    // An unchanged life shows that no running particle was overwritten to make room.
    for (const Particle& p : gTables.particles) EXPECT_EQ(p.life, 10);
}

TEST_F(HitTest, ExplosionParticleAndSoundVariant) {
    const auto variants = VariantStates();
    for (int n = 0; n < 12; ++n) {
        for (Particle& p : gTables.particles) p.active = 0;
        // Slot 0 is taken, so the explosion has to use the first free slot, which is 1.
        gTables.particles[0].active = 1;
        seedGenerator(static_cast<std::uint32_t>(1000 + n));
        RandomGenerator mirror = gRandom;
        // The draw gives 0..7 and each variant takes two neighbouring values: 5 / 2 = 2 picks the
        // third.
        const std::uint64_t v = drawRandom(mirror, 7);
        SpawnExplosion(12.5f, 40.25f);
        const Particle& p = gTables.particles[1];
        EXPECT_EQ(p.active, 1);
        EXPECT_EQ(p.x, 12.5f);
        EXPECT_EQ(p.y, 40.25f);
        EXPECT_EQ(p.radius, 0.0f);
        EXPECT_EQ(p.alpha, 255.0f);
        EXPECT_EQ(p.life, 15);
        EXPECT_TRUE(gRandom == variants[v / 2]) << "v " << v;
    }
}

TEST_F(HitTest, ParticlesGrowFadeAndExpire) {
    gTables.particles[2] = Particle{10, 10, 0, 255, 15, 1};
    gTables.particles[5] = Particle{10, 10, 0, 3, 15, 1};
    // Each active particle draws its growth and then its fade, in slot order, so slot 2 uses the
    // first pair and slot 5 the second.
    RandomGenerator mirror = gRandom;
    const float grow = static_cast<float>(drawRandom(mirror, 4));
    const float fade = static_cast<float>(drawRandom(mirror, 8));
    AgeParticles();
    EXPECT_EQ(gTables.particles[2].radius, grow);
    EXPECT_EQ(gTables.particles[2].alpha, 255 - fade);
    EXPECT_EQ(gTables.particles[2].life, 14);
    const float fade5 = [&] {
        drawRandom(mirror, 4);
        return static_cast<float>(drawRandom(mirror, 8));
    }();
    // Alpha starts at 3, so a fade of exactly 3 reaches zero and already ends the particle.
    EXPECT_EQ(gTables.particles[5].active, fade5 >= 3 ? 0 : 1);
    int ages = 1;
    while (gTables.particles[2].active) {
        AgeParticles();
        ++ages;
    }
    EXPECT_LE(ages, 15);
}

TEST_F(HitTest, ParticleLivesFifteenAgingsAtMost) {
    // Fifteen fades of at most 8 take away no more than 120, so this alpha can't run out and life
    // alone ends the particle.
    gTables.particles[0] = Particle{10, 10, 0, 1000000, 15, 1};
    for (int i = 0; i < 14; ++i) AgeParticles();
    EXPECT_EQ(gTables.particles[0].active, 1);
    AgeParticles();
    EXPECT_EQ(gTables.particles[0].active, 0);
}

TEST_F(HitTest, FloatingTextsRiseAndFade) {
    // Alpha drops by 5 each time, 12 to 7 to 2, and the third step would go below zero, so the
    // text ends there.
    gTables.texts[4] = FloatingText{10, 100, "+", 12, 1, 0};
    AgeFloatingTexts();
    EXPECT_EQ(gTables.texts[4].y, 99.0f);
    EXPECT_EQ(gTables.texts[4].alpha, 7.0f);
    AgeFloatingTexts();
    EXPECT_EQ(gTables.texts[4].active, 1);
    AgeFloatingTexts();
    EXPECT_EQ(gTables.texts[4].active, 0);
}

TEST_F(HitTest, ChargesAreNotTestedDuringGrace) {
    gSession.difficulty = Easy;
    NewGame();
    const Submarine s = Sub(0);
    // The charge lies 20 inside the hull at the same depth, so it would hit if it were tested. The
    // clock has not moved since NewGame, so the grace period is still running.
    PlaceCharge(0, s.x + 20, s.y);
    PlayFrame();
    EXPECT_EQ(Sub(0).active, 1);
    EXPECT_EQ(gSession.score, 0);
}

}  // namespace
