#include "app/command_line.h"

#include "platform/pads/pad_keys.h"
#include "zv_version.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr char Usage[] =
    "Usage: zorvander [--help | --version | [--fullscreen] [--record FILE [--force] | --watch FILE]]\n"
    "\n"
    "A retro arcade game: your ship sails the sea surface and drops depth\n"
    "charges on the submarines below. Started without an option it opens the\n"
    "game window.\n"
    "\n"
    "Options:\n"
    "  -h, --help       print this help and exit\n"
    "      --version    print the version and exit\n"
    "      --record FILE  play, and record the whole game into FILE (a new file)\n"
    "      --force        with --record: replace FILE if it exists\n"
    "      --watch FILE   watch a recorded game at its pace: Space pauses,\n"
    "                     Right and Left double and halve the speed, Home\n"
    "                     starts over; Escape or the close button end it\n"
    "      --fullscreen   start in full screen (F11 switches between full\n"
    "                     screen and the window; F10 opens the menus)\n"
    "\n"
    "Keys: Left and Right move the ship, Space drops a depth charge, P pauses,\n"
    "Q restarts, S switches the sound, Return starts, Escape or Ctrl+Q quits.\n";

// The controller's buttons, one line each, from the table of controls.
std::string ControllerHelp() {
    std::size_t width = 0;
    for (const PadControlRow& row : PadControls) width = std::max(width, std::string(row.buttons).size());
    std::string help = "\nController (plugged in at any time; unplugging it pauses the game):\n";
    for (const PadControlRow& row : PadControls) {
        const std::string buttons = row.buttons;
        help += "  " + buttons + std::string(width + 2 - buttons.size(), ' ') + row.action + "\n";
    }
    return help;
}

// Printing and ending with the status, without running the game.
CommandLineAnswer Done(int status, std::string output, std::string error) {
    CommandLineAnswer answer;
    answer.status = status;
    answer.output = std::move(output);
    answer.error = std::move(error);
    return answer;
}

}  // namespace

CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& arguments) {
    bool help = false;
    bool version = false;
    bool fullScreen = false;
    bool force = false;
    std::string record;
    std::string watch;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--fullscreen") {
            fullScreen = true;
        } else if (argument == "--force") {
            force = true;
        } else if (argument == "--record" || argument == "--watch") {
            std::string& path = argument == "--record" ? record : watch;
            if (i + 1 >= arguments.size() || arguments[i + 1].empty() || !path.empty()) {
                return Done(2, "", "zorvander: " + argument + " needs one file (try 'zorvander --help')\n");
            }
            path = arguments[++i];
        } else {
            const bool option = argument.size() > 1 && argument[0] == '-';
            return Done(2, "",
                        std::string("zorvander: ") + (option ? "unknown option '" : "unexpected argument '") +
                            argument + "' (try 'zorvander --help')\n");
        }
    }
    if (help) return Done(0, Usage + ControllerHelp(), "");
    if (version) return Done(0, "ZORVANDER " ZV_VERSION "\n", "");
    if (!record.empty() && !watch.empty()) {
        return Done(2, "", "zorvander: --record and --watch cannot be used together (try 'zorvander --help')\n");
    }
    if (force && record.empty()) {
        return Done(2, "", "zorvander: --force goes with --record FILE (try 'zorvander --help')\n");
    }
    CommandLineAnswer run;
    run.recordPath = record;
    run.replace = force;
    run.watchPath = watch;
    run.fullScreen = fullScreen;
    return run;
}
