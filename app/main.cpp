// The game: the command line first, without touching any display, then the
// program on the Qt backend, recorded, watching a recording or exporting
// one as a video when asked.
#include "app/command_line.h"
#include "app/export_video.h"
#include "app/recorded.h"
#include "platform/qt/qt_backend.h"
#include "shell/shell.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The whole text, or false (a closed or full standard output, say).
bool Write(std::FILE* stream, const std::string& text) {
    if (text.empty()) return true;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fflush(stream) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLineAnswer answer = AnswerCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (answer.status) {
        Write(stderr, answer.error);
        if (!Write(stdout, answer.output)) {
            std::fputs("zorvander: cannot write to standard output\n", stderr);
            return 1;
        }
        return *answer.status;
    }
    if (answer.exportVideo) ExportVideo(*answer.exportVideo);
    if (!answer.recordPath.empty()) RecordInto(answer.recordPath, answer.replace);
    if (!answer.watchPath.empty()) WatchFrom(answer.watchPath, argv);
    if (answer.fullScreen) qtbackend::SetFullScreen(true);
    RunProgram();
}
