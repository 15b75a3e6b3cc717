// The fleet: set-up of a level and the movement of every submarine.
#include "game/game.h"
#include "game/rules.h"

#include <algorithm>
#include <cmath>

using rules::RandomInt;

namespace {

// Shares in percent of Standard, Fast, Armoured and Heavy; the rest are
// Rammers.
struct TypeMix {
    std::int64_t standard, fast, armoured, heavy;
};

TypeMix MixFor(std::int64_t level) {
    if (level <= 2) return {100, 0, 0, 0};
    if (level <= 4) return {80, 10, 10, 0};
    if (level == 5) return {70, 10, 10, 10};
    if (level <= 10) return {60, 15, 10, 10};
    if (level <= 20) return {60, 20, 5, 10};
    if (level <= 30) return {50, 20, 5, 20};
    return {40, 20, 5, 25};
}

bool OnScreen(const Submarine& sub) {
    return sub.x <= 800 && sub.x + sub.width >= 0 && sub.y <= 600 && sub.y + 20 >= 0;
}

// Pushes a submarine out of the ship's band.
void KeepOutOfSurface(Submarine& sub, float to) {
    if (rules::Within(sub.y, 54, 74)) sub.y = to;
}

// Per-frame values shared by every submarine of the frame.
struct Prelude {
    float k = 0;
    std::int64_t roll = 0;
    std::int64_t homing = 0;
    float target = 0;
    double now = 0;
};

void TurnRoll(Submarine& sub, std::int64_t& roll, std::int64_t fastOrHeavy, std::int64_t others) {
    roll = RandomInt(100);
    const bool fastOrHeavyKind = sub.type == Fast || sub.type == Heavy;
    if ((fastOrHeavyKind && roll <= fastOrHeavy) || (!fastOrHeavyKind && roll <= others)) {
        sub.direction = -sub.direction;
    }
}

void CruiseBand1(Submarine& sub, Prelude& p) {
    const std::int64_t level = gSession.level;
    sub.x = sub.x + static_cast<float>(sub.direction) * sub.speed;
    if (sub.type == Fast && level >= 10 && level <= 14) {
        sub.y = static_cast<float>(sub.y + 2 * std::sin(p.now / 128));
    }
    KeepOutOfSurface(sub, 84);
    TurnRoll(sub, p.roll, 1, 0);
}

// Bands 2 and 3: weaving cruise with a faster sine on band 3.
void CruiseWeaving(Submarine& sub, std::int64_t slot, Prelude& p, bool band3) {
    const std::int64_t level = gSession.level;
    if (sub.y < 4) sub.y = 4;
    p.roll = RandomInt(100);
    sub.x = sub.x + static_cast<float>(sub.direction) * sub.speed;
    double a;
    if (band3) {
        a = p.roll > 49 ? p.now / 96 : p.now / 64;
    } else {
        a = p.roll > 49 ? p.now / 256 : p.now / 128;
    }
    a = a + static_cast<double>(slot);
    sub.y = static_cast<float>(sub.y + sub.speed * std::sin(a));
    if (!band3 && sub.type == Fast && level >= 18 && level <= 24) {
        sub.x = sub.x + static_cast<float>(sub.direction) * sub.speed;
    }
    if (rules::Within(sub.y, 54, 74)) {
        sub.y = 94;
    } else if (sub.y > 540) {
        sub.y = 510;
    }
    TurnRoll(sub, p.roll, 2, 1);
}

// Moves x one step of the given size towards the ship.
void TowardsShip(Submarine& sub, float step) {
    if (gSession.shipX > sub.x) {
        sub.x = sub.x + step;
    } else if (gSession.shipX < sub.x) {
        sub.x = sub.x - step;
    }
}

void RammerBand(Submarine& sub, Prelude& p, std::int64_t nowMs) {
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
    if (sub.attacking) {
        TowardsShip(sub, sub.speed);
        sub.y = sub.y - sub.speed;
    }
}

void CommonStep(Submarine& sub, std::int64_t nowMs) {
    if (sub.y < 4) sub.y = 4;
    sub.speed = std::clamp(rules::RoundedF(sub.speed), 0.0f, 5.0f);
    KeepOutOfSurface(sub, 94);
    const float right = 800 - sub.width;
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
    if (sub.x < 0 || sub.x > right) sub.direction = -sub.direction;
}

}  // namespace

namespace rules {

std::int64_t SubmarineCountFor(int difficulty, std::int64_t level) {
    switch (difficulty) {
        case Easy: return std::min<std::int64_t>(level / 5, 12) + 5;
        case Medium: return std::min<std::int64_t>(level / 4, 11) + 6;
        default: return std::min<std::int64_t>(level / 3, 9) + 8;
    }
}

float HullWidthFor(std::int64_t level) {
    if (level <= 10) return 75;
    const std::int64_t w = Rounded(75 - 1.4 * static_cast<double>(level - 10));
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

    for (Submarine& sub : gTables.submarines) sub.active = 0;
    for (Mine& m : gTables.mines) m.active = 0;
    for (DepthCharge& c : gTables.charges) c.active = 0;
    for (Particle& p : gTables.particles) p.active = 0;

    GameSession& s = gSession;
    const TypeMix mix = MixFor(s.level);
    const std::int64_t count =
        std::min<std::int64_t>(rules::SubmarineCountFor(s.difficulty, s.level), MaxSubmarines);
    gTables.submarineCount = count;
    const std::int64_t now = NowMs();

    for (std::int64_t m = 0; m < count; ++m) {
        // The level number stops growing here; the count above used it unclamped.
        if (s.level > 35) s.level = 35;
        const float width = rules::HullWidthFor(s.level);
        Submarine& sub = gTables.submarines[static_cast<std::size_t>(m)];

        sub.x = static_cast<float>(RandomInt(static_cast<std::int64_t>(800 - width)));
        const std::int64_t depth =
            s.difficulty == Easy ? 450 - 40 * m : 450 - 40 * (m + 1 - s.level / 3);
        sub.y = static_cast<float>(depth);
        sub.active = 1;
        if (rules::Within(sub.y, 54, 74)) {
            sub.y = 94;
        } else if (sub.y > 540) {
            sub.y = 510;
        }

        const std::int64_t r = RandomInt(99);
        if (r < mix.standard) {
            sub.type = Standard;
            sub.speed = 2 * s.spawnSpeedBase;
            sub.hitPoints = 1;
        } else if (r < mix.standard + mix.fast) {
            sub.type = Fast;
            sub.speed = 3 * s.spawnSpeedBase;
            sub.hitPoints = 1;
        } else if (r < mix.standard + mix.fast + mix.armoured) {
            sub.type = Armoured;
            sub.speed = 1 * s.spawnSpeedBase;
            sub.hitPoints = 2;
        } else if (r < mix.standard + mix.fast + mix.armoured + mix.heavy) {
            sub.type = Heavy;
            sub.speed = 0.5f * s.spawnSpeedBase;
            sub.hitPoints = 3;
        } else {
            sub.type = Rammer;
            sub.speed = 1.0f;
            sub.hitPoints = 1;
            const std::int64_t delay = rules::IsEasy() ? 3000 : 2000;
            sub.attackAt = now + delay + RandomInt(2000);
            sub.attacking = 0;
        }

        sub.direction = 2 * RandomInt(1) - 1;
        sub.width = width;

        // Draws that place nothing but keep the generator's sequence.
        if (sub.type == Rammer) {
            RandomInt(450);
        } else {
            std::int64_t unused;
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
    p.homing = std::min<std::int64_t>(static_cast<std::int64_t>(rules::RoundedF(3 * p.k)), 5);
    p.target = s.shipX + static_cast<float>(j - 5) * p.k;

    for (std::int64_t i = 0; i < gTables.submarineCount; ++i) {
        Submarine& sub = gTables.submarines[static_cast<std::size_t>(i)];
        if (!sub.active || !OnScreen(sub)) continue;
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
