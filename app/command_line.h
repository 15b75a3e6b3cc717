// The game's command line, answered before anything else runs.
#pragma once

#include "app/export_video.h"

#include <optional>
#include <string>
#include <vector>

// What the command line asks for: run the game (no status), or print
// output to standard output or error to standard error and exit with
// status. A game run may be recorded into a file, or be the watching of
// a recording.
struct CommandLineAnswer {
    std::optional<int> status;
    std::string output;
    std::string error;
    std::string recordPath;  // --record FILE
    bool replace = false;    // --force: --record replaces an existing FILE
    std::string watchPath;   // --watch FILE
    bool fullScreen = false; // --fullscreen
    std::optional<VideoExport> exportVideo;  // --export-video RECORDING VIDEO [--size WxH]
};

// arguments without the program name. "--version" and "--help" (or
// "-h") print and end with 0; "--record FILE" (with "--force" to replace
// an existing FILE) or "--watch FILE" (not both) run the game recorded or
// watch a recording, "--fullscreen" in full screen; "--export-video
// RECORDING VIDEO" (alone, or with "--size WxH") exports a recording; any
// other argument, an option without its file, or "--force" without
// "--record", is refused with one line and status 2; none runs the game.
CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& arguments);
