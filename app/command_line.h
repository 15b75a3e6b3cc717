// The game's command line, answered before anything else runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

// What the command line asks for: run the game (no status), or print
// output to standard output or error to standard error and exit with
// status.
struct CommandLineAnswer {
    std::optional<int> status;
    std::string output;
    std::string error;
};

// arguments without the program name. "--version" and "--help" (or
// "-h") print and end with 0; any other argument is refused with one line
// and status 2; none runs the game.
CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& arguments);
