// Watching and exporting a recorded game, for the playback layer
// (playback.cpp) in its modes Watch and Export: the watched timeline's
// moments, the viewer's clock (speed and pause), the captions drawn over
// the frames, the pace and the viewer's commands. Inside the room only.
#pragma once

#include "platform/recording/playback.h"
#include "platform/recording/timeline.h"
#include "platform/services.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace recording {

// The viewer's clock: the moment reached on the watched timeline, moving
// at the viewer's speed on the backend's clock, standing still while
// paused.
class ViewerClock {
public:
    // At the moment `at`, when the backend's clock reads now.
    void Start(const ViewerState& state, std::int64_t now, double at);
    double At(std::int64_t now) const;
    const ViewerState& State() const { return state_; }
    // PauseOrResume, Faster (up to FastestDoublings), Slower (down to
    // SlowestDoublings) from now on; StartOver changes nothing here.
    void Apply(ViewerCommand command, std::int64_t now);
    // Backend milliseconds until the moment target, 0 once it is reached;
    // none while paused short of it.
    std::optional<std::int64_t> Until(double target, std::int64_t now) const;

private:
    ViewerState state_;
    std::int64_t since_ = 0;  // the backend's clock at the last change
    double from_ = 0;         // the moment reached then
};

// "1x", "2x", "8x", "1/2x", "1/4x".
std::string SpeedText(int doublings);
// "0:07", "12:34", "1:02:03" (whole seconds, cut down).
std::string TimeText(std::int64_t ms);
// The watching's caption: "2x  0:42 / 3:15", "Paused  0:42 / 3:15".
std::string WatchCaptionText(const ViewerState& state, std::int64_t atMs, std::int64_t lengthMs);
// A dialog's line of a caption when the setup gives no wording.
std::string PlainDescription(const DialogAnswered& dialog);

// What the watching asks of the playback layer.
struct WatchHost {
    const PlatformServices* backend = nullptr;  // the wrapped table
    // Set while the watching drives the backend itself (looks at the
    // window, draws a caption): a call that comes back through the active
    // table meanwhile comes from the backend.
    bool* driving = nullptr;
    // The viewer ended the watching (Escape, the close button, Quit): ends
    // the process.
    void (*viewerStop)() = nullptr;
};

class Watching {
public:
    // Watch or Export of the recording, as the setup says; both outlive it.
    void Start(const Recording& recording, const PlaybackSetup& setup, const WatchHost& host);
    // A dialog the program asks while the line of frame `line` is
    // answered: its caption is shown before the next call that reaches the
    // backend, when the timeline gives that frame one.
    void Answered(std::size_t line, const DialogAnswered& dialog);
    // The program makes a call that reaches the backend; font: the one it
    // has chosen (chosen again after a caption is drawn).
    void BeforeBackend(int font);
    // Watch: the frame presented (0-based) kept to its moment, the caption
    // drawn over it, presented on the backend; not shown when the viewer's
    // clock has reached the next frame's moment meanwhile (a speed beyond
    // what the display shows).
    void Show(std::size_t present, int font);
    // Export: the frame presented handed to the setup's onFrame.
    void HandOver(std::size_t present, int font);
    // The moment the recorded game ended on the watched timeline.
    std::int64_t EndMoment() const { return timeline_.end; }

private:
    const PlatformServices& Backend() const { return *host_.backend; }
    void ShowCaption();
    void Look();
    void TakeCommands(std::int64_t now);
    void WaitUntil(std::int64_t moment, bool ticking);
    std::string CornerText(std::int64_t now) const;
    void Draw(const std::vector<std::string>& dialog, bool corner);
    void DrawWatchCaption(std::int64_t now);
    void DrawDialogCaption(const std::vector<std::string>& lines);
    void Present();

    const PlaybackSetup* setup_ = nullptr;
    WatchHost host_;
    WatchedTimeline timeline_;
    ViewerClock clock_;
    bool started_ = false;   // the first frame was shown (Watch)
    bool changed_ = false;   // the viewer changed the speed or the pause since the caption was drawn
    int font_ = -1;          // the program's font
    bool fontsReady_ = false;
    int captionWidth_ = 0;   // the watching caption's box, only ever wider
    std::string drawn_;      // the watching caption's text as drawn
    // The captions of the dialogs answered since the frame before.
    std::vector<std::string> pending_;
    std::size_t pendingFrame_ = 0;
};

}  // namespace recording
