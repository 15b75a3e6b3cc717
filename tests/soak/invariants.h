// What must hold after every presented frame of a run of the whole program,
// and of the leaderboard file after every save. Each check answers the first
// invariant broken, named with the values involved, or "" when all hold.
#pragma once

#include "tools/replay/run.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace soak {

// The entity tables: flags 0 or 1, active submarines within submarineCount,
// submarineCount within its table, every active entity's fields finite and
// in range.
std::string CheckTables();
// The gameplay fields once a game has been set up: level, lives (and the
// game over that goes with them), stock, ship, speeds, wreck.
std::string CheckSession();
// The table in memory: five rows in order of score, every name 1 to 16
// printable ASCII characters.
std::string CheckLeaderboardTable();
// The leaderboard file, loaded as the game loads it, against the table in
// memory (left as it was).
std::string CheckLeaderboardFile();

// Every check after every frame (the session and the table in memory once
// the first game is set up), and the file's after every save. A save
// follows a dialog (the name box, the question of "Clear High Scores") and
// puts a new file in place, so the file is checked at the first frame after
// either is seen: between a save and that frame nothing writes the table or
// the file.
class Invariants {
public:
    std::string AfterFrame(const replay::Presented& frame);

private:
    bool started_ = false;  // a frame of play has been seen
    std::size_t dialogs_ = 0;
    // The file as last seen: inode, size, change time; all -1 when missing.
    struct Stamp {
        ino_t inode = 0;
        off_t size = -1;
        std::int64_t changedNs = -1;
        bool operator==(const Stamp&) const = default;
    } stamp_;
};

}  // namespace soak
