// Pieces shared by the shell's own source files.
#pragma once

// The title's colour and its pass counter, kept from one title screen to the
// next.
extern int titleColourIndex;
extern int titleFrameCounter;

// Menu bar with the "Game" and "Difficulty" menus; nothing without a bar.
void BuildGameMenus();
// Check mark on the given difficulty's item, off on the other two.
void SetDifficultyChecks(int difficulty);
// 0, 1 or 2 for the difficulty items, -1 for any other identifier.
int DifficultyOfItem(int item);
// Check marks and difficulty (the caller restarts through the title).
void ChooseDifficulty(int difficulty);
// Inverts soundOn and renames the sound item to match.
void ToggleSound();
// About, second step: the box, the catalogue page on request, the window
// back in front.
void RunAboutCommand();
// Acts on a menu command as the main loop (raiseForLeaderboard) or the
// title screen does; the two differ only in bringing the window to the front
// for "Show Leaderboard".
void ActOnMenuCommand(int item, bool raiseForLeaderboard);
// The pause effect, built and played.
void PlayPauseEffect();

// The pause screen: draw, present, poll, P released resumes.
void PauseStep();
