// Game over with name entry, the leaderboard screen and clearing scores.
#pragma once

#include <string>

// One pass of the game-over screen (main loop, after PollKeyboard).
void GameOverStep();
// RestartFromTitle clears gameOverBegun and nameEntered.
void ClearGameOverMarks();
void EnterLeaderboardName();
std::string CleanLeaderboardName(const std::string& text);
// One pass of the leaderboard screen (main loop).
void LeaderboardStep();
void ClearHighScores();
