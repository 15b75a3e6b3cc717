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

// HomeFolder() + "Library/Preferences/.leaderboard.txt". Called once by
// RunProgram at start-up.
void InitLeaderboardPath();
// Reads the file into gLeaderboard (five "PLAYER" rows with score 0 when it
// is missing, empty or a folder; an unreadable file, and the rows a short
// file lacks, leave the table as it was).
// Called by the shell before every new game.
void LoadLeaderboard();
// As LoadLeaderboard with a file holding these bytes (tests, fuzzing).
void LoadLeaderboardFromBytes(const std::string& bytes);
// Writes gLeaderboard's ten lines safely (see OpenForWriting), creating the
// missing folders first. After a name entry and when scores are cleared.
void SaveLeaderboard();
// Whether a final score takes a row: at game over, on every pass until the
// name is asked for.
bool QualifiesForLeaderboard(std::int64_t finalScore);
// Into the first row whose score is lower, the rows below moving down one.
void InsertLeaderboardEntry(const LeaderboardEntry& entry);
// Score line to integer: blanks, sign, "$" hex, "%" binary or decimal.
// Called for every score line the loader reads.
std::int64_t ConvertScoreLine(const std::string& line);
