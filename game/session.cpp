// The program-wide game state.
#include "game/session.h"

GameSession gSession;
EntityTables gTables;

// Restores the member initialisers, such as 20 depth charges.
void InitGameState() {
    gSession = GameSession{};
    gTables = EntityTables{};
}

// Leaves submarineCount, particles and floating texts as they are.
void ClearSea() {
    for (Submarine& sub : gTables.submarines) sub.active = 0;
    for (Mine& m : gTables.mines) m.active = 0;
    for (DepthCharge& c : gTables.charges) c.active = 0;
}
