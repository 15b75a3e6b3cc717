// Placeholder until the drawing of play lands.
#include "game/game.h"
void DrawWorld() {}
