#include "app/recorded.h"

#include "game/digest.h"
#include "game/session.h"
#include "platform/recording/playback.h"
#include "platform/recording/recorder.h"
#include "shell/settings.h"
#include "zv_version.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Exit statuses of a watching that stops before the recorded game ends.
constexpr int DivergedStatus = 4;
constexpr int EndsEarlyStatus = 5;

std::vector<std::string> FieldNames() { return {StateFieldNames.begin(), StateFieldNames.end()}; }

std::string watched;
// Lives as long as the process: the playback answers from it.
recording::Recording watchedGame;

int OnStop(const recording::PlaybackStop& stop) {
    switch (stop.kind) {
        case recording::PlaybackStop::Viewer:
        case recording::PlaybackStop::Cut: return 0;
        case recording::PlaybackStop::Diverged:
        case recording::PlaybackStop::EndsEarly: break;
    }
    std::fprintf(stderr, "zorvander: %s: %s\n", watched.c_str(), stop.message.c_str());
    return stop.kind == recording::PlaybackStop::Diverged ? DivergedStatus : EndsEarlyStatus;
}

}  // namespace

void RecordInto(const std::string& path) {
    recording::RecordingSetup setup;
    setup.program = "zorvander";
    setup.game = ZV_VERSION;
    // "Easy" of "Easy Difficulty".
    const std::string name = DifficultyNames[static_cast<std::size_t>(gSession.difficulty)];
    setup.difficulty = name.substr(0, name.find(' '));
    setup.digestFields = FieldNames();
    setup.digest = &HashGameState;
    std::string error;
    if (!recording::StartRecording(path, setup, error)) {
        std::fprintf(stderr, "zorvander: cannot write the recording %s: %s\n", path.c_str(), error.c_str());
        std::exit(1);
    }
}

void WatchFrom(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || in.bad()) {
        std::fprintf(stderr, "zorvander: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        std::exit(2);
    }
    std::string error;
    if (!recording::ReadRecording(bytes.str(), {ZV_VERSION, FieldNames()}, watchedGame, error)) {
        std::fprintf(stderr, "zorvander: %s: %s\n", path.c_str(), error.c_str());
        std::exit(2);
    }
    watched = path;
    recording::PlaybackSetup setup;
    setup.mode = recording::PlaybackMode::Watch;
    setup.digest = &HashGameState;
    setup.onStop = &OnStop;
    recording::StartPlayback(watchedGame, setup);
}
