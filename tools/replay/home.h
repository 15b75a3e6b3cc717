// The home folder of a run: the one asked for, or a fresh empty folder the
// run makes for itself and removes on every way out, so a replay never
// writes to the player's own leaderboard.
#pragma once

#include <string>

namespace replay {

class RunHome {
public:
    RunHome() = default;
    RunHome(const RunHome&) = delete;
    RunHome& operator=(const RunHome&) = delete;
    ~RunHome();

    // Makes HOME the given folder, or a fresh one under $TMPDIR (or /tmp)
    // when it is empty. False, with a message on standard error, when no
    // folder could be made.
    bool Enter(const std::string& asked);

private:
    std::string own_;  // the folder made here, removed at the end
};

}  // namespace replay
