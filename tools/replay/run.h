// A run of the whole program on the headless backend, driven by a script,
// printing one JSON line per frame of play (and of other screens when the
// script asks) and a last line saying how the run ended.
#pragma once

#include "tools/replay/script.h"

namespace replay {

// Plays the script through RunProgram. Returns the tool's exit status: the
// program's own when it ends, 0 when the frame limit ends the run, 3 when
// nothing ends it (cut off after a million frames), 128 + the signal when
// SIGINT, SIGTERM or SIGHUP stopped it, 1 when the output cannot be written.
int RunScript(const Script& script);

}  // namespace replay
