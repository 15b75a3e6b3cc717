// Depth-charge hits, scoring, explosions, debris and the ageing of the
// short-lived effects.
#include "game/game.h"
#include "game/rules.h"

using rules::RandomInt;

namespace {

// Passes the middle of the hull: half the width across and 10 pixels down from its top edge.
void ExplodeAtHull(const Submarine& sub) {
    SpawnExplosion(sub.x + sub.width / 2, sub.y + field::SubmarineHeight / 2);
}

// Takes one hit point and scores the kill at zero. For a Heavy with 3 points, hits one and two
// each ask for one explosion and the last asks for two.
void HitSubmarine(Submarine& sub) {
    const SubmarineKind& kind = KindOf(sub.type);
    // FirstHit compares with the table's full hit points, so this must run before the decrement;
    // an Armoured submarine matches at 2 but not at 1.
    if (kind.extraExplosion == ExtraExplosion::EveryHit ||
        (kind.extraExplosion == ExtraExplosion::FirstHit && sub.hitPoints == kind.hitPoints)) {
        ExplodeAtHull(sub);
    }
    sub.hitPoints = sub.hitPoints - 1;
    if (sub.hitPoints <= 0) {
        sub.active = 0;
        gSession.subsDestroyed = gSession.subsDestroyed + 1;
        gSession.score = gSession.score + kind.points;
        ExplodeAtHull(sub);
    }
}

}  // namespace

// Tables are walked in slot order, and a submarine sunk by one charge is skipped for the charges
// after it.
void ChargesAgainstSubmarines() {
    for (DepthCharge& c : gTables.charges) {
        if (!c.active) continue;
        // Every submarine is tested at the charge's position, even after a
        // hit has spent the charge.
        for (std::int64_t i = 0; i < gTables.submarineCount; ++i) {
            Submarine& sub = gTables.submarines[static_cast<std::size_t>(i)];
            if (!sub.active || !rules::TouchesHull(c.x, c.y, sub)) continue;
            HitSubmarine(sub);
            c.active = 0;
        }
    }
}

void SpawnExplosion(float x, float y) {
    Particle* p = rules::FreeSlot(gTables.particles);
    // With no free slot there is no draw and no sound either.
    if (!p) return;
    p->x = x;
    p->y = y;
    p->radius = 0;
    p->alpha = 255;
    p->life = rules::ParticleLife;
    p->active = 1;
    // Drawn before Sound, which reseeds the generator. Values 0..7 halve to 0..3, two for each
    // effect: 5 gives index 2.
    const std::int64_t v = RandomInt(7);
    rules::Sound(EffectExplosion[(v / 2) & 3]);
}

void SpawnDebris(float x) {
    for (int round = 0; round < 7; ++round) {
        // Both offsets are drawn, dy first, before the slot search, so a full table still uses up
        // two numbers a round. Debris lands from x - 16 to x + 24 and from 48 to 88 down.
        const std::int64_t dy = RandomInt(40);
        const std::int64_t dx = RandomInt(40);
        Particle* p = rules::FreeSlot(gTables.particles);
        if (!p) continue;
        p->x = x + static_cast<float>(dx) - 16;
        p->y = static_cast<float>(48 + dy);
        p->radius = 0;
        p->alpha = static_cast<float>(RandomInt(255));
        p->life = rules::ParticleLife;
        p->active = 1;
        rules::Sound(EffectDebris);
    }
}

// A text starting at alpha 255 lasts 51 calls and rises 51 pixels.
void AgeFloatingTexts() {
    for (FloatingText& t : gTables.texts) {
        if (!t.active) continue;
        t.y = t.y - 1;
        t.alpha = t.alpha - 5;
        if (t.alpha <= 0) t.active = 0;
    }
}

void AgeParticles() {
    for (Particle& p : gTables.particles) {
        if (!p.active) continue;
        p.radius = p.radius + static_cast<float>(RandomInt(4));
        p.alpha = p.alpha - static_cast<float>(RandomInt(8));
        // Fifteen calls take at most 120 off alpha, so an explosion starting at 255 ends by life;
        // debris may fade out sooner.
        p.life = p.life - 1;
        if (p.life <= 0 || p.alpha <= 0) p.active = 0;
    }
}
