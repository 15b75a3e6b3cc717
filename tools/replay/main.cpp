// zv-replay: plays a script of timed inputs (or a recorded game) through
// the whole program on the headless backend and prints the game state after
// every frame of play as one JSON line. See README.md for the script format.
#include "app/recording_setup.h"
#include "shell/commands.h"
#include "tools/replay/home.h"
#include "tools/replay/options.h"
#include "tools/replay/run.h"
#include "tools/replay/script.h"
#include "tools/replay/state_json.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

// All of standard input; nothing when it cannot be read (closed, say).
std::optional<std::string> ReadInput() {
    std::string all;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return all;
        all.append(chunk, static_cast<std::size_t>(n));
    }
}

// The whole script file, or standard input for "-"; nothing for a file
// that cannot be read (a folder opens, but reads as empty).
std::optional<std::string> ReadScript(const std::string& path) {
    if (path == "-") return ReadInput();
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// 0 once standard output holds all that was printed; 1, with a line saying
// so, when it could not take it.
int Written() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "zv-replay: cannot write the output: %s\n", std::strerror(errno));
    return 1;
}

// One JSON line per menu command, in the order of the menu bar.
void PrintMenus() {
    for (const MenuCommand& c : MenuCommands) {
        const std::string title = c.menu >= 0 ? MenuTitles[static_cast<std::size_t>(c.menu)] : "";
        std::printf("{\"identifier\":%d,\"menu\":%d,\"title\":%s,\"text\":%s,\"script\":%s,\"separatorBefore\":%s}\n",
                    c.identifier, c.menu, replay::JsonString(title).c_str(), replay::JsonString(c.text).c_str(),
                    replay::JsonString(c.scriptName).c_str(), c.separatorBefore ? "true" : "false");
    }
}

}  // namespace

int main(int argc, char** argv) {
    replay::Options options;
    switch (replay::ParseOptions(argc, argv, options)) {
        case replay::Parsed::Help: replay::PrintUsage(stdout); return Written();
        case replay::Parsed::Bad: replay::PrintUsage(stderr); return 2;
        case replay::Parsed::Run: break;
    }
    if (options.menus) {
        PrintMenus();
        return Written();
    }

    if (!options.recordingPath.empty()) {
        const std::string& path = options.recordingPath;
        recording::Recording game;
        const bool read = path == "-" ? recorded::ReadGameFrom(STDIN_FILENO, path, "zv-replay", game)
                                      : recorded::ReadGameFile(path, "zv-replay", game);
        if (!read) return 2;
        replay::Script output;
        output.frames = options.frames;
        if (options.from) output.from = *options.from;
        if (options.every) output.every = *options.every;
        output.screens = options.screens;
        return replay::RunRecording(game, path, output);
    }

    const std::optional<std::string> text = ReadScript(options.scriptPath);
    if (!text) {
        std::fprintf(stderr, "zv-replay: cannot read %s\n", options.scriptPath.c_str());
        return 2;
    }
    replay::Script script;
    std::string error;
    if (!replay::ParseScript(*text, script, error)) {
        std::fprintf(stderr, "zv-replay: %s: %s\n", options.scriptPath.c_str(), error.c_str());
        return 2;
    }
    // The command line wins over the script's own options.
    if (options.frames) script.frames = options.frames;
    if (options.from) script.from = *options.from;
    if (options.every) script.every = *options.every;
    script.screens = script.screens || options.screens;

    replay::RunHome home;
    if (!home.Enter(options.home)) return 1;
    return replay::RunScript(script, options.recordPath, options.force);
}
