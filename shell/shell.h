// The application shell: start-up, the main loop and its states, the menus,
// the title screen, the pause screen and the About box.
#pragma once

#include "shell/commands.h"

// Start-up, then the main loop until the program ends. Never returns.
// Called by main, and by the tools and tests that run the whole program.
[[noreturn]] void RunProgram();
// Shuts down sound, screen, window and menus; exit status 0. Every way out
// of the program comes here.
[[noreturn]] void EndProgram();
// The title screen, then a new game (the game-over marks cleared): the New
// Game and difficulty commands, Q during play, Return after a game over.
void RestartFromTitle();
