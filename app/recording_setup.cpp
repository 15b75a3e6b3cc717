/*
 * Joins the game to the recording, playback and watching layers by supplying its version, its
 * state digest and its texts. A recording is read by ReadGameFile, which opens the file, then
 * ReadGameFrom, which collects the bytes within a limit, then ReadGame, which has them parsed.
 * Failures are printed here as one line on standard error and returned to the caller, who decides
 * whether to exit. The digest function and field names are the same for recording and playing, so
 * both sides describe the state alike.
 */
#include "app/recording_setup.h"

#include "game/digest.h"
#include "game/session.h"
#include "records/records.h"
#include "shell/settings.h"
#include "zv_version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace recorded {

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid.
const std::vector<std::string>& DigestFields() {
    static const std::vector<std::string> fields(StateFieldNames.begin(), StateFieldNames.end());
    return fields;
}

recording::Started StartRecordingInto(const std::string& path, const char* program, bool replace) {
    recording::RecordingSetup setup;
    setup.program = program;
    setup.game = ZV_VERSION;
    // "Easy" of "Easy Difficulty".
    const std::string name = DifficultyNames[static_cast<std::size_t>(gSession.difficulty)];
    // The space in "Easy Difficulty" is at index 4, so four characters are kept. A name without a
    // space gives npos and is kept whole. The difficulty is the one gSession holds at the time of
    // this call.
    setup.difficulty = name.substr(0, name.find(' '));
    setup.digestFields = DigestFields();
    setup.digest = &HashGameState;
    setup.replace = replace;
    std::string error;
    const recording::Started started = recording::StartRecording(path, setup, error);
    if (started == recording::Started::Exists) {
        std::fprintf(stderr, "%s: %s already exists; add --force to replace it\n", program, path.c_str());
    } else if (started == recording::Started::Failed) {
        std::fprintf(stderr, "%s: cannot write the recording %s: %s\n", program, path.c_str(), error.c_str());
    }
    return started;
}

// The path serves only the error line; the bytes are already in memory.
bool ReadGame(std::string_view bytes, const std::string& path, const char* program, recording::Recording& game) {
    std::string error;
    // Only running out of memory is turned into a refusal; another exception would pass on to the
    // caller.
    try {
        if (recording::ReadRecording(bytes, {ZV_VERSION, DigestFields()}, game, error)) return true;
    } catch (const std::bad_alloc&) {
        // A file made to hold more than memory can (a line of a billion readings).
        game = recording::Recording{};
        error = "too large to hold in memory";
    }
    std::fprintf(stderr, "%s: %s: %s\n", program, path.c_str(), error.c_str());
    return false;
}

namespace {

// A recording is read whole. None comes near this (a day of play is about
// 64 MB), and a file without end (a device, a pipe fed forever) stops here.
constexpr std::size_t MaxRecordingBytes = std::size_t{64} << 20;

// The whole of what fd gives; false with the reason.
bool ReadAtMost(int fd, std::string& bytes, std::string& why) {
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal that interrupts the read before any data arrives is no failure, so the read is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        // Checked before appending, so bytes never grows past the limit. Exactly 67108864 bytes
        // are still accepted; one more is refused, and the message shows the limit as 64 MiB.
        if (bytes.size() + static_cast<std::size_t>(n) > MaxRecordingBytes) {
            why = "larger than any recording (" + std::to_string(MaxRecordingBytes >> 20) + " MiB)";
            return false;
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace

bool ReadGameFile(const std::string& path, const char* program, recording::Recording& game) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", program, path.c_str(), std::strerror(errno));
        return false;
    }
    // The result is held so that the descriptor is closed whether the reading worked or not.
    const bool read = ReadGameFrom(fd, path, program, game);
    ::close(fd);
    return read;
}

// Reads from the descriptor's current position to its end and leaves closing it to the caller.
bool ReadGameFrom(int fd, const std::string& path, const char* program, recording::Recording& game) {
    std::string bytes;
    std::string why;
    if (!ReadAtMost(fd, bytes, why)) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", program, path.c_str(), why.c_str());
        return false;
    }
    return ReadGame(bytes, path, program, game);
}

// The playback answers from game, so the caller must keep it alive for as long as the playback
// runs.
void StartPlaying(const recording::Recording& game, std::function<int(const recording::PlaybackStop&)> onStop) {
    recording::PlaybackSetup setup;
    setup.digest = &HashGameState;
    setup.onStop = std::move(onStop);
    recording::StartPlayback(game, std::move(setup));
}

// Replaces any digest and describe the caller has set; the other fields, such as onStop, viewer
// and onFrame, pass through as given. As in StartPlaying, game must outlive the run.
void StartWatching(const recording::Recording& game, recording::PlaybackSetup playback, watching::WatchSetup watch) {
    playback.digest = &HashGameState;
    watch.describe = &DescribeDialog;
    watching::StartWatching(game, std::move(playback), std::move(watch));
}

std::string DescribeDialog(const recording::DialogAnswered& dialog) {
    switch (dialog.service) {
        case recording::Service::AskForText: return "Name: " + CleanLeaderboardName(dialog.answer);
        case recording::Service::ShowAlert: return std::string("About ") + TitleText + ": " + dialog.answer;
        // A notice is described by its own text, with neither title nor answer.
        case recording::Service::ShowNotice: return dialog.text;
        default: return dialog.title + ": " + dialog.answer;
    }
}

std::string WatchingTitle(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // "games/one.rec" gives "one.rec"; a path without a slash is used whole.
    return std::string(GameTitle) + " - watching " + (slash == std::string::npos ? path : path.substr(slash + 1));
}

int StatusOfStop(const recording::PlaybackStop& stop, const char* program, const std::string& path) {
    switch (stop.kind) {
        case recording::PlaybackStop::Viewer:
        // These two endings count as success and print nothing; the other two leave the switch to
        // print the stop's message and return a status of their own.
        case recording::PlaybackStop::Cut: return 0;
        case recording::PlaybackStop::Diverged:
        case recording::PlaybackStop::EndsEarly: break;
    }
    std::fprintf(stderr, "%s: %s: %s\n", program, path.c_str(), stop.message.c_str());
    return stop.kind == recording::PlaybackStop::Diverged ? DivergedStatus : EndsEarlyStatus;
}

}  // namespace recorded
