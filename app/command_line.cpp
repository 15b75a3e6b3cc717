#include "app/command_line.h"

#include "zv_version.h"

namespace {

constexpr char Usage[] =
    "Usage: zorvander [--help | --version]\n"
    "\n"
    "A retro arcade game: your ship sails the sea surface and drops depth\n"
    "charges on the submarines below. Started without an option it opens the\n"
    "game window.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Keys: Left and Right move the ship, Space drops a depth charge, P pauses,\n"
    "Q restarts, S switches the sound, Return starts, Escape or Ctrl+Q quits.\n";

}  // namespace

CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& arguments) {
    bool help = false;
    bool version = false;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else {
            const bool option = argument.size() > 1 && argument[0] == '-';
            return {2, "",
                    std::string("zorvander: ") + (option ? "unknown option '" : "unexpected argument '") + argument +
                        "' (try 'zorvander --help')\n"};
        }
    }
    if (help) return {0, Usage, ""};
    if (version) return {0, "ZORVANDER " ZV_VERSION "\n", ""};
    return {};
}
