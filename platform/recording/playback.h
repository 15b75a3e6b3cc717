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
// Alone it replays: it answers as fast as the program asks and presents
// every frame on the backend (the replay tool, on the headless backend).
// A presenter (platform/watching/: watching, exporting) takes the frames
// in place of the backend's present, and is told of the dialogs the
// recorded player answered.
#pragma once

#include "platform/recording/format.h"
#include "platform/services.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace recording {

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
        Viewer,      // the viewer ended it (PresenterHost::viewerStop)
    };
    Kind kind = Diverged;
    // One line (no trailing newline) for Diverged and EndsEarly: "frame 12:
    // the game state differs from the recording in frameStart".
    std::string message;
    std::int64_t presents = 0;  // frames presented so far
    std::string reason;         // Cut: the recording's reason
};

// What the playback layer gives its presenter.
struct PresenterHost {
    const PlatformServices* backend = nullptr;  // the wrapped table
    // Set while the presenter drives the backend itself (looks at the
    // window, draws over a frame): a call that comes back through the
    // active table meanwhile comes from the backend.
    bool* driving = nullptr;
    // The viewer ended the playback (PlaybackStop::Viewer): ends the process.
    void (*viewerStop)() = nullptr;
};

// What shows a played game in place of the wrapped backend's presents.
// The playback layer calls it as the program runs; it draws on the
// backend between the program's calls only, so the program, its results
// and its digest never see what it draws.
class Presenter {
public:
    virtual ~Presenter() = default;
    // StartPlayback, before the program runs; both outlive the playback.
    virtual void Start(const Recording& recording, const PresenterHost& host) = 0;
    // The program asked a dialog, answered from the line of that number.
    virtual void Answered(std::size_t line, const DialogAnswered& dialog) = 0;
    // The program makes a call that reaches the backend. font: the one it
    // has chosen, to be chosen again after anything the presenter draws.
    virtual void BeforeBackend(int font) = 0;
    // The program presents its frame (0-based); the backend has not
    // presented it.
    virtual void Present(std::size_t frame, int font) = 0;
    // The process ends with the status, however it ends (the program's own
    // end, a stop, the recorded process ending inside a call): the status
    // to end it with.
    virtual int Ending(int status) = 0;
};

struct PlaybackSetup {
    DigestFunction digest = nullptr;  // null: digests are not checked
    // Told when the playback stops before the program ends; returns the
    // status the process then ends with, as the program's own way out ends
    // it (through the wrapped backend: sound stopped, window shut down,
    // ExitProcess). It may throw instead (the replay tool does).
    std::function<int(const PlaybackStop&)> onStop;
    // The window's title in place of the program's ("": the program's).
    std::string title;
    // Null: every frame is presented on the wrapped backend.
    Presenter* presenter = nullptr;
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
