// Game over with name entry, the leaderboard screen and clearing scores.
#pragma once

#include "game/session.h"

#include <cstdint>
#include <string>

// One pass of the game-over screen, called by the main loop after it has
// polled the keyboard: the name box once per game over when the score
// qualifies, then the screen. Restart (the sea cleared) when Return is
// held, Quit when Escape is, Stay otherwise.
Outcome GameOverStep(std::int64_t score);
// Called by the shell when a game restarts from the title: the next game
// over begins afresh.
void ClearGameOverMarks();
// The name box, then the entry inserted and the leaderboard saved.
void EnterLeaderboardName(std::int64_t score);
// The name as stored: at most 16 characters, printable ASCII in capitals,
// "ANONYMOUS" for an empty answer and "Anonymous" when nothing is left.
std::string CleanLeaderboardName(const std::string& text);
// One pass of the leaderboard screen, called by the main loop: GoOn when
// Return is held, Stay otherwise.
Outcome LeaderboardStep();
// "Clear High Scores": asks, then clears the table, saves it and says so.
void ClearHighScores();
