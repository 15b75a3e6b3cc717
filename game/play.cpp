// A new game, and one frame of play in its order.
#include "game/play.h"

#include "game/game.h"
#include "game/rules.h"

void NewGame() {
    GameSession& s = gSession;
    s.shipX = field::ShipStartX;
    s.score = 0;
    s.level = 1;
    s.lives = 3;
    s.gameOver = false;
    s.chargesDropped = 0;
    s.subsDestroyed = 0;

    const std::int64_t now = NowMs();
    s.levelStartTime = now;
    s.levelGrace = true;
    s.levelGraceStart = now;

    s.spawnSpeedBase = rules::FirstSpawnSpeed;
    s.depthCharges = rules::StockSize(s.level);
    StartLevel();
}

namespace {

// While the grace period of a level runs, nothing collides; it ends at the
// first frame that finds it over.
bool GracePeriodRunning() {
    if (!gSession.levelGrace) return false;
    if (NowMs() - gSession.levelGraceStart < rules::GracePeriodMs) return true;
    gSession.levelGrace = false;
    return false;
}

void Collide() {
    ChargesAgainstSubmarines();
    MinesAgainstRammers();
    RammersAndHeaviesAgainstShip();
    MinesAgainstShip();
    MinesAgainstCharges();
}

}  // namespace

Outcome PlayFrame() {
    if (!gSession.paused) ShipInput();
    if (LevelComplete() && CompleteLevel() == Outcome::Quit) return Outcome::Quit;
    MineReleaseDecision();
    gSession.depthChargeSinkSpeed = rules::DepthChargeSinkSpeedFor(gSession.difficulty);
    MoveSubmarines();
    SinkDepthCharges();
    RiseMines();
    if (!GracePeriodRunning()) Collide();
    SinkWreck();
    AgeFloatingTexts();
    AgeParticles();
    DrawWorld();
    return Outcome::Stay;
}
