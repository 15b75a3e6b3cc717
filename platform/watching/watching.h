// Watching and exporting a recorded game: a presenter (playback.h) of the
// playback layer that shows every frame at its moment on the watched
// timeline (timeline.h). Watch keeps the pace on the wrapped backend's
// clock, at the viewer's speed, with a small caption in the corner (the
// speed, the time watched and the whole time) drawn over the frame: the
// viewer pauses, changes the speed, starts over (ViewerCommand) and ends
// it (Escape, the close button, Quit or a quit signal); the game's keys
// and menu commands reach nothing. Export answers as fast as the program
// asks and hands every finished frame to its owner (onFrame) in place of
// presenting it, with its moment on the same timeline. Both show a dialog
// the recorded player answered as a caption with the answer, over the
// frame the dialog came after, for DialogCaptionMs of the timeline.
#pragma once

#include "platform/recording/playback.h"
#include "platform/watching/timeline.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace watching {

enum class Mode { Watch, Export };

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

struct WatchSetup {
    Mode mode = Mode::Watch;
    // Export: told of every frame the program presents, drawn on the
    // wrapped backend and not presented there, with its moment on the
    // watched timeline (milliseconds from the first frame). A dialog
    // answered before a frame is told too, as a frame of its own: the
    // frame before with the dialog's caption drawn over it, at the
    // caption's moment; the frame after it then comes DialogCaptionMs
    // later or a little more (WatchedFrame). Moments never go back; the
    // last frame's is the timeline's length.
    std::function<void(std::int64_t shownMs)> onFrame;
    // The caption's line for a dialog the recorded player answered; null:
    // "<title>: <answer>" ("<title>: <text>" for a notice).
    std::function<std::string(const recording::DialogAnswered&)> describe;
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
    // Export: told once as the playback ends the process, however it ends,
    // with the status it ends with and the moment the recorded game ended
    // on the watched timeline; returns the status to end with.
    std::function<int(int status, std::int64_t endMs)> onEnd;
};

// Makes the coming run a watching or an export of the recording (which
// must outlive it): the playback layer (recording::StartPlayback) with the
// playback's setup, presented as the watch's setup says.
void StartWatching(const recording::Recording& recording, recording::PlaybackSetup playback, WatchSetup watch);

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
std::string PlainDescription(const recording::DialogAnswered& dialog);

// The presenter itself (StartWatching keeps one).
class Watching : public recording::Presenter {
public:
    explicit Watching(WatchSetup setup) : setup_(std::move(setup)) {}
    void Start(const recording::Recording& recording, const recording::PresenterHost& host) override;
    // A dialog's caption is shown before the next call that reaches the
    // backend, when the timeline gives the frame of that line one.
    void Answered(std::size_t line, const recording::DialogAnswered& dialog) override;
    void BeforeBackend(int font) override;
    // Watch: the frame kept to its moment, the caption drawn over it,
    // presented on the backend; not shown when the viewer's clock has
    // reached the next frame's moment meanwhile (a speed beyond what the
    // display shows). Export: handed to the setup's onFrame.
    void Present(std::size_t frame, int font) override;
    int Ending(int status) override;

private:
    const PlatformServices& Backend() const { return *host_.backend; }
    void Show(std::size_t frame);
    void ShowCaption();
    void Look();
    void TakeCommands(std::int64_t now);
    void WaitUntil(std::int64_t moment, bool ticking);
    std::string CornerText(std::int64_t now) const;
    void Draw(const std::vector<std::string>& dialog, bool corner);
    void DrawWatchCaption(std::int64_t now);
    void DrawDialogCaption(const std::vector<std::string>& lines);
    void PresentOnBackend();

    WatchSetup setup_;
    recording::PresenterHost host_;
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

}  // namespace watching
