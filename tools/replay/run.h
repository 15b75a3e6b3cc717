// A run of the whole program on the headless backend, driven by a script,
// printing one JSON line per frame of play (and of other screens when the
// script asks) and a last line saying how the run ended.
#pragma once

#include "platform/headless/headless.h"
#include "platform/recording/format.h"
#include "tools/replay/script.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace replay {

// Plays the script through RunProgram. Returns the tool's exit status: the
// program's own when it ends, 0 when the frame limit ends the run, 3 when
// nothing ends it (cut off after a million frames), 128 + the signal when
// SIGINT, SIGTERM or SIGHUP stopped it, 1 when the output cannot be written.
// With recordPath, the run is recorded into that file, a new one unless
// replace (2, with a message, when it exists; 1 when it cannot be
// created); a run that the program does not end is recorded as cut, for
// the reason of its end line.
int RunScript(const Script& script, const std::string& recordPath = {}, bool replace = false);

// Plays a recording (one ReadRecording accepted, with the game's digest
// fields) through RunProgram, with the same output as a script's run; the
// script gives only the output options (frames, from, every, screens). The
// frame's "nowMs" is the recorded clock (see PlaybackClock). Returns what
// RunScript returns, or recorded::DivergedStatus when the game differs
// from the recording (the frame and what differs on standard error, after
// name), or recorded::EndsEarlyStatus when the recording has no end (it was
// cut by a crash).
int RunRecording(const recording::Recording& game, const std::string& name, const Script& output);

// What a watcher of a run sees after each presented frame.
struct Presented {
    std::int64_t present = 0;    // frames presented in the run so far, screens included
    std::int64_t playFrame = 0;  // frames of play so far (this one included when it is one)
    bool play = false;           // this frame painted the play field
    const std::vector<headless::DrawCall>& calls;  // the frame's drawing
};

// Called inside PresentFrame after every presented frame, once the inputs
// timed by that frame are queued. It may queue input of its own (through the
// headless backend, at the current time or later) and may throw to end the
// run: the exception leaves WatchScript as thrown, with the present hook
// removed.
using Watcher = std::function<void(const Presented&)>;

// As RunScript, printing nothing: the watcher sees every presented frame.
// The same exit statuses, save the one for output that cannot be written.
int WatchScript(const Script& script, const Watcher& watch);

}  // namespace replay
