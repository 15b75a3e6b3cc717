// The program-wide game state, a new game and one frame of play.
#include "game/session.h"

#include "game/game.h"
#include "game/rules.h"
#include "records/leaderboard.h"
#include "shell/shell.h"

GameSession gSession;
EntityTables gTables;
std::array<Colour, 6> gColourTable{};

std::int64_t SubmarinePoints(std::int64_t type) {
    switch (type) {
        case Standard: return 50;
        case Fast: return 100;
        case Armoured: return 150;
        case Rammer: return 250;
        case Heavy: return 200;
        default: return 0;
    }
}

Colour SubmarineColour(std::int64_t type) {
    switch (type) {
        case Fast: return PackColour(255, 165, 0);
        case Armoured: return PackColour(128, 0, 128);
        case Rammer: return PackColour(0, 0, 0);
        case Heavy: return PackColour(255, 0, 0);
        default: return PackColour(0, 0, 128);
    }
}

void InitGameState() {
    gSession = GameSession{};
    gTables = EntityTables{};
    gColourTable = {PackColour(255, 0, 0), PackColour(255, 165, 0), PackColour(255, 255, 0),
                    PackColour(0, 255, 0), PackColour(0, 255, 255), 0};
}

void NewGame() {
    GameSession& s = gSession;
    s.shipX = 360;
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

    s.spawnSpeedBase = 0.5f;

    SetWindowTitleForDifficulty();
    LoadLeaderboard();

    s.depthCharges = rules::StockSize(1);

    for (DepthCharge& c : gTables.charges) c.active = 0;
    for (Mine& m : gTables.mines) m.active = 0;
    for (Submarine& sub : gTables.submarines) sub.active = 0;

    StartLevel();
}

namespace {

// Step 8: while the grace period runs the collision tests are skipped.
bool GracePeriodRunning() {
    if (!gSession.levelGrace) return false;
    if (NowMs() - gSession.levelGraceStart < rules::GracePeriodMs) return true;
    gSession.levelGrace = false;
    return false;
}

}  // namespace

void PlayFrame() {
    if (!gSession.paused) ShipInput();                                         // 1
    if (LevelComplete()) CompleteLevel();                                      // 2
    MineReleaseDecision();                                                     // 3
    gSession.depthChargeSinkSpeed = rules::DepthChargeSinkSpeedFor(gSession.difficulty);  // 4
    MoveSubmarines();                                                          // 5
    SinkDepthCharges();                                                        // 6
    RiseMines();                                                               // 7
    if (!GracePeriodRunning()) {                                               // 8
        ChargesAgainstSubmarines();                                            // 9
        MinesAgainstRammers();                                                 // 10
        RammersAndHeaviesAgainstShip();                                        // 11
        MinesAgainstShip();                                                    // 12
        MinesAgainstCharges();                                                 // 13
    }
    SinkWreck();                                                               // 14
    AgeFloatingTexts();                                                        // 15
    AgeParticles();                                                            // 16
    DrawWorld();                                                               // 17
}
