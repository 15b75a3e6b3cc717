// zv-frames: the pictures that chosen frames of a video of a recording
// show, painted by the Qt backend offscreen as the recorded game is played
// back for an export, without any encoder: for the README's pictures and
// for the export's tests, which compare lossless videos with them.
//
//   zv-frames RECORDING WIDTHxHEIGHT FRAME:FILE...
//
// Video frame k is at k / 60 s on the watched timeline and shows the last
// game frame at or before it. Each FILE is written in the format its
// extension names (.png, .ppm). Status 0 when every frame was written, 1
// when one was not (the video is shorter, or a file cannot be written), 2
// for a bad command line or recording; the playback's own status when it
// stops.
#include "app/recording_setup.h"
#include "platform/qt/qt_backend.h"
#include "platform/watching/watching.h"
#include "shell/shell.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* Program = "zv-frames";
constexpr std::int64_t FramesPerSecond = 60;

struct Wanted {
    std::int64_t frame = 0;
    std::string file;
};

struct Shots {
    std::vector<Wanted> wanted;  // by frame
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
    while (s.any && s.next < s.wanted.size() && s.wanted[s.next].frame * 1000 < ms * FramesPerSecond) {
        if (!s.held.save(QString::fromStdString(s.wanted[s.next].file))) s.failed = true;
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

// "FRAME:FILE".
bool ReadWanted(const std::string& text, Wanted& wanted) {
    const std::size_t colon = text.find(':');
    if (colon == 0 || colon == std::string::npos || colon + 1 == text.size()) return false;
    if (text.find_first_not_of("0123456789") != colon) return false;
    wanted.frame = std::atoll(text.substr(0, colon).c_str());
    wanted.file = text.substr(colon + 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0;
    int height = 0;
    Shots& s = Job();
    bool good = argc >= 4 && ReadSize(argv[2], width, height);
    for (int i = 3; good && i < argc; ++i) good = ReadWanted(argv[i], s.wanted.emplace_back());
    if (!good) {
        std::fprintf(stderr, "usage: %s RECORDING WIDTHxHEIGHT FRAME:FILE...\n", Program);
        return 2;
    }
    std::stable_sort(s.wanted.begin(), s.wanted.end(), [](const Wanted& a, const Wanted& b) { return a.frame < b.frame; });

    static recording::Recording game;
    if (!recorded::ReadGameFile(argv[1], Program, game)) return 2;

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qtbackend::SetShownSize(width, height);
    qtbackend::UseSoundWithoutDevice();
    recording::PlaybackSetup playback;
    playback.onStop = [](const recording::PlaybackStop& stop) { return recorded::StatusOfStop(stop, Program, "recording"); };
    watching::WatchSetup watch;
    watch.mode = watching::Mode::Export;
    watch.onFrame = OnFrame;
    watch.onEnd = OnEnd;
    recorded::StartWatching(game, std::move(playback), std::move(watch));
    RunProgram();
}
