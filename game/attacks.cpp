// Enemy attacks: mines released and rising, ramming, hits on the ship and
// the sinking wreck.
#include "game/game.h"
#include "game/rules.h"

using rules::RandomInt;

namespace {

Submarine& Sub(std::int64_t i) { return gTables.submarines[static_cast<std::size_t>(i)]; }

// Places a mine under the submarine in the lowest free slot; false when the
// table is full.
bool PlaceMine(const Submarine& sub) {
    for (Mine& m : gTables.mines) {
        if (m.active) continue;
        m.x = sub.x + 32.5f;
        m.y = sub.y + 20;
        m.active = 1;
        return true;
    }
    return false;
}

// Ramming: both boxes widened by 5 px on every side.
bool RamsShip(const Submarine& sub) {
    const float shipX = gSession.shipX;
    return sub.x + rules::RoundedF(sub.width) + 5 >= shipX - 5 && sub.x - 5 <= shipX + 85 &&
           sub.y - 5 <= 79 && sub.y + 25 >= 49;
}

void RamWithType(std::int64_t type) {
    for (std::int64_t i = 0; i < gTables.submarineCount; ++i) {
        Submarine& sub = Sub(i);
        if (!sub.active || sub.type != type || !RamsShip(sub)) continue;
        HitShip();
        sub.active = 0;
    }
}

}  // namespace

void MineReleaseDecision() {
    GameSession& s = gSession;
    if (s.depthCharges != 0) {
        const std::int64_t level = s.level;
        const bool easy = rules::IsEasy();
        bool release = false;
        switch (gTables.submarines[0].type) {
            case Standard: release = RandomInt(100 - level) < (easy ? 2 : 3); break;
            case Fast: release = RandomInt(100 - level) < (easy ? 3 : 4); break;
            case Armoured: release = RandomInt(100 - 2 * level) < 3; break;
            case Heavy: release = RandomInt(100 - 2 * level) < 5; break;
            default: break;  // a Rammer in slot 0 releases nothing
        }
        if (release) ReleaseMines();
    } else {
        if (RandomInt(20) <= 2) ReleaseMines();
        RunReloadTimer();
    }
}

void ReleaseMines() {
    if (gTables.submarineCount <= 0) return;
    if (gSession.depthCharges != 0) {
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
        if (Sub(i).active && !PlaceMine(Sub(i))) return;
    }
}

void RiseMines() {
    for (Mine& m : gTables.mines) {
        if (!m.active) continue;
        m.y = m.y - gSession.mineRiseSpeed;
        if (m.y <= 64) {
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
            if (m.x + 10 >= sub.x && sub.y + 20 >= m.y && m.y + 10 >= sub.y &&
                sub.x + rules::RoundedF(sub.width) >= m.x) {
                m.active = 0;
                sub.active = 0;
                SpawnExplosion(sub.x + sub.width / 2, sub.y + 10);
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
        if (m.x + 10 >= shipX && m.y <= 74 && m.x <= shipX + 80 && m.y + 10 >= 54) {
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
            const float dx = (c.x + 5) - (m.x + 5);
            const float dy = (c.y + 5) - (m.y + 5);
            if (dx * dx + dy * dy <= 100) {
                m.active = 0;
                c.active = 0;
                SpawnExplosion(m.x + 5, m.y + 5);
                break;
            }
        }
    }
}

void HitShip() {
    GameSession& s = gSession;
    SpawnDebris(s.shipX + 40);
    s.sinking = true;
    s.sinkStartTime = NowMs();
    s.wreckLeft = {s.shipX, 54};
    s.wreckRight = {s.shipX + 40, 54};
    s.lives = s.lives - 1;
    if (s.lives <= 0) s.gameOver = true;
}

void SinkWreck() {
    GameSession& s = gSession;
    if (!s.sinking) return;
    s.wreckLeft.x = s.wreckLeft.x - 2;
    s.wreckRight.x = s.wreckRight.x + 2;
    s.wreckLeft.y = s.wreckLeft.y + 4;
    s.wreckRight.y = s.wreckRight.y + 4;
    for (DepthCharge& c : gTables.charges) c.active = 0;
    if (NowMs() - s.sinkStartTime > rules::WreckSinkMs) s.sinking = false;
}
