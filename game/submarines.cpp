// The fleet: set-up of a level and the movement of every submarine.
#include "game/game.h"
#include "game/rules.h"

#include <algorithm>
#include <cmath>

using rules::RandomInt;

namespace {

bool InShipBand(float y) { return rules::Within(y, field::ShipTop, field::ShipBottom); }

// Pushes a submarine out of the ship's band.
void KeepOutOfSurface(Submarine& sub, float to) {
    if (InShipBand(sub.y)) sub.y = to;
}

// Out of the ship's band, or up from below the floor.
void KeepInWater(Submarine& sub) {
    if (InShipBand(sub.y)) {
        sub.y = field::UnderShipBand;
    } else if (sub.y > field::SeaFloor) {
        sub.y = field::AboveSeaFloor;
    }
}

void KeepBelowCeiling(Submarine& sub) {
    if (sub.y < field::SubmarineCeiling) sub.y = field::SubmarineCeiling;
}

// What a frame of the fleet's movement draws once, and every submarine of
// the frame shares.
struct FleetFrame {
    double now = 0;
    const CruiseBand* band = nullptr;  // the level's
    // How keenly the Rammers close in, growing with the level:
    // 0.25 + 0.05 x level (single precision).
    float rammerScale = 0;
    // The frame's roll of 0..100, drawn here and again by each cruising
    // submarine: a Rammer's jitter reads the latest.
    std::int64_t roll = 0;
    // A Rammer's step towards the aim point, and that point: the ship's x
    // off by up to 5 scales either way.
    float homingStep = 0;
    float aimX = 0;
};

FleetFrame StartFleetFrame(std::int64_t nowMs) {
    FleetFrame f;
    f.now = static_cast<double>(nowMs);
    f.band = &CruiseBandFor(gSession.level);
    f.rammerScale = static_cast<float>(0.25 + 0.05 * static_cast<double>(gSession.level));
    f.roll = RandomInt(100);
    const std::int64_t aimOffset = RandomInt(10) - 5;
    f.homingStep = static_cast<float>(
        std::min<std::int64_t>(static_cast<std::int64_t>(RoundHalfEvenF(3 * f.rammerScale)), 5));
    f.aimX = gSession.shipX + static_cast<float>(aimOffset) * f.rammerScale;
    return f;
}

// A fresh roll; at or below the band's threshold (raised by the kind's
// turn bonus) the submarine turns about.
void TurnRoll(Submarine& sub, FleetFrame& f, std::int64_t threshold) {
    f.roll = RandomInt(100);
    if (f.roll <= threshold + KindOf(sub.type).turnBonus) sub.direction = -sub.direction;
}

void MoveAlong(Submarine& sub) { sub.x = sub.x + static_cast<float>(sub.direction) * sub.speed; }

bool FastOnItsLevels(const Submarine& sub, const CruiseBand& band) {
    return sub.type == Fast && gSession.level >= band.fastFirst && gSession.level <= band.fastLast;
}

void CruiseSteady(Submarine& sub, FleetFrame& f, const CruiseBand& band) {
    MoveAlong(sub);
    if (FastOnItsLevels(sub, band)) {
        sub.y = static_cast<float>(sub.y + SteadyFastWeave * std::sin(f.now / SteadyFastWeavePeriod));
    }
    KeepOutOfSurface(sub, field::JustUnderShipBand);
    TurnRoll(sub, f, band.turnAt);
}

void CruiseWeaving(Submarine& sub, std::int64_t slot, FleetFrame& f, const CruiseBand& band) {
    KeepBelowCeiling(sub);
    f.roll = RandomInt(100);
    MoveAlong(sub);
    const double period = f.roll > WeaveRollSplit ? band.slowWeave : band.quickWeave;
    const double a = f.now / period + static_cast<double>(slot);
    sub.y = static_cast<float>(sub.y + sub.speed * std::sin(a));
    if (FastOnItsLevels(sub, band)) MoveAlong(sub);
    KeepInWater(sub);
    TurnRoll(sub, f, band.turnAt);
}

// Moves x one step of the given size towards `to`.
void StepTowards(Submarine& sub, float to, float step) {
    if (to > sub.x) {
        sub.x = sub.x + step;
    } else if (to < sub.x) {
        sub.x = sub.x - step;
    }
}

// Once its attack time has come, the Rammer closes in on the ship and rises
// by the step.
void Attack(Submarine& sub, std::int64_t nowMs, float step) {
    if (nowMs >= sub.attackAt) sub.attacking = 1;
    if (sub.attacking) {
        StepTowards(sub, gSession.shipX, step);
        sub.y = sub.y - step;
    }
}

// What every kind's step ends with: the ceiling, a whole speed of 0..5, out
// of the ship's band, and back from the side edges moving inwards.
void Settle(Submarine& sub) {
    KeepBelowCeiling(sub);
    sub.speed = std::clamp(RoundHalfEvenF(sub.speed), 0.0f, 5.0f);
    KeepOutOfSurface(sub, field::UnderShipBand);
    const float right = field::Width - sub.width;
    if (sub.x <= 0) {
        sub.x = 0;
        sub.direction = 1;
    } else if (sub.x >= right) {
        sub.x = right;
        sub.direction = -1;
    }
}

// Past a side edge after all: about turn.
void TurnBackBeyondEdges(Submarine& sub) {
    if (sub.x < 0 || sub.x > field::Width - sub.width) sub.direction = -sub.direction;
}

void Cruise(Submarine& sub, std::int64_t slot, FleetFrame& f) {
    const CruiseBand& band = *f.band;
    if (band.weaves) {
        CruiseWeaving(sub, slot, f, band);
    } else {
        CruiseSteady(sub, f, band);
    }
    Settle(sub);
    TurnBackBeyondEdges(sub);
}

// The Rammer in every band: a jitter while 10 scales beat the roll, its
// speed for the level, a step towards the aim point and, once attacking, a
// step towards the ship and up. After the settling every kind gets it
// moves towards the ship once more at its whole speed, slows to 1, and
// while attacking closes in and rises by 1 again.
void MoveRammer(Submarine& sub, const FleetFrame& f, std::int64_t nowMs) {
    if (10 * f.rammerScale > static_cast<float>(f.roll)) {
        sub.x = sub.x + static_cast<float>(sub.direction * RandomInt(5));
    }
    sub.speed = rules::RammerSpeed();
    StepTowards(sub, f.aimX, f.homingStep);
    Attack(sub, nowMs, sub.speed);
    Settle(sub);
    StepTowards(sub, gSession.shipX, sub.speed);
    sub.speed = 1.0f;
    Attack(sub, nowMs, 1.0f);
    TurnBackBeyondEdges(sub);
}

// The spare draws after a submarine is placed.
void SpareDraws(SubmarineType type, RandomDraw draw) {
    if (type == Rammer) {
        draw(rules::SpareDrawMax);
        return;
    }
    std::int64_t spare;
    do {
        spare = draw(rules::SpareDrawMax);
    } while (spare >= rules::SpareRedrawFirst && spare <= rules::SpareRedrawLast);
}

}  // namespace

namespace rules {

float HullWidthFor(std::int64_t level) {
    if (level <= LastFullHullLevel) return FullHull;
    const std::int64_t w = RoundHalfEven(static_cast<double>(FullHull) -
                                         HullShrink * static_cast<double>(level - LastFullHullLevel));
    return static_cast<float>(std::clamp<std::int64_t>(w, ShortestHull, FullHull));
}

}  // namespace rules

// The mix is the level's before the cap, the same as the cap's.
static_assert(&FleetMixFor(rules::LevelCap) == &FleetMixes.back());

void PlaceSubmarine(Submarine& sub, std::int64_t slot, std::int64_t nowMs, RandomDraw draw) {
    const GameSession& s = gSession;
    const float width = rules::HullWidthFor(s.level);
    sub.x = static_cast<float>(draw(static_cast<std::int64_t>(field::Width - width)));
    sub.y = static_cast<float>(rules::SpawnDepth(s.difficulty, s.level, slot));
    sub.active = 1;
    KeepInWater(sub);

    sub.type = FleetKindFor(s.level, draw(99));
    const SubmarineKind& kind = KindOf(sub.type);
    sub.hitPoints = kind.hitPoints;
    if (sub.type == Rammer) {
        sub.speed = kind.speed;
        sub.attackAt = nowMs + rules::CurrentRules().rammerAttackDelayMs + draw(rules::RammerAttackSpreadMs);
        sub.attacking = 0;
    } else {
        sub.speed = kind.speed * s.spawnSpeedBase;
    }
    sub.direction = 2 * draw(1) - 1;
    sub.width = width;
    SpareDraws(sub.type, draw);
}

void StartLevel() {
    rules::Sound(EffectLevelStart);

    ClearSea();
    for (Particle& p : gTables.particles) p.active = 0;

    GameSession& s = gSession;
    const std::int64_t count =
        std::min<std::int64_t>(rules::SubmarineCountFor(s.difficulty, s.level), MaxSubmarines);
    gTables.submarineCount = count;
    const std::int64_t now = NowMs();

    for (std::int64_t m = 0; m < count; ++m) {
        // The level number stops growing here; the count above used it unclamped.
        if (s.level > rules::LevelCap) s.level = rules::LevelCap;
        PlaceSubmarine(gTables.submarines[static_cast<std::size_t>(m)], m, now, RandomInt);
    }
}

void MoveSubmarines() {
    const std::int64_t nowMs = NowMs();
    FleetFrame f = StartFleetFrame(nowMs);
    for (std::int64_t i = 0; i < gTables.submarineCount; ++i) {
        Submarine& sub = gTables.submarines[static_cast<std::size_t>(i)];
        if (!sub.active || !rules::OnScreen(sub)) continue;
        if (sub.type == Rammer) {
            MoveRammer(sub, f, nowMs);
        } else {
            Cruise(sub, i, f);
        }
    }
}
