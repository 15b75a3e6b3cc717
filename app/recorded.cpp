#include "app/recorded.h"

#include "app/recording_setup.h"
#include "platform/qt/qt_backend.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <optional>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* Program = "zorvander";
// Carries the viewer's state and the window's placement to the watching
// started over in a process run anew: "<doublings> <paused> <placement>".
constexpr const char* AgainVariable = "ZORVANDER_WATCH_AGAIN";

std::string watched;
// Lives as long as the process: the playback answers from it.
recording::Recording watchedGame;
// The command line as given, to run anew.
char** commandLine = nullptr;

// The viewer's keys: Space pauses and resumes, Right doubles the speed,
// Left halves it, Home starts over.
std::optional<watching::ViewerCommand> NextViewerCommand() {
    const std::optional<qtbackend::WatchKey> key = qtbackend::TakeWatchKey();
    if (!key) return std::nullopt;
    switch (*key) {
        case qtbackend::WatchKey::Space: return watching::ViewerCommand::PauseOrResume;
        case qtbackend::WatchKey::Right: return watching::ViewerCommand::Faster;
        case qtbackend::WatchKey::Left: return watching::ViewerCommand::Slower;
        case qtbackend::WatchKey::Home: return watching::ViewerCommand::StartOver;
    }
    return std::nullopt;
}

// What the watching started over takes up from this one; false for text
// that is not what StartOver writes (the variable then counts for nothing).
bool ReadAgain(const std::string& text, watching::ViewerState& state, std::string& placement) {
    std::istringstream in(text);
    int paused = 0;
    if (!(in >> state.doublings >> paused >> placement) || (paused != 0 && paused != 1)) return false;
    state.paused = paused == 1;
    return state.doublings >= watching::SlowestDoublings && state.doublings <= watching::FastestDoublings;
}

// Nothing this process has open is handed to the one run anew, the window
// system's connection least of all: the old window closes as the new
// process starts.
void CloseOnExec() {
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) return;
    while (const dirent* entry = readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        if (fd > STDERR_FILENO && fd != dirfd(folder)) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    closedir(folder);
}

// Home: the game binary runs itself anew with the same command line, the
// speed, the pause and the window's place, size and full screen, so the
// recording is watched again from the very start by a program as fresh as
// the first one.
void StartOver(const watching::ViewerState& state) {
    const std::string again = std::to_string(state.doublings) + " " + (state.paused ? "1" : "0") + " " +
                              qtbackend::WindowPlacement();
    setenv(AgainVariable, again.c_str(), 1);
    std::fflush(nullptr);
    CloseOnExec();
    execv("/proc/self/exe", commandLine);
    const int error = errno;
    unsetenv(AgainVariable);
    std::fprintf(stderr, "%s: cannot start the watching over: %s\n", Program, std::strerror(error));
}

}  // namespace

void RecordInto(const std::string& path, bool replace) {
    const recording::Started started = recorded::StartRecordingInto(path, Program, replace);
    if (started == recording::Started::Exists) std::exit(recorded::RecordingExistsStatus);
    if (started != recording::Started::Yes) std::exit(1);
}

void WatchFrom(const std::string& path, char** arguments) {
    if (!recorded::ReadGameFile(path, Program, watchedGame)) std::exit(2);
    watched = path;
    commandLine = arguments;
    recording::PlaybackSetup playback;
    playback.onStop = [](const recording::PlaybackStop& stop) { return recorded::StatusOfStop(stop, Program, watched); };
    playback.title = recorded::WatchingTitle(path);
    watching::WatchSetup watch;
    watch.viewer = &NextViewerCommand;
    watch.startOver = &StartOver;
    std::string placement;
    if (const char* again = std::getenv(AgainVariable)) {
        if (ReadAgain(again, watch.start, placement)) qtbackend::PlaceWindowAs(placement);
        unsetenv(AgainVariable);
    }
    qtbackend::NoteWatchKeys(true);
    recorded::StartWatching(watchedGame, std::move(playback), std::move(watch));
}
