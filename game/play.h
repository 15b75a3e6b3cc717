// The game's two entry points, for the shell: a new game, and one frame of
// play.
#pragma once

#include "game/session.h"

// A new game at gSession.difficulty: score, lives, level 1 with its fleet
// (drawn from the shared generator after the level-start effect). The shell
// calls it after the title screen, once it has set the window title and
// loaded the leaderboard.
void NewGame();

// One frame of play, called by the main loop's play step before it
// presents: the ship's input (unless paused), the level summary when the
// level is done, the fleet, the attacks and hits, then DrawWorld. Quit when
// the window was closed on the level summary; Stay otherwise.
Outcome PlayFrame();
