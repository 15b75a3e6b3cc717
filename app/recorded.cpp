#include "app/recorded.h"

#include "app/recording_setup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* Program = "zorvander";

std::string watched;
// Lives as long as the process: the playback answers from it.
recording::Recording watchedGame;

}  // namespace

void RecordInto(const std::string& path) {
    if (!recorded::StartRecordingInto(path, Program)) std::exit(1);
}

void WatchFrom(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || in.bad()) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", Program, path.c_str(), std::strerror(errno));
        std::exit(2);
    }
    if (!recorded::ReadGame(bytes.str(), path, Program, watchedGame)) std::exit(2);
    watched = path;
    recorded::StartPlaying(watchedGame, recording::PlaybackMode::Watch, [](const recording::PlaybackStop& stop) {
        return recorded::StatusOfStop(stop, Program, watched);
    });
}
