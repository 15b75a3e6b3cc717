// The player's ship, its depth charges and the reload of the stock.
#include "game/game.h"
#include "game/rules.h"

namespace {

void ShowReloading() {
    FloatingText* t = rules::FreeSlot(gTables.texts);
    // With all text slots taken, the notice is dropped.
    if (!t) return;
    t->x = gSession.shipX + field::ShipWidth / 2;
    t->y = field::ShipTop;
    t->text = "Reloading!";
    t->alpha = 255;
    t->colour = Black;
    t->active = 1;
}

// The three slots limit how many charges sink at once; with none free, stock, count and sound are
// left alone.
void DropCharge() {
    DepthCharge* c = rules::FreeSlot(gTables.charges);
    if (!c) return;
    c->x = gSession.shipX + field::ChargeDropOffset;
    c->y = field::ShipBottom;
    c->active = 1;
    rules::Sound(EffectDrop);
    gSession.depthCharges = gSession.depthCharges - 1;
    gSession.chargesDropped = gSession.chargesDropped + 1;
}

}  // namespace

void ShipInput() {
    GameSession& s = gSession;
    const float step = rules::ShipStep();
    if (IsKeyHeld(Key::Left)) {
        s.shipX = s.shipX - step;
        if (s.shipX < 0) s.shipX = 0;
    }
    if (IsKeyHeld(Key::Right)) {
        s.shipX = s.shipX + step;
        if (s.shipX > field::ShipMaxX) s.shipX = field::ShipMaxX;
    }
    if (!IsKeyHeld(Key::Space)) return;
    const std::int64_t now = NowMs();
    // More than 300 ms must have passed: 300 is refused, 301 accepted.
    if (now - s.lastFireTime <= rules::FireIntervalMs) return;
    // Tests the flag, not the clock; PlayFrame's grace check clears it later in the frame.
    if (s.levelGrace) {
        // Nothing is dropped during the grace period.
    } else if (s.depthCharges <= 0) {
        ShowReloading();
        rules::Sound(EffectOutOfCharges);
    } else {
        DropCharge();
    }
    // Set even when nothing was dropped, so holding Space in the grace period or with an empty
    // stock is paced the same way.
    s.lastFireTime = now;
}

void SinkDepthCharges() {
    for (DepthCharge& c : gTables.charges) {
        if (!c.active) continue;
        c.y = c.y + gSession.depthChargeSinkSpeed;
        // From 74 at speed 2, a charge reaches the floor at 540 after 233 steps.
        if (c.y >= field::SeaFloor) {
            rules::Sound(EffectSplash);
            c.active = 0;
        }
    }
}

// A restockStartTime of 0 means no wait is running, so the first call only starts one. The stock
// is not checked here; that is left to the caller.
void RunReloadTimer() {
    GameSession& s = gSession;
    const std::int64_t now = NowMs();
    if (s.restockStartTime == 0) {
        s.restockStartTime = now;
    } else if (now - s.restockStartTime >= rules::ReloadWaitMs) {
        s.depthCharges = rules::StockSize(s.level);
        // Back to 0 so that the next empty stock starts a full wait of its own.
        s.restockStartTime = 0;
        rules::Sound(EffectRestock);
    }
}
