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
// headless backend). Watch shows every frame at its moment on the watched
// timeline (timeline.h) on the wrapped backend's clock, at the viewer's
// speed, with a small caption in the corner (the speed, the time watched
// and the whole time) drawn over the frame: the viewer pauses, changes the
// speed, starts over (ViewerCommand) and ends it (Escape, the close
// button, Quit or a quit signal); the game's keys and menu commands reach
// nothing. Export answers as fast as Replay and hands every finished frame
// to its owner (onFrame) in place of presenting it, with its moment on the
// same timeline. Watch and Export show a dialog the recorded player
// answered as a caption with the answer, over the frame the dialog came
// after, for DialogCaptionMs of the timeline. Captions are drawn on the
// wrapped backend only: the program, its results and its digest never see
// them, and Replay draws none.
#pragma once

#include "platform/recording/format.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace recording {

enum class PlaybackMode { Replay, Watch, Export };

// What the viewer of a watched game can ask, besides ending it.
enum class ViewerCommand { PauseOrResume, Faster, Slower, StartOver };

// The viewer's speed (2 to the power doublings: a quarter to eight times)
// and pause.
struct ViewerState {
    int doublings = 0;
    bool paused = false;
};
inline constexpr int SlowestDoublings = -2;
inline constexpr int FastestDoublings = 3;

// A dialog the recorded game asked, with the recorded answer.
struct DialogAnswered {
    Service service = Service::AskYesNo;  // AskYesNo, ShowNotice, AskForText or ShowAlert
    std::string title;                    // its title; the alert's message
    std::string text;                     // its text or prompt; the alert's details
    std::string answer;                   // "Yes" or "No", the text typed, the button's label; "" for a notice
};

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
    // wrapped backend and not presented there, with its moment on the
    // watched timeline (milliseconds from the first frame). A dialog
    // answered before a frame is told too, as a frame of its own: the
    // frame before with the dialog's caption drawn over it, at the
    // caption's moment; the frame after it then comes DialogCaptionMs
    // later or a little more (WatchedFrame). Moments never go back; the
    // last frame's is the timeline's length.
    std::function<void(std::int64_t shownMs)> onFrame;
    // Watch and Export: the caption's line for a dialog the recorded player
    // answered; null: "<title>: <answer>" ("<title>: <text>" for a notice).
    std::function<std::string(const DialogAnswered&)> describe;

    // Watch: the window's title in place of the program's ("": the program's).
    std::string title;
    // Watch: the viewer's next command, asked each time the watching looks
    // at the window (at every frame, and every 20 ms while it waits) until
    // it gives none; null: the viewer gives none.
    std::function<std::optional<ViewerCommand>()> viewer;
    // Watch: the speed and pause the watching starts with.
    ViewerState start;
    // Watch: StartOver. Ends this process and watches the recording again
    // from its start with the viewer's state (the game binary runs itself
    // anew); returns only when it cannot, and the watching goes on. Null:
    // StartOver does nothing.
    std::function<void(const ViewerState&)> startOver;
    // Export: told once as the playback ends the process, however it ends
    // (the program's own end, a stop, the recorded process ending inside a
    // call), with the status it ends with and the moment the recorded
    // game ended on the watched timeline; returns the status to end with.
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
