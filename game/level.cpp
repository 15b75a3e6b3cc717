// Placeholder until level completion lands.
#include "game/game.h"
bool LevelComplete() { return false; }
void CompleteLevel() {}
std::string FormatAccuracy(float) { return {}; }
std::string FormatTimeTaken(std::int64_t) { return {}; }
