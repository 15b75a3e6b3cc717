// Placeholder until the records land.
#include "records/leaderboard.h"
#include "records/records.h"
// Holds five nameless rows with score 0 and an empty path, which none of these functions reads or
// changes: no score qualifies, and a name comes back as given.
Leaderboard gLeaderboard;
std::string leaderboardPath;
void InitLeaderboardPath() {}
void LoadLeaderboard() {}
void SaveLeaderboard() {}
bool QualifiesForLeaderboard(std::int64_t) { return false; }
void InsertLeaderboardEntry(const LeaderboardEntry&) {}
std::int64_t ConvertScoreLine(const std::string&) { return 0; }
void GameOverStep() {}
void ClearGameOverMarks() {}
void EnterLeaderboardName() {}
std::string CleanLeaderboardName(const std::string& t) { return t; }
void LeaderboardStep() {}
void ClearHighScores() {}
