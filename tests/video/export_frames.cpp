// For the export's tests: the pictures that chosen frames of a video of a
// recording must show, painted by the Qt backend offscreen as the recorded
// game is played back, without any encoder.
//
//   zv-export-frames RECORDING WIDTHxHEIGHT FOLDER FRAME...
//
// Video frame k is at k / 60 s on the watched timeline and shows the last
// game frame at or before it; each is written as FOLDER/frame-K.ppm.
// Status 0 when every frame was written, 1 when one was not (the video is
// shorter), 2 for a bad command line or recording; the playback's own
// status when it stops.
#include "app/recording_setup.h"
#include "game/digest.h"
#include "platform/qt/qt_backend.h"
#include "platform/recording/playback.h"
#include "shell/shell.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* Program = "zv-export-frames";
constexpr std::int64_t FramesPerSecond = 60;

struct Shots {
    std::string folder;
    std::vector<std::int64_t> wanted;  // ascending
    std::size_t next = 0;
    QImage held;  // the last game frame shown
    bool any = false;
    bool failed = false;
};

Shots& Job() {
    static Shots shots;
    return shots;
}

// Every wanted video frame before the moment (frame k * 1000 < ms * 60)
// shows the held game frame.
void WriteBefore(std::int64_t ms) {
    Shots& s = Job();
    while (s.any && s.next < s.wanted.size() && s.wanted[s.next] * 1000 < ms * FramesPerSecond) {
        const std::string path = s.folder + "/frame-" + std::to_string(s.wanted[s.next]) + ".ppm";
        if (!s.held.save(QString::fromStdString(path), "PPM")) s.failed = true;
        ++s.next;
    }
}

void OnFrame(std::int64_t shownMs) {
    WriteBefore(shownMs);
    qtbackend::PaintShownFrame(Job().held);
    Job().any = true;
}

int OnEnd(int status, std::int64_t endMs) {
    WriteBefore(std::max<std::int64_t>(endMs, 1));
    if (status != 0) return status;
    return Job().failed || Job().next < Job().wanted.size() ? 1 : 0;
}

bool ReadSize(const char* text, int& width, int& height) {
    char x = 0;
    return std::sscanf(text, "%d%c%d", &width, &x, &height) == 3 && x == 'x' && width > 0 && height > 0;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0;
    int height = 0;
    if (argc < 5 || !ReadSize(argv[2], width, height)) {
        std::fprintf(stderr, "usage: %s RECORDING WIDTHxHEIGHT FOLDER FRAME...\n", Program);
        return 2;
    }
    Shots& s = Job();
    s.folder = argv[3];
    for (int i = 4; i < argc; ++i) s.wanted.push_back(std::atoll(argv[i]));
    std::sort(s.wanted.begin(), s.wanted.end());

    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    static recording::Recording game;
    if (!in || !recorded::ReadGame(bytes.str(), argv[1], Program, game)) return 2;

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qtbackend::SetShownSize(width, height);
    qtbackend::UseSoundWithoutDevice();
    recording::PlaybackSetup setup;
    setup.mode = recording::PlaybackMode::Export;
    setup.digest = &HashGameState;
    setup.onStop = [](const recording::PlaybackStop& stop) { return recorded::StatusOfStop(stop, Program, "recording"); };
    setup.onFrame = OnFrame;
    setup.onEnd = OnEnd;
    recording::StartPlayback(game, std::move(setup));
    RunProgram();
}
