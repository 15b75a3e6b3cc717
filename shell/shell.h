// The application shell: start-up, the main loop, menus, the title screen,
// the pause screen and the About box.
#pragma once

#include <string>

// Menu item identifiers of the program (the application menu's About and
// Quit are AppAboutItem and AppQuitItem of platform.h).
constexpr int AboutCommand = 0;
constexpr int NewGameItem = 2;
constexpr int ShowLeaderboardItem = 3;
constexpr int PauseResumeItem = 4;
constexpr int SoundItem = 5;
constexpr int ClearHighScoresItem = 6;
constexpr int EasyItem = 9;
constexpr int MediumItem = 10;
constexpr int HardItem = 11;

// Start-up, then the main loop until the program ends. Never returns.
[[noreturn]] void RunProgram();
// Shuts down sound, screen, window and menus; exit status 0.
[[noreturn]] void EndProgram();
// Title screen, then NewGame; clears the game-over marks.
void RestartFromTitle();
void RunTitleScreen();
// 2 for "Ok", 1 for "See My Other Apps".
int ShowAboutBox();
// The sound item's text names the state in force.
void SetSoundItemText();
// "ZORVANDER v1.02 (<difficulty name>)".
void SetWindowTitleForDifficulty();
