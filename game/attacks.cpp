// Enemy attacks: mines released and rising, ramming, hits on the ship and
// the sinking wreck.
#include "game/game.h"
#include "game/rules.h"

using rules::RandomInt;

namespace {

Submarine& Sub(std::int64_t i) { return gTables.submarines[static_cast<std::size_t>(i)]; }

// A mine leaves a submarine this far right of its left end, under its hull.
constexpr float MineReleaseOffset = 32.5f;
// Ramming widens both boxes by this on every side.
constexpr int RamReach = 5;

// Places a mine under the submarine in the lowest free slot; false when the
// table is full.
bool PlaceMine(const Submarine& sub) {
    Mine* m = rules::FreeSlot(gTables.mines);
    if (!m) return false;
    m->x = sub.x + MineReleaseOffset;
    m->y = sub.y + field::SubmarineHeight;
    m->active = 1;
    return true;
}

// Both boxes grow by 5, so a gap of up to 10 between ship and submarine still counts as ramming,
// on either axis. All four comparisons include the edge.
bool RamsShip(const Submarine& sub) {
    const float shipX = gSession.shipX;
    return sub.x + RoundHalfEvenF(sub.width) + RamReach >= shipX - RamReach &&
           sub.x - RamReach <= shipX + (field::ShipWidth + RamReach) &&
           sub.y - RamReach <= field::ShipBottom + RamReach &&
           sub.y + (field::SubmarineHeight + RamReach) >= field::ShipTop - RamReach;
}

void RamWithType(SubmarineType type) {
    for (std::int64_t i = 0; i < gTables.submarineCount; ++i) {
        Submarine& sub = Sub(i);
        if (!sub.active || sub.type != type || !RamsShip(sub)) continue;
        HitShip();
        // Without this the same submarine would take another life on the next call.
        sub.active = 0;
    }
}

}  // namespace

void MineReleaseDecision() {
    GameSession& s = gSession;
    if (s.depthCharges != 0) {
        const std::int64_t level = s.level;
        const MineOdds& odds = KindOf(gTables.submarines[0].type).mineOdds;
        // A factor of 0 rules out releases on this path. Otherwise the bound shrinks as the level
        // rises, so the fixed threshold is met more often: a factor of 2 gives a bound of 98 at
        // level 1 and 80 at level 10.
        if (odds.levelFactor != 0 &&
            RandomInt(100 - odds.levelFactor * level) < odds.below[static_cast<std::size_t>(gSession.difficulty)]) {
            ReleaseMines();
        }
    } else {
        // This roll ignores kind, level and difficulty. It comes before the reload timer, so
        // ReleaseMines sees the same empty stock that led here.
        if (RandomInt(20) <= 2) ReleaseMines();
        RunReloadTimer();
    }
}

// The ship's stock picks the pattern: with charges left, at most one submarine releases a mine;
// with none left, every active one does while mine slots last.
void ReleaseMines() {
    if (gTables.submarineCount <= 0) return;
    if (gSession.depthCharges != 0) {
        // Inactive submarines keep their slots, so a draw can miss. After eleven misses the call
        // releases nothing.
        for (int pick = 0; pick < 11; ++pick) {
            const std::int64_t i = RandomInt(gTables.submarineCount - 1);
            if (Sub(i).active) {
                PlaceMine(Sub(i));
                return;
            }
        }
        return;
    }
    for (std::int64_t i = 0; i < gTables.submarineCount; ++i) {
        // A refusal means the mine table is full, so trying the remaining submarines would be
        // pointless.
        if (Sub(i).active && !PlaceMine(Sub(i))) return;
    }
}

void RiseMines() {
    for (Mine& m : gTables.mines) {
        if (!m.active) continue;
        // Heights grow downwards, so rising means subtracting.
        m.y = m.y - gSession.mineRiseSpeed;
        if (m.y <= field::MineSurface) {
            m.active = 0;
            rules::Sound(EffectSplash);
        }
    }
}

void MinesAgainstRammers() {
    for (Mine& m : gTables.mines) {
        if (!m.active) continue;
        for (std::int64_t i = 0; i < gTables.submarineCount; ++i) {
            Submarine& sub = Sub(i);
            if (!sub.active || sub.type != Rammer) continue;
            if (rules::TouchesHull(m.x, m.y, sub)) {
                m.active = 0;
                sub.active = 0;
                SpawnExplosion(sub.x + sub.width / 2, sub.y + field::SubmarineHeight / 2);
                // A mine is spent on one Rammer; going on would let it destroy others it also
                // touches.
                break;
            }
        }
    }
}

void RammersAndHeaviesAgainstShip() {
    RamWithType(Rammer);
    RamWithType(Heavy);
}

void MinesAgainstShip() {
    const float shipX = gSession.shipX;
    for (Mine& m : gTables.mines) {
        if (!m.active) continue;
        // Unlike ramming, this uses the plain boxes, edges included: a mine whose right side lies
        // exactly on shipX hits.
        if (m.x + field::BoxSide >= shipX && m.y <= field::ShipBottom && m.x <= shipX + field::ShipWidth &&
            m.y + field::BoxSide >= field::ShipTop) {
            HitShip();
            m.active = 0;
        }
    }
}

void MinesAgainstCharges() {
    for (Mine& m : gTables.mines) {
        if (!m.active) continue;
        for (DepthCharge& c : gTables.charges) {
            if (!c.active) continue;
            // Centre to centre, within a box's side.
            constexpr int half = field::BoxSide / 2;
            const float dx = (c.x + half) - (m.x + half);
            const float dy = (c.y + half) - (m.y + half);
            // Comparing squares avoids a root. For a side of 10, offsets of 6 and 8 give 100 and
            // hit, while 8 and 7 give 113 and miss.
            if (dx * dx + dy * dy <= field::BoxSide * field::BoxSide) {
                m.active = 0;
                c.active = 0;
                SpawnExplosion(m.x + half, m.y + half);
                break;
            }
        }
    }
}

// Takes a life and starts the sinking. The wreck's halves begin where the hull stood, split at its
// middle, so the change from ship to wreck shows no jump.
void HitShip() {
    GameSession& s = gSession;
    constexpr int half = field::ShipWidth / 2;
    SpawnDebris(s.shipX + half);
    s.sinking = true;
    s.sinkStartTime = NowMs();
    s.wreckLeft = {s.shipX, field::ShipTop};
    s.wreckRight = {s.shipX + half, field::ShipTop};
    s.lives = s.lives - 1;
    if (s.lives <= 0) s.gameOver = true;
}

// The halves move per call but the end comes by the clock. After ten calls they are 40 further
// apart and 40 deeper.
void SinkWreck() {
    GameSession& s = gSession;
    if (!s.sinking) return;
    s.wreckLeft.x = s.wreckLeft.x - 2;
    s.wreckRight.x = s.wreckRight.x + 2;
    s.wreckLeft.y = s.wreckLeft.y + 4;
    s.wreckRight.y = s.wreckRight.y + 4;
    // Repeated on every call, so a charge dropped during the sinking is removed as well.
    for (DepthCharge& c : gTables.charges) c.active = 0;
    if (NowMs() - s.sinkStartTime > rules::WreckSinkMs) s.sinking = false;
}
