// The five-row leaderboard and its file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct LeaderboardEntry {
    std::string name;
    std::int64_t score = 0;
};

using Leaderboard = std::array<LeaderboardEntry, 5>;

extern Leaderboard gLeaderboard;
extern std::string leaderboardPath;

// HomeFolder() + "Library/Preferences/.leaderboard.txt"; once at start-up.
void InitLeaderboardPath();
void LoadLeaderboard();
// As LoadLeaderboard with a file holding these bytes (tests, fuzzing).
void LoadLeaderboardFromBytes(const std::string& bytes);
void SaveLeaderboard();
bool QualifiesForLeaderboard(std::int64_t finalScore);
void InsertLeaderboardEntry(const LeaderboardEntry& entry);
// Score line to integer: blanks, sign, "$" hex, "%" binary or decimal.
std::int64_t ConvertScoreLine(const std::string& line);
