// The fleet: set-up of a level and the movement of every submarine.
#include "game/game.h"
#include "game/rules.h"

#include <algorithm>
#include <cmath>

using rules::RandomInt;

namespace {

// Sets up a level's fleet and moves it frame by frame. StartLevel picks the level's mix of kinds,
// then fills the slots with position, kind, speed and direction from random draws. MoveSubmarines
// prepares one Prelude per frame, sends each active, on-screen submarine through a routine chosen
// by kind and level, and finishes with CommonStep, which applies the speed and edge limits. State
// lives in gSession and gTables, and y grows downwards, so climbing subtracts. The order of
// RandomInt calls matters, since an added or dropped draw shifts the later ones.
const FleetMix& MixFor(std::int64_t level) {
    for (const FleetMix& mix : FleetMixes) {
        if (level <= mix.lastLevel) return mix;
    }
    return FleetMixes.back();
}

// The kind of a new submarine from a draw r of 0..99, by the level's shares.
SubmarineType KindFor(std::int64_t r, const FleetMix& mix) {
    // The shares stack up as running sums: with standard 50 and fast 20, a draw of 60 gives Fast.
    // Rammer gets whatever the four shares leave of 100.
    if (r < mix.standard) return Standard;
    if (r < mix.standard + mix.fast) return Fast;
    if (r < mix.standard + mix.fast + mix.armoured) return Armoured;
    if (r < mix.standard + mix.fast + mix.armoured + mix.heavy) return Heavy;
    return Rammer;
}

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

// Per-frame values shared by every submarine of the frame.
struct Prelude {
    float k = 0;
    std::int64_t roll = 0;
    std::int64_t homing = 0;
    float target = 0;
    double now = 0;
};

// A fresh roll of 0..100; at or below the band's threshold (raised by the
// kind's turn bonus) the submarine turns about.
void TurnRoll(Submarine& sub, std::int64_t& roll, std::int64_t threshold) {
    // The roll is written back to the shared Prelude, so a rammer in a later slot tests this value
    // in RammerBand. With threshold 0 and no bonus, only a roll of 0 turns the submarine.
    roll = RandomInt(100);
    if (roll <= threshold + KindOf(sub.type).turnBonus) sub.direction = -sub.direction;
}

void CruiseBand1(Submarine& sub, Prelude& p) {
    const std::int64_t level = gSession.level;
    sub.x = sub.x + static_cast<float>(sub.direction) * sub.speed;
    // The phase depends on time alone, so these submarines bob in unison, by at most 2 units a
    // frame.
    if (sub.type == Fast && level >= 10 && level <= 14) {
        sub.y = static_cast<float>(sub.y + 2 * std::sin(p.now / 128));
    }
    KeepOutOfSurface(sub, field::JustUnderShipBand);
    TurnRoll(sub, p.roll, 0);
}

// Bands 2 and 3: weaving cruise with a faster sine on band 3.
void CruiseWeaving(Submarine& sub, std::int64_t slot, Prelude& p, bool band3) {
    const std::int64_t level = gSession.level;
    if (sub.y < field::SubmarineCeiling) sub.y = field::SubmarineCeiling;
    p.roll = RandomInt(100);
    sub.x = sub.x + static_cast<float>(sub.direction) * sub.speed;
    double a;
    if (band3) {
        a = p.roll > 49 ? p.now / 96 : p.now / 64;
    } else {
        a = p.roll > 49 ? p.now / 256 : p.now / 128;
    }
    // The slot shifts the phase by one radian per submarine, so neighbours do not weave in step.
    a = a + static_cast<double>(slot);
    sub.y = static_cast<float>(sub.y + sub.speed * std::sin(a));
    if (!band3 && sub.type == Fast && level >= 18 && level <= 24) {
        sub.x = sub.x + static_cast<float>(sub.direction) * sub.speed;
    }
    KeepInWater(sub);
    TurnRoll(sub, p.roll, 1);
}

// Moves x one step of the given size towards the ship.
void TowardsShip(Submarine& sub, float step) {
    // The step is not shortened to the remaining gap, so x can pass the ship and come back next
    // frame.
    if (gSession.shipX > sub.x) {
        sub.x = sub.x + step;
    } else if (gSession.shipX < sub.x) {
        sub.x = sub.x - step;
    }
}

void RammerBand(Submarine& sub, Prelude& p, std::int64_t nowMs) {
    // At level 15 k is 1, so rolls 0 to 9 add a sideways jump of 0 to 5; higher levels jump more
    // often.
    if (10 * p.k > static_cast<float>(p.roll)) {
        sub.x = sub.x + static_cast<float>(sub.direction * RandomInt(5));
    }
    sub.speed = rules::RammerSpeed();
    if (p.target > sub.x) {
        sub.x = sub.x + static_cast<float>(p.homing);
    } else if (p.target < sub.x) {
        sub.x = sub.x - static_cast<float>(p.homing);
    }
    if (nowMs >= sub.attackAt) sub.attacking = 1;
    // Once set, attacking is not cleared during movement, so the climb goes on each frame;
    // CommonStep adds a further rise of 1.
    if (sub.attacking) {
        TowardsShip(sub, sub.speed);
        sub.y = sub.y - sub.speed;
    }
}

void CommonStep(Submarine& sub, std::int64_t nowMs) {
    if (sub.y < field::SubmarineCeiling) sub.y = field::SubmarineCeiling;
    // The rounded speed is stored, so a cruiser uses its fractional spawn speed only for its first
    // move. A rammer's 1.2 becomes 1 for the chase below, its 1.5 becomes 2.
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
    if (sub.type == Rammer) {
        TowardsShip(sub, sub.speed);
        sub.speed = 1.0f;
        if (nowMs >= sub.attackAt) sub.attacking = 1;
        if (sub.attacking) {
            TowardsShip(sub, 1.0f);
            sub.y = sub.y - 1;
        }
    }
    // Only a rammer can be outside here: x was clamped above and just the rammer branch moves it
    // afterwards.
    if (sub.x < 0 || sub.x > right) sub.direction = -sub.direction;
}

}  // namespace

namespace rules {

// Integer division adds one submarine every 5, 4 or 3 levels. Each difficulty tops out at 17,
// reached at level 60, 44 and 27.
std::int64_t SubmarineCountFor(int difficulty, std::int64_t level) {
    switch (difficulty) {
        case Easy: return std::min<std::int64_t>(level / 5, 12) + 5;
        case Medium: return std::min<std::int64_t>(level / 4, 11) + 6;
        default: return std::min<std::int64_t>(level / 3, 9) + 8;
    }
}

float HullWidthFor(std::int64_t level) {
    if (level <= 10) return 75;
    // Level 20 gives 75 - 14 = 61; the lower limit of 40 is reached at level 35.
    const std::int64_t w = RoundHalfEven(75 - 1.4 * static_cast<double>(level - 10));
    return static_cast<float>(std::clamp<std::int64_t>(w, 40, 75));
}

float RammerSpeed() {
    const bool easy = IsEasy();
    if (gSession.level <= 25) return easy ? 1.0f : 1.2f;
    return easy ? 1.2f : 1.5f;
}

}  // namespace rules

void StartLevel() {
    rules::Sound(EffectLevelStart);

    ClearSea();
    for (Particle& p : gTables.particles) p.active = 0;

    GameSession& s = gSession;
    const FleetMix& mix = MixFor(s.level);
    const std::int64_t count =
        std::min<std::int64_t>(rules::SubmarineCountFor(s.difficulty, s.level), MaxSubmarines);
    gTables.submarineCount = count;
    const std::int64_t now = NowMs();

    for (std::int64_t m = 0; m < count; ++m) {
        // The level number stops growing here; the count above used it unclamped.
        if (s.level > rules::LevelCap) s.level = rules::LevelCap;
        const float width = rules::HullWidthFor(s.level);
        Submarine& sub = gTables.submarines[static_cast<std::size_t>(m)];

        sub.x = static_cast<float>(RandomInt(static_cast<std::int64_t>(field::Width - width)));
        // Rows lie 40 apart. On Easy slot 0 starts at 450; otherwise a higher level shifts the
        // rows down, so level 9 puts slot 0 at 530 and slot 2 at 450. KeepInWater then corrects
        // rows in the ship's band or below the floor.
        const std::int64_t depth =
            s.difficulty == Easy ? 450 - 40 * m : 450 - 40 * (m + 1 - s.level / 3);
        sub.y = static_cast<float>(depth);
        sub.active = 1;
        KeepInWater(sub);

        sub.type = KindFor(RandomInt(99), mix);
        const SubmarineKind& kind = KindOf(sub.type);
        sub.hitPoints = kind.hitPoints;
        if (sub.type == Rammer) {
            sub.speed = kind.speed;
            const std::int64_t delay = rules::IsEasy() ? 3000 : 2000;
            // The first attack comes 3 to 5 seconds after the start on Easy, 2 to 4 otherwise.
            sub.attackAt = now + delay + RandomInt(2000);
            sub.attacking = 0;
        } else {
            sub.speed = kind.speed * s.spawnSpeedBase;
        }

        sub.direction = 2 * RandomInt(1) - 1;
        sub.width = width;

        // Draws that place nothing but keep the generator's sequence.
        if (sub.type == Rammer) {
            RandomInt(450);
        } else {
            std::int64_t unused;
            // Redraws while the value is 4 to 124, so the number of draws used up varies.
            do {
                unused = RandomInt(450);
            } while (unused >= 4 && unused <= 124);
        }
    }
}

void MoveSubmarines() {
    GameSession& s = gSession;
    const std::int64_t nowMs = NowMs();
    Prelude p;
    p.now = static_cast<double>(nowMs);
    p.k = static_cast<float>(0.25 + 0.05 * static_cast<double>(s.level));
    p.roll = RandomInt(100);
    const std::int64_t j = RandomInt(10);
    // Level 15 gives a step of 3; from level 35 on the cap of 5 holds.
    p.homing = std::min<std::int64_t>(static_cast<std::int64_t>(RoundHalfEvenF(3 * p.k)), 5);
    // j - 5 runs from -5 to 5, so rammers share an aim point up to 5k either side of the ship.
    p.target = s.shipX + static_cast<float>(j - 5) * p.k;

    for (std::int64_t i = 0; i < gTables.submarineCount; ++i) {
        Submarine& sub = gTables.submarines[static_cast<std::size_t>(i)];
        if (!sub.active || !rules::OnScreen(sub)) continue;
        if (sub.type == Rammer) {
            RammerBand(sub, p, nowMs);
        } else if (s.level <= 15) {
            CruiseBand1(sub, p);
        } else {
            CruiseWeaving(sub, i, p, s.level >= 26);
        }
        CommonStep(sub, nowMs);
    }
}
