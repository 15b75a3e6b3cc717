/*
 * Turns the command line into an Options and a verdict: run, show help or refuse. One pass over
 * the arguments fills the fields, then the checks after the loop refuse combinations that cannot
 * run together, so options may come in any order and a repeated one keeps its last value. On Help
 * or Bad the fields set so far stay in options.
 */
#include "tools/replay/options.h"

#include "platform/common/codec.h"

#include <cstdio>

namespace replay {

void PrintUsage(std::FILE* stream) {
    std::fputs(
        "usage: zv-replay [--frames N] [--from N] [--every N] [--home DIR] [--screens] [--record FILE [--force]] SCRIPT\n"
        "       zv-replay [--frames N] [--from N] [--every N] [--screens] --recording FILE\n"
        "       zv-replay --menus\n"
        "  SCRIPT    input script, '-' for standard input (format: tools/replay/README.md)\n"
        "  --frames N  end the run after N frames of play\n"
        "  --from N    print frames of play from the Nth on (default 1)\n"
        "  --every N   and then every Nth of them (default 1)\n"
        "  --home DIR  home folder of the run (where the leaderboard file lives;\n"
        "              default: a fresh folder under $TMPDIR or /tmp)\n"
        "  --screens   also print a line for every frame of another screen\n"
        "  --record FILE     record the run into FILE, as zorvander --record does\n"
        "  --force           with --record: replace FILE if it exists\n"
        "  --recording FILE  replay a recorded game instead of a script; every frame\n"
        "                    is checked against the recording\n"
        "  --menus     print the menu commands, one JSON line each, and exit\n",
        stream);
}

Parsed ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--frames" || arg == "--from" || arg == "--every") && i + 1 < argc) {
            // Read as the script's numbers are: a '+' and leading zeros pass.
            std::int64_t n = 0;
            // The ++i takes the value along, so the loop does not read it again as a script. A
            // frame limit may be 0, but from and every start at 1: SeeFrame takes a remainder by
            // the script's every, which cannot be 0.
            if (!common::ParseDecimal(argv[++i], n, common::DecimalForm::Lenient) || n < (arg == "--frames" ? 0 : 1)) {
                return Parsed::Bad;
            }
            (arg == "--frames" ? options.frames : arg == "--from" ? options.from : options.every) = n;
        } else if (arg == "--home" && i + 1 < argc && argv[i + 1][0] != '\0') {
            // An empty DIR does not get here but ends as Bad, because an empty home already means
            // a fresh folder.
            options.home = argv[++i];
        } else if ((arg == "--record" || arg == "--recording") && i + 1 < argc && argv[i + 1][0] != '\0') {
            (arg == "--record" ? options.recordPath : options.recordingPath) = argv[++i];
        } else if (arg == "--force") {
            options.force = true;
        } else if (arg == "--screens") {
            options.screens = true;
        } else if (arg == "--menus") {
            options.menus = true;
        } else if (arg == "-h" || arg == "--help") {
            return Parsed::Help;
        } else if (options.scriptPath.empty() && (arg == "-" || arg.rfind("--", 0) != 0)) {
            // A second script, an unknown long option or one lacking its value falls past this to
            // Bad. Only a leading "--" marks an option here, so -x is taken as a file name.
            options.scriptPath = arg;
        } else {
            return Parsed::Bad;
        }
    }
    if (options.force && options.recordPath.empty()) return Parsed::Bad;
    if (options.menus) {
        return options.scriptPath.empty() && options.recordingPath.empty() ? Parsed::Run : Parsed::Bad;
    }
    // A recording answers every file read itself and is no script to record.
    if (!options.recordingPath.empty()) {
        // --frames, --from, --every and --screens stay allowed with a recording. --force needs no
        // test, as it passed the check above only together with --record.
        return options.scriptPath.empty() && options.home.empty() && options.recordPath.empty() ? Parsed::Run
                                                                                                : Parsed::Bad;
    }
    return options.scriptPath.empty() ? Parsed::Bad : Parsed::Run;
}

}  // namespace replay
