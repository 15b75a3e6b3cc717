// DrawWorld: one frame of play, painted back to front: sky and sea, the
// ship or its wreck, the submarines with their labels, depth charges, mines,
// the status bar, floating texts and explosion particles.
#include "game/game.h"

#include "game/rules.h"
#include "platform/pixels.h"
#include "sound/random.h"

#include <algorithm>
#include <string>

namespace {

// The depth-charge gauge of the status bar, full at GaugeFullScale.
constexpr int GaugeWidth = 180;

// Positions are 32-bit floats; the sums below are formed in float and the
// result is rounded to the nearest pixel, halves to even.
int Px(float v) { return static_cast<int>(RoundHalfEven(v)); }

void DrawShip() {
    const GameSession& s = gSession;
    if (s.sinking) {
        FillRect(Px(s.wreckLeft.x), Px(s.wreckLeft.y), 40, 20, White);
        FillRect(Px(s.wreckRight.x), Px(s.wreckRight.y), 40, 20, White);
        return;
    }
    FillRect(Px(s.shipX), field::ShipTop, field::ShipWidth, field::ShipBottom - field::ShipTop, White);
    FillRect(Px(s.shipX + 25.0f), 44, 30, 10, White);
    FillRect(Px(s.shipX + 35.0f), 34, 10, 10, White);
}

void DrawSubmarine(const Submarine& sub) {
    const float x = sub.x;
    const float y = sub.y;
    const float w = sub.width;
    const SubmarineKind& kind = KindOf(sub.type);
    const Colour body = kind.colour;

    FillRect(Px(x + 10.0f), Px(y), Px(w - 20.0f), 20, body);
    if (sub.direction > 0) {
        FillCircle(Px(x + w - 10.0f), Px(y + 10.0f), 9, body);
        FillRect(Px(x), Px(y + 3.5f), 10, 7, body);
        FillRect(Px(x), Px(y + 10.5f), 10, 7, body);
        FillRect(Px(x + w - 20.0f), Px(y - 10.0f), 10, 10, body);
    } else {
        FillCircle(Px(x + 10.0f), Px(y + 10.0f), 9, body);
        FillRect(Px(x + w - 10.0f), Px(y + 3.5f), 10, 7, body);
        FillRect(Px(x + w - 10.0f), Px(y + 10.5f), 10, 7, body);
        FillRect(Px(x + 20.0f), Px(y - 10.0f), 10, 10, body);
    }

    // The label is centred on the hull. The measured width and height are
    // first rounded to whole pixels; the rest of each expression is float
    // arithmetic on the float position (so an odd measure leaves a half
    // pixel: the halving is exact, not an integer division), and only the
    // finished coordinate is rounded to a pixel, halves to even.
    const std::string label = std::to_string(kind.points);
    UseFont(5);
    const float tw = static_cast<float>(RoundHalfEven(MeasureTextWidth(label)));
    const float th = static_cast<float>(RoundHalfEven(MeasureTextHeight(label)));
    const float left = x + w / 2.0f - tw / 2.0f;
    const float top = y + 10.0f - th / 2.0f;
    DrawString(label, Px(left), Px(top), White);
}

void DrawMine(const Mine& mine) {
    const float cx = mine.x + 5.0f;
    const float cy = mine.y + 5.0f;
    if (cx + 5.0f < 0.0f || cx - 5.0f > field::Width || cy + 5.0f < 0.0f || cy - 5.0f > field::Height) {
        return;
    }
    FillCircle(Px(cx), Px(cy), 5, Cyan);
    DrawLine(Px(cx - 7.0f), Px(cy - 7.0f), 14, 14, Cyan);
    DrawLine(Px(cx + 7.0f), Px(cy - 7.0f), -14, 14, Cyan);
}

void DrawStatusBar() {
    const GameSession& s = gSession;
    FillRect(0, field::StatusBarTop, field::Width, field::StatusBarHeight, Charcoal);
    UseFont(4);
    SetTextTransparent();
    DrawString("Score: " + std::to_string(s.score), 10, 570, White);
    DrawString("Level: " + std::to_string(s.level), 160, 570, White);
    FillRect(610, 570, GaugeWidth, 10, DarkGrey);

    // The share of the level's stock still left, truncated to whole pixels.
    // Integer arithmetic gives the exact quotient: a binary float would put
    // 21 of 30 at 125.99999... and drop a pixel.
    const std::int64_t full = rules::GaugeFullScale(s.level);
    const int gaugeWidth = static_cast<int>(s.depthCharges * GaugeWidth / full);
    // Quarter and half of the full scale, compared exactly (4n < full, 2n < full).
    Colour gauge = Green;
    if (4 * s.depthCharges < full) {
        gauge = Red;
    } else if (2 * s.depthCharges < full) {
        gauge = Orange;
    }

    DrawString("Lives:", 284, 570, White);
    FillRect(610, 570, gaugeWidth, 10, gauge);
    UseFont(5);
    DrawString("Depth Charges: " + std::to_string(s.depthCharges), 610, 582, White);
    for (std::int64_t i = 0; i < s.lives; ++i) {
        FillRect(static_cast<int>(330 + 15 * i), 574, 10, 10, White);
    }
}

void DrawFloatingTexts() {
    for (const FloatingText& t : gTables.texts) {
        if (!t.active) {
            continue;
        }
        UseFont(4);
        const Colour c = PackColourAlpha(ColourRed(t.colour), ColourGreen(t.colour), ColourBlue(t.colour),
                                         Px(t.alpha));
        DrawString(t.text, Px(t.x), Px(t.y), c);
    }
}

void DrawParticles() {
    for (const Particle& p : gTables.particles) {
        if (!p.active) {
            continue;
        }
        const int r = Px(p.radius / 2.0f);
        const int u = Px(p.x + static_cast<float>(r));
        if (u + r < 0 || u - r > field::Width) {
            continue;
        }
        const int v = Px(p.y + static_cast<float>(r));
        if (v + r < 0 || v - r > field::Height) {
            continue;
        }
        const int blue = static_cast<int>(drawRandom(128));
        const int green = static_cast<int>(drawRandom(255));
        const int red = static_cast<int>(drawRandom(255));
        FillCircle(Px(p.x), Px(p.y), Px(p.radius), PackColourAlpha(red, green, blue, Px(p.alpha)));
    }
}

}  // namespace

void DrawWorld() {
    ClearFrame(Black);
    if (!BeginDrawing()) {
        return;
    }
    FillRect(0, 0, field::Width, field::Height, Black);
    FillRect(0, 0, field::Width, field::SkyHeight, SkyBlue);
    FillRect(0, field::SeaTop, field::Width, field::Height, SeaBlue);

    // Blinks in 200 ms steps during the grace period.
    if (!gSession.levelGrace || (NowMs() / 200) % 2 != 0) {
        DrawShip();
    }

    const std::int64_t count = std::min<std::int64_t>(gTables.submarineCount, MaxSubmarines);
    for (std::int64_t i = 0; i < count; ++i) {
        const Submarine& sub = gTables.submarines[static_cast<std::size_t>(i)];
        if (sub.active && rules::OnScreen(sub)) {
            DrawSubmarine(sub);
        }
    }

    for (const DepthCharge& c : gTables.charges) {
        if (c.active) {
            FillRect(Px(c.x), Px(c.y), 10, 8, Yellow);
        }
    }

    for (const Mine& m : gTables.mines) {
        if (m.active) {
            DrawMine(m);
        }
    }

    DrawStatusBar();

    AgeFloatingTexts();
    DrawFloatingTexts();
    DrawParticles();
    EndDrawing();
}
