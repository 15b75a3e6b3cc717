// Placeholder until gameplay lands.
#include "game/session.h"
GameSession gSession;
EntityTables gTables;
std::array<Colour, 6> gColourTable{};
void InitGameState() {}
void NewGame() {}
void PlayFrame() {}
