// Pieces shared by the shell's own source files.
#pragma once

#include "game/session.h"

// The title's colour and its pass counter, kept from one title screen to the
// next.
extern int titleColourIndex;
extern int titleFrameCounter;

// The title screen's own loop; returns once Return is held. Menu commands
// and the close button are acted on while it runs.
void RunTitleScreen();
// Sets the window title from the difficulty, loads the leaderboard, and
// starts a new game: every new game goes through here.
void StartNewGame();

// Menu bar with the "Game" and "Difficulty" menus; nothing without a bar.
void BuildGameMenus();
// Check mark on the given difficulty's item, off on the other two.
void SetDifficultyChecks(int difficulty);
// Inverts the sound switch and renames the sound item to match.
void ToggleSound();
// The sound item's text names the state in force.
void SetSoundItemText();
// "ZORVANDER v1.02 (<difficulty name>)".
void SetWindowTitleForDifficulty();
// Acts on a menu command as the main loop (raiseForLeaderboard) or the
// title screen does; the two differ only in bringing the window to the front
// for "Show Leaderboard". Restart for "New Game" and the difficulties (the
// difficulty already set): the caller then runs a title screen and a new
// game. Stay otherwise.
Outcome ActOnMenuCommand(int item, bool raiseForLeaderboard);
// The pause effect, built and played.
void PlayPauseEffect();

// The pause screen: draw, present, poll, P released resumes.
void PauseStep();
// The About box: 2 for "Ok", 1 for "See My Other Apps".
int ShowAboutBox();
