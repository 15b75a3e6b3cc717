/*
 * Turns the argument list into a CommandLineAnswer and leaves printing, exiting and starting the
 * game to the caller. Parse fills an Asked in one pass from left to right, Conflict then checks
 * the combination, and AnswerCommandLine copies the result into the answer. A refusal travels
 * between these steps as a plain string, where empty means accepted, and Refuse wraps it into the
 * final error line. An answer with a status means print and end; one without a status means run
 * the game.
 */
#include "app/command_line.h"

#include "platform/pads/pad_keys.h"
#include "zv_version.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

namespace {

// The %FORMATS% mark has no newline after it because each row that VideoFormatsHelp puts there
// ends with its own.
constexpr char Usage[] =
    "Usage: zorvander [--help | --version | [--fullscreen] [--record FILE [--force] | --watch FILE]]\n"
    "       zorvander --export-video RECORDING VIDEO [--size WxH]\n"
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
    "      --export-video RECORDING VIDEO\n"
    "                     write a recorded game, with its sound, as a video\n"
    "                     at 60 frames a second; by VIDEO's extension:\n"
    "%FORMATS%"
    "      --size WxH     the video's size (default 800x600); the game is\n"
    "                     scaled as in full screen, with black bars\n"
    "\n"
    "Keys: Left and Right move the ship, Space drops a depth charge, P pauses,\n"
    "Q restarts, S switches the sound, Return starts, Escape or Ctrl+Q quits.\n";

// The controller's buttons, one line each, from the table of controls.
std::string ControllerHelp() {
    std::size_t width = 0;
    // The longest button text sets the column, so width + 2 - buttons.size() below is at least 2
    // and the unsigned subtraction cannot wrap.
    for (const PadControlRow& row : PadControls) width = std::max(width, std::string(row.buttons).size());
    std::string help = "\nController (plugged in at any time; unplugging it pauses the game):\n";
    for (const PadControlRow& row : PadControls) {
        const std::string buttons = row.buttons;
        help += "  " + buttons + std::string(width + 2 - buttons.size(), ' ') + row.action + "\n";
    }
    return help;
}

// The usage with the video formats in their place.
std::string UsageText() {
    std::string usage = Usage;
    const std::string mark = "%FORMATS%";
    // The mark must stay in Usage: if find returned npos, replace would throw std::out_of_range.
    usage.replace(usage.find(mark), mark.size(), VideoFormatsHelp());
    return usage;
}

// --export-video RECORDING VIDEO and --size WxH, as they come.
struct ExportOptions {
    std::optional<VideoExport> video;
    // Tells a given --size from the default below, even when both are 800x600. It refuses a second
    // --size and lets Conflict notice one without --export-video.
    bool sized = false;
    int width = 800;
    int height = 600;
};

// SizeRefused builds its message from these limits, so changing one here changes the check and the
// text together.
constexpr int SmallestVideoWidth = 160;
constexpr int SmallestVideoHeight = 120;
constexpr int LargestVideoWidth = 7680;
constexpr int LargestVideoHeight = 4320;

// "WxH", both even and within the limits.
bool ReadSize(const std::string& text, int& width, int& height) {
    const char* end = text.data() + text.size();
    int w = 0;
    int h = 0;
    const auto [afterWidth, widthError] = std::from_chars(text.data(), end, w);
    // The end is tested before the character is read, since "800" alone stops there. For "800x600"
    // the first number stops at the x, and the second must use up all the rest, so "800x600p" is
    // refused. A number too large for int comes back as an error.
    if (widthError != std::errc() || afterWidth == end || *afterWidth != 'x') return false;
    const auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, end, h);
    if (heightError != std::errc() || afterHeight != end) return false;
    const bool fits = w >= SmallestVideoWidth && w <= LargestVideoWidth && h >= SmallestVideoHeight && h <= LargestVideoHeight;
    // The outputs are written only after every check, so a refused size leaves the caller's values
    // as they were. 1920x1080 passes; 801x600 fails for its odd width.
    if (!fits || w % 2 != 0 || h % 2 != 0) return false;
    width = w;
    height = h;
    return true;
}

std::string SizeRefused() {
    return "--size needs one WIDTHxHEIGHT, even numbers from " + std::to_string(SmallestVideoWidth) + "x" +
           std::to_string(SmallestVideoHeight) + " to " + std::to_string(LargestVideoWidth) + "x" +
           std::to_string(LargestVideoHeight);
}

// Takes the export option at i with its values (i moves onto the last);
// the error line when it is refused.
std::string TakeExportOption(const std::vector<std::string>& arguments, std::size_t& i, ExportOptions& options) {
    // A value past the end reads as an empty string, so a missing value and an empty one are
    // refused by the same tests.
    const auto value = [&](std::size_t n) { return i + n < arguments.size() ? arguments[i + n] : std::string(); };
    if (arguments[i] == "--size") {
        if (options.sized || !ReadSize(value(1), options.width, options.height)) {
            return SizeRefused();
        }
        options.sized = true;
        i += 1;
        return {};
    }
    // A second --export-video is refused too. The two values are taken whatever they look like: in
    // "--export-video a --size 640x480" the video is named "--size", and 640x480 is then refused
    // as an unexpected argument.
    if (options.video || value(1).empty() || value(2).empty()) return "--export-video needs a recording and a video";
    // The size stays at VideoExport's defaults here; AnswerCommandLine fills it in after parsing,
    // so --size may come before or after this option.
    options.video = VideoExport{value(1), value(2)};
    i += 2;
    return {};
}

// Printing and ending with the status, without running the game.
CommandLineAnswer Done(int status, std::string output, std::string error) {
    // Setting the status is what keeps main from running the game; the run fields keep their
    // defaults.
    CommandLineAnswer answer;
    answer.status = status;
    answer.output = std::move(output);
    answer.error = std::move(error);
    return answer;
}

// A refused command line: one line on standard error and status 2.
CommandLineAnswer Refuse(const std::string& why) { return Done(2, "", "zorvander: " + why + " (try 'zorvander --help')\n"); }

// The options as given.
struct Asked {
    // An empty record or watch means the option was not given, which is why Parse refuses an empty
    // file name. Repeating one of the plain flags changes nothing.
    bool help = false;
    bool version = false;
    bool fullScreen = false;
    bool force = false;
    std::string record;
    std::string watch;
    ExportOptions exporting;
};

// Reads the arguments into asked; the reason when one is refused.
std::string Parse(const std::vector<std::string>& arguments, Asked& asked) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            asked.help = true;
        } else if (argument == "--version") {
            asked.version = true;
        } else if (argument == "--fullscreen") {
            asked.fullScreen = true;
        } else if (argument == "--force") {
            asked.force = true;
        } else if (argument == "--record" || argument == "--watch") {
            // The reference picks the field to fill, so both options share the same checks. A path
            // that is already set means the option was repeated, and that is refused.
            std::string& path = argument == "--record" ? asked.record : asked.watch;
            if (i + 1 >= arguments.size() || arguments[i + 1].empty() || !path.empty()) {
                return argument + " needs one file";
            }
            // Moves i onto the file name, so the loop's own increment goes on to the argument
            // after it.
            path = arguments[++i];
        } else if (argument == "--export-video" || argument == "--size") {
            if (std::string refused = TakeExportOption(arguments, i, asked.exporting); !refused.empty()) return refused;
        } else {
            // A lone "-" and an empty argument count as unexpected arguments, not as options; the
            // size test also comes before the first character is looked at.
            const bool option = argument.size() > 1 && argument[0] == '-';
            return (option ? "unknown option '" : "unexpected argument '") + argument + "'";
        }
    }
    return {};
}

// The options that do not go together; the reason, or "".
std::string Conflict(const Asked& asked) {
    if (!asked.record.empty() && !asked.watch.empty()) return "--record and --watch cannot be used together";
    if (asked.force && asked.record.empty()) return "--force goes with --record FILE";
    if (asked.exporting.sized && !asked.exporting.video) return "--size goes with --export-video";
    // --force needs no mention here: without --record the check above has refused it, and with
    // --record this one does. --fullscreen still goes with --record or --watch.
    if (asked.exporting.video && (!asked.record.empty() || !asked.watch.empty() || asked.fullScreen)) {
        return "--export-video cannot be used with --record, --watch or --fullscreen";
    }
    return {};
}

}  // namespace

CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& arguments) {
    Asked asked;
    // The order decides what wins. An unknown option is refused even beside --help, but --help and
    // --version answer before Conflict, so "--help --force" prints the help. With both given,
    // --help wins over --version.
    if (const std::string refused = Parse(arguments, asked); !refused.empty()) return Refuse(refused);
    if (asked.help) return Done(0, UsageText() + ControllerHelp(), "");
    if (asked.version) return Done(0, "ZORVANDER " ZV_VERSION "\n", "");
    if (const std::string refused = Conflict(asked); !refused.empty()) return Refuse(refused);
    CommandLineAnswer run;
    if (asked.exporting.video) {
        // Copies the two names first, then replaces the default size with the one gathered in
        // ExportOptions, which is still 800x600 when no --size came.
        run.exportVideo = asked.exporting.video;
        run.exportVideo->width = asked.exporting.width;
        run.exportVideo->height = asked.exporting.height;
    }
    run.recordPath = asked.record;
    run.replace = asked.force;
    run.watchPath = asked.watch;
    run.fullScreen = asked.fullScreen;
    return run;
}
