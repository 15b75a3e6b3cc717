// The playback layer: a table of services that answers every result the
// program asks for from a recording (clock readings, window events, key
// queries, dialog answers, text metrics, file reads, the home folder,
// start-up results), in the recorded order, and wraps the active backend
// for what is shown and played: drawing, presenting, fonts, the window and
// its title, the menus, the sound. Nothing is written to any file and
// nothing is handed to the system's opener.
//
// At every present it checks that the frame asked for exactly the recorded
// results and that the game state has the recorded digest; at the first
// frame where either differs it stops, naming what differs.
//
// Replay answers as fast as the program asks (the replay tool, on the
// headless backend). Watch also keeps the recorded pace on the wrapped
// backend's clock, and lets the viewer end it: Escape, the close button,
// Quit (or a quit signal). Keys and menu commands reach nothing else.
// Export answers as fast as Replay and hands every finished frame to its
// owner (onFrame) in place of presenting it, with the moment it is shown
// at on the watched timeline.
#pragma once

#include "platform/recording/format.h"

#include <cstdint>
#include <functional>
#include <string>

namespace recording {

enum class PlaybackMode { Replay, Watch, Export };

// Why a playback ended before the program did.
struct PlaybackStop {
    enum Kind {
        Diverged,    // the program differs from the recording
        EndsEarly,   // the recording has no end: the recorded process died
        Cut,         // the recording was cut short by its owner
        Viewer,      // Escape, the close button, Quit (watching)
    };
    Kind kind = Diverged;
    // One line (no trailing newline) for Diverged and EndsEarly: "frame 12:
    // the game state differs from the recording in frameStart".
    std::string message;
    std::int64_t presents = 0;  // frames presented so far
    std::string reason;         // Cut: the recording's reason
};

struct PlaybackSetup {
    PlaybackMode mode = PlaybackMode::Replay;
    DigestFunction digest = nullptr;  // null: digests are not checked
    // Told when the playback stops before the program ends; returns the
    // status the process then ends with, as the program's own way out ends
    // it (through the wrapped backend: sound stopped, window shut down,
    // ExitProcess). It may throw instead (the replay tool does).
    std::function<int(const PlaybackStop&)> onStop;
    // Export: told of every frame the program presents, drawn on the
    // wrapped backend and not presented there, with the milliseconds from
    // the first frame to the moment it is shown at.
    std::function<void(std::int64_t shownMs)> onFrame;
    // Export: told once as the playback ends the process, however it ends
    // (the program's own end, a stop, the recorded process ending inside a
    // call), with the status it ends with and the milliseconds from the
    // first frame to the end; returns the status to end with.
    std::function<int(int status, std::int64_t endMs)> onEnd;
};

// Makes the playback layer, wrapped around the active table, the active
// table. The recording must be one ReadRecording accepted, with the same
// digest fields as setup.digest fills, and must outlive the playback.
void StartPlayback(const Recording& recording, PlaybackSetup setup);
// Gives the active table back to the one wrapped.
void StopPlayback();

// The recorded clock to show with the frame just presented: the backend's
// clock right after that present (the next reading the program received,
// unless the recording says otherwise); once the program has ended or the
// playback has stopped, the end line's clock.
std::int64_t PlaybackClock();

}  // namespace recording
