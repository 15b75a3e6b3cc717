// The replay tool's command line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace replay {

struct Options {
    std::string scriptPath;  // "-" for standard input
    std::optional<std::int64_t> frames;
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> every;
    std::string home;  // empty: a fresh folder of the run's own
    bool screens = false;
    bool menus = false;  // print the menu commands instead of running
    std::string recordPath;     // --record FILE: record the scripted run
    bool force = false;         // --force: --record replaces an existing FILE
    std::string recordingPath;  // --recording FILE: replay a recording, no script
};

enum class Parsed { Run, Help, Bad };

Parsed ParseOptions(int argc, char** argv, Options& options);
// The usage, on standard output when asked for, on standard error after a
// bad command line.
void PrintUsage(std::FILE* stream);

}  // namespace replay
