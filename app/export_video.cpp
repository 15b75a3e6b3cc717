// The export: the playback layer runs the recorded game as fast as it goes
// on the Qt backend offscreen and hands over each frame with its moment on
// the watched timeline; here each moment brings the video up to it. Video
// frame k is at k / 60 s and shows the last game frame at or before it, and
// the video lasts as long as the game, to the nearest frame. The sound
// engine, which has no device here, is mixed up to each moment, so the
// sound a frame started begins at the moment of the frame before, when the
// recorded game started it, as it did in the window.
#include "app/export_video.h"

#include "app/recording_setup.h"
#include "platform/audio/engine.h"
#include "platform/qt/qt_backend.h"
#include "platform/video/video_file.h"
#include "platform/watching/watching.h"

#include <QImage>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace {

constexpr const char* Program = "zorvander";
constexpr int FramesPerSecond = 60;
// The sound's format when the engine never started (the video is silent).
constexpr int SilentRate = 44100;
constexpr int SilentChannels = 2;
// Frames of sound mixed and encoded at a time, at most.
constexpr std::int64_t MixFrames = 4096;
// The encoders' threads: one a core the process may run on, up to 4 (eight
// made a 60 s game at 800 x 600 a sixth faster at most, each holding frames
// of its own).
constexpr int MaxEncoderThreads = 4;
constexpr int BarWidth = 30;
constexpr int QuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct Export {
    VideoExport request;
    const video::ContainerRow* container = nullptr;
    // Lives as long as the process: the playback answers from it.
    recording::Recording game;
    video::VideoFile file;
    bool started = false;  // the encoders are open
    int sampleRate = SilentRate;
    int channels = SilentChannels;
    QImage shown;               // the last frame the game showed
    bool shownAny = false;
    bool shownEncoded = false;  // it has gone to the encoder once
    std::int64_t videoFrames = 0;
    std::int64_t soundFrames = 0;
    std::vector<float> mix;
    std::int64_t presents = 0;
    int progressShown = -1;          // the percentage last shown
    std::int64_t secondsShown = -1;  // and the video's time, on a terminal
    bool barOpen = false;            // a progress bar waits for its newline
    bool diverged = false;
};

Export& Job() {
    static Export job;
    return job;
}

// ---------------------------------------------------------------- ending

void CloseBar() {
    if (!Job().barOpen) return;
    std::fputc('\n', stderr);
    Job().barOpen = false;
}

// Ends the process with one line and the status; the video is not written.
[[noreturn]] void GiveUp(const std::string& line, int status) {
    Job().file.Abandon();
    CloseBar();
    std::fprintf(stderr, "%s: %s\n", Program, line.c_str());
    std::fflush(nullptr);
    _exit(status);
}

[[noreturn]] void CannotWrite(const std::string& why) {
    GiveUp("cannot write the video " + Job().request.video + ": " + why, 2);
}

// The quit signals are held, in this thread and in every thread started
// later, so that the export notices them between frames rather than the
// backend, which answers none of the program's calls here. One ignored by
// whoever started the game stays ignored.
void HoldQuitSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int number : QuitSignals) {
        struct sigaction old {};
        if (sigaction(number, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaddset(&held, number);
    }
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

// Standard error carries only the progress and the last line: a reader
// that goes away (a pipe into `head -1`) must not end the export midway
// and leave its temporary file behind. Writes to it then fail quietly.
void OutliveTheErrorReader() { std::signal(SIGPIPE, SIG_IGN); }

void EndIfInterrupted() {
    sigset_t pending;
    if (sigpending(&pending) != 0) return;
    for (const int number : QuitSignals) {
        if (sigismember(&pending, number) == 1) {
            GiveUp("the export was interrupted (" + std::string(strsignal(number)) + "); " + Job().request.video +
                       " was not written",
                   128 + number);
        }
    }
}

// ---------------------------------------------------------------- progress

// How much of the recording has been exported: a bar with the video's
// time on a terminal, a line per tenth otherwise.
void ShowProgress(bool done) {
    Export& job = Job();
    const auto total = std::max<std::int64_t>(1, static_cast<std::int64_t>(job.game.frames.size()));
    const int percent = done ? 100 : static_cast<int>(std::min<std::int64_t>(99, job.presents * 100 / total));
    const bool terminal = isatty(STDERR_FILENO) == 1;
    const int step = terminal ? percent : percent / 10 * 10;
    const std::int64_t seconds = job.videoFrames / FramesPerSecond;
    if (step == job.progressShown && (!terminal || seconds == job.secondsShown)) return;
    job.progressShown = step;
    job.secondsShown = seconds;
    if (!terminal) {
        if (step > 0) std::fprintf(stderr, "%s: exporting %s: %d %%\n", Program, job.request.video.c_str(), step);
        return;
    }
    const int filled = percent * BarWidth / 100;
    std::fprintf(stderr, "\r%s: exporting %s [%s%s] %3d %%  %lld:%02lld", Program, job.request.video.c_str(),
                 std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(BarWidth - filled), '.').c_str(), percent,
                 static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    job.barOpen = true;
    if (done) CloseBar();
}

// ---------------------------------------------------------------- the video

int EncoderThreads() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 2;
    return std::clamp(CPU_COUNT(&cores), 1, MaxEncoderThreads);
}

// At the first frame, once the program has started the sound engine.
void StartVideo() {
    Export& job = Job();
    if (audio::EngineRunning() && audio::EngineSampleRate() > 0 && audio::EngineChannels() > 0) {
        job.sampleRate = static_cast<int>(audio::EngineSampleRate());
        job.channels = static_cast<int>(audio::EngineChannels());
    }
    video::VideoSettings settings;
    settings.width = job.request.width;
    settings.height = job.request.height;
    settings.framesPerSecond = FramesPerSecond;
    settings.sampleRate = job.sampleRate;
    settings.channels = job.channels;
    settings.threads = EncoderThreads();
    if (!job.file.Start(*job.container, settings)) CannotWrite(job.file.Error());
    job.started = true;
}

// The video frames before the moment, in ms: frame k is at k / 60 s.
std::int64_t FramesBefore(std::int64_t ms) { return ms <= 0 ? 0 : (ms * FramesPerSecond + 999) / 1000; }
// The frames of a video that lasts the ms, to the nearest frame.
std::int64_t FramesLasting(std::int64_t ms) { return (ms * FramesPerSecond + 500) / 1000; }

// The next frames of the mix; silence once the program has stopped the
// engine (at its end), or when it never ran.
void AddSound(std::int64_t frames) {
    Export& job = Job();
    const auto count = static_cast<std::size_t>(frames);
    job.mix.assign(count * static_cast<std::size_t>(job.channels), 0.0f);
    if (audio::EngineRunning() && static_cast<int>(audio::EngineChannels()) == job.channels) {
        audio::ReadMixedFrames(job.mix.data(), count);
    }
    if (!job.file.AddSound(job.mix.data(), count)) CannotWrite(job.file.Error());
    job.soundFrames += frames;
}

// Video frames up to the count show the last game frame shown. A long
// stretch of them (the last frame held to the end of a game that ended in
// a dialog) can still be interrupted, and its time is shown.
void ShowUntil(std::int64_t frames) {
    Export& job = Job();
    while (job.shownAny && job.videoFrames < frames) {
        EndIfInterrupted();
        const bool written = job.shownEncoded ? job.file.RepeatFrame()
                                              : job.file.AddFrame(job.shown.constBits(), job.shown.bytesPerLine());
        if (!written) CannotWrite(job.file.Error());
        job.shownEncoded = true;
        if (++job.videoFrames % FramesPerSecond == 0) ShowProgress(false);
    }
}

void MixUntil(std::int64_t ms) {
    Export& job = Job();
    const std::int64_t soundEnd = ms * job.sampleRate / 1000;
    while (job.soundFrames < soundEnd) {
        EndIfInterrupted();
        AddSound(std::min(MixFrames, soundEnd - job.soundFrames));
    }
}

// ---------------------------------------------------------------- the playback's owner

void OnFrame(std::int64_t shownMs) {
    Export& job = Job();
    EndIfInterrupted();
    if (!job.started) StartVideo();
    ShowUntil(FramesBefore(shownMs));
    MixUntil(shownMs);
    qtbackend::PaintShownFrame(job.shown);
    job.shownAny = true;
    job.shownEncoded = false;
    ++job.presents;
    ShowProgress(false);
}

int OnStop(const recording::PlaybackStop& stop) {
    Export& job = Job();
    job.diverged = stop.kind == recording::PlaybackStop::Diverged;
    CloseBar();
    return recorded::StatusOfStop(stop, Program, job.request.recording);
}

int OnEnd(int status, std::int64_t endMs) {
    Export& job = Job();
    // The game differs from the recording: what was made is not that game.
    if (job.diverged) {
        job.file.Abandon();
        return status;
    }
    EndIfInterrupted();
    if (!job.shownAny) GiveUp(job.request.recording + ": the recorded game shows no frame", 2);
    ShowUntil(std::max<std::int64_t>(FramesLasting(endMs), 1));
    MixUntil(endMs);
    if (!job.file.Finish()) CannotWrite(job.file.Error());
    if (status == 0) ShowProgress(true);
    return status;
}

}  // namespace

std::string VideoFormatsHelp() {
    std::string help;
    for (const video::ContainerRow& row : video::Containers) {
        const std::string extension = row.extension;
        help += std::string(23, ' ') + extension + std::string(7 - std::min<std::size_t>(6, extension.size()), ' ') +
                row.description + "\n";
    }
    return help;
}

void ExportVideo(const VideoExport& request) {
    Export& job = Job();
    job.request = request;
    job.container = video::ContainerFor(request.video);
    if (job.container == nullptr) {
        std::string names;
        for (const video::ContainerRow& row : video::Containers) names += std::string(names.empty() ? "" : ", ") + row.extension;
        std::fprintf(stderr, "%s: %s: the video's name must end in %s\n", Program, request.video.c_str(), names.c_str());
        std::exit(2);
    }
    if (!recorded::ReadGameFile(request.recording, Program, job.game)) std::exit(2);
    if (!job.file.Create(request.video)) {
        std::fprintf(stderr, "%s: cannot write the video %s: %s\n", Program, request.video.c_str(),
                     job.file.Error().c_str());
        std::exit(2);
    }
    HoldQuitSignals();
    OutliveTheErrorReader();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qtbackend::SetShownSize(request.width, request.height);
    qtbackend::UseSoundWithoutDevice();
    recording::PlaybackSetup playback;
    playback.onStop = OnStop;
    watching::WatchSetup watch;
    watch.mode = watching::Mode::Export;
    watch.onFrame = OnFrame;
    watch.onEnd = OnEnd;
    recorded::StartWatching(job.game, std::move(playback), std::move(watch));
}
