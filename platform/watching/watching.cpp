#include "platform/watching/watching.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace watching {

using recording::DialogAnswered;
using recording::Service;

namespace {

// The longest sleep between two looks at the window, and the most window
// events or viewer commands taken in one look.
constexpr std::int64_t WatchSliceMs = 20;
constexpr int TakenPerLook = 16;

// The captions' own fonts on the backend, numbered clear of the program's.
constexpr int DialogFont = 100;
constexpr int CornerFont = 101;
constexpr int DialogFontSize = 16;
constexpr int CornerFontSize = 12;

// The watching caption: a box in the top right corner.
constexpr int CornerMargin = 6;
constexpr int CornerPadX = 6;
constexpr int CornerPadY = 3;
// The dialog caption: a framed box across the middle of the lower half,
// where the game-over screen has room.
constexpr int DialogCentreY = 420;
constexpr int DialogPadX = 24;
constexpr int DialogPadY = 12;
constexpr int DialogLineGap = 4;

int Whole(double pixels) { return static_cast<int>(std::lround(pixels)); }

// Sets the flag while the watching drives the backend.
class Driving {
public:
    explicit Driving(bool* flag) : flag_(flag) { *flag_ = true; }
    ~Driving() { *flag_ = false; }
    Driving(const Driving&) = delete;
    Driving& operator=(const Driving&) = delete;

private:
    bool* flag_;
};

}  // namespace

// ---------------------------------------------------------------- the viewer's clock

void ViewerClock::Start(const ViewerState& state, std::int64_t now, double at) {
    state_ = state;
    state_.doublings = std::clamp(state_.doublings, SlowestDoublings, FastestDoublings);
    since_ = now;
    from_ = at;
}

double ViewerClock::At(std::int64_t now) const {
    if (state_.paused) return from_;
    return from_ + std::ldexp(static_cast<double>(now - since_), state_.doublings);
}

void ViewerClock::Apply(ViewerCommand command, std::int64_t now) {
    ViewerState next = state_;
    switch (command) {
        case ViewerCommand::PauseOrResume: next.paused = !next.paused; break;
        case ViewerCommand::Faster: ++next.doublings; break;
        case ViewerCommand::Slower: --next.doublings; break;
        case ViewerCommand::StartOver: return;
    }
    Start(next, now, At(now));
}

std::optional<std::int64_t> ViewerClock::Until(double target, std::int64_t now) const {
    const double left = target - At(now);
    if (left <= 0) return 0;
    if (state_.paused) return std::nullopt;
    return static_cast<std::int64_t>(std::ceil(std::ldexp(left, -state_.doublings)));
}

// ---------------------------------------------------------------- caption texts

std::string SpeedText(int doublings) {
    if (doublings >= 0) return std::to_string(1LL << doublings) + "x";
    return "1/" + std::to_string(1LL << -doublings) + "x";
}

std::string TimeText(std::int64_t ms) {
    const long long seconds = std::max<std::int64_t>(0, ms) / 1000;
    char text[64];
    if (seconds < 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    }
    return text;
}

std::string WatchCaptionText(const ViewerState& state, std::int64_t atMs, std::int64_t lengthMs) {
    const std::string how = state.paused ? "Paused" : SpeedText(state.doublings);
    return how + "  " + TimeText(std::clamp<std::int64_t>(atMs, 0, lengthMs)) + " / " + TimeText(lengthMs);
}

std::string PlainDescription(const DialogAnswered& dialog) {
    return dialog.title + ": " + (dialog.service == Service::ShowNotice ? dialog.text : dialog.answer);
}

// ---------------------------------------------------------------- the program's calls

void Watching::Start(const recording::Recording& recording, const recording::PresenterHost& host) {
    host_ = host;
    timeline_ = WatchedTimelineOf(recording);
    clock_.Start(setup_.start, 0, 0);
}

void Watching::Answered(std::size_t line, const DialogAnswered& dialog) {
    if (line >= timeline_.frames.size() || !timeline_.frames[line].captionAt) return;
    pendingFrame_ = line;
    pending_.push_back(setup_.describe ? setup_.describe(dialog) : PlainDescription(dialog));
}

void Watching::BeforeBackend(int font) {
    if (pending_.empty()) return;
    font_ = font;
    ShowCaption();
}

void Watching::Present(std::size_t frame, int font) {
    font_ = font;
    ShowCaption();
    if (setup_.mode == Mode::Watch) {
        Show(frame);
    } else if (setup_.onFrame) {
        setup_.onFrame(timeline_.frames[frame].shownAt);
    }
}

int Watching::Ending(int status) { return setup_.onEnd ? setup_.onEnd(status, timeline_.end) : status; }

void Watching::Show(std::size_t present) {
    if (!started_) {
        started_ = true;
        clock_.Start(clock_.State(), Backend().nowMs(), 0);
    }
    WaitUntil(timeline_.frames[present].shownAt, false);
    // Faster than the display shows frames, the frames already overtaken are not shown.
    const std::size_t next = present + 1;
    if (next < timeline_.frames.size() && clock_.At(Backend().nowMs()) >= timeline_.frames[next].shownAt) return;
    Draw({}, true);
    PresentOnBackend();
}

// ---------------------------------------------------------------- captions and pace

// The dialogs answered since the frame before, as one caption over that
// frame for its time on the timeline; the frame after is not drawn yet.
void Watching::ShowCaption() {
    const std::vector<std::string> lines = std::exchange(pending_, {});
    const std::optional<std::int64_t> at = timeline_.frames[pendingFrame_].captionAt;
    if (lines.empty() || !at) return;
    if (setup_.mode == Mode::Export) {
        Draw(lines, false);
        if (setup_.onFrame) setup_.onFrame(*at);
        return;
    }
    if (!started_) return;
    WaitUntil(*at, true);
    Draw(lines, true);
    PresentOnBackend();
    WaitUntil(*at + DialogCaptionMs, true);
}

// Takes what the window received: the close button, Quit (a quit signal
// comes as Quit) and Escape end the watching, the viewer's commands act;
// everything else is dropped.
void Watching::Look() {
    const Driving driving(host_.driving);
    for (int i = 0; i < TakenPerLook; ++i) {
        const ShellEvent event = Backend().nextWindowEvent();
        if (event.kind == ShellEventKind::CloseRequested ||
            (event.kind == ShellEventKind::MenuCommand && event.item == AppQuitItem)) {
            host_.viewerStop();
        }
        if (event.kind == ShellEventKind::NoEvent) break;
    }
    if (Backend().isKeyHeld(Key::Escape)) host_.viewerStop();
    TakeCommands(Backend().nowMs());
}

void Watching::TakeCommands(std::int64_t now) {
    if (!setup_.viewer) return;
    for (int i = 0; i < TakenPerLook; ++i) {
        const std::optional<ViewerCommand> command = setup_.viewer();
        if (!command) return;
        if (*command == ViewerCommand::StartOver) {
            if (setup_.startOver) setup_.startOver(clock_.State());
            continue;
        }
        clock_.Apply(*command, now);
        changed_ = true;
    }
}

// Waits, looking at the window, until the viewer's clock reaches the
// moment; the watching caption is drawn again when the viewer changes the
// speed or the pause, and when ticking also as its time moves on.
void Watching::WaitUntil(std::int64_t moment, bool ticking) {
    for (;;) {
        Look();
        const std::int64_t now = Backend().nowMs();
        if (changed_ || (ticking && CornerText(now) != drawn_)) {
            Draw({}, true);
            PresentOnBackend();
        }
        const std::optional<std::int64_t> wait = clock_.Until(static_cast<double>(moment), now);
        if (wait && *wait <= 0) return;
        Backend().sleepMs(std::clamp<std::int64_t>(wait.value_or(WatchSliceMs), 1, WatchSliceMs));
    }
}

std::string Watching::CornerText(std::int64_t now) const {
    const auto at = static_cast<std::int64_t>(std::floor(clock_.At(now)));
    return WatchCaptionText(clock_.State(), at, timeline_.length);
}

// A pass of the watching's own over what the backend shows: the dialog's
// lines, and the watching caption when corner; then the program's font is
// chosen again.
void Watching::Draw(const std::vector<std::string>& dialog, bool corner) {
    const PlatformServices& b = Backend();
    if (!fontsReady_) {
        fontsReady_ = true;
        b.prepareFont(DialogFont, "", DialogFontSize, true);
        b.prepareFont(CornerFont, "", CornerFontSize, false);
    }
    if (!b.beginDrawing()) return;
    if (!dialog.empty()) DrawDialogCaption(dialog);
    if (corner) DrawWatchCaption(b.nowMs());
    b.endDrawing();
    b.useFont(font_);
}

void Watching::DrawWatchCaption(std::int64_t now) {
    const PlatformServices& b = Backend();
    const std::string text = CornerText(now);
    b.useFont(CornerFont);
    captionWidth_ = std::max(captionWidth_, Whole(b.measureTextWidth(text)) + 2 * CornerPadX);
    const int height = Whole(b.measureTextHeight("Wg")) + 2 * CornerPadY;
    const int left = ScreenWidth - CornerMargin - captionWidth_;
    b.fillRect(left, CornerMargin, captionWidth_, height, Charcoal);
    b.drawString(text, left + CornerPadX, CornerMargin + CornerPadY, LightGrey, Charcoal);
    drawn_ = text;
    changed_ = false;
}

void Watching::DrawDialogCaption(const std::vector<std::string>& lines) {
    const PlatformServices& b = Backend();
    b.useFont(DialogFont);
    const int lineHeight = Whole(b.measureTextHeight("Wg"));
    std::vector<int> widths;
    for (const std::string& line : lines) widths.push_back(Whole(b.measureTextWidth(line)));
    const int count = static_cast<int>(lines.size());
    const int width = std::min(ScreenWidth, *std::max_element(widths.begin(), widths.end()) + 2 * DialogPadX);
    const int height = count * lineHeight + (count - 1) * DialogLineGap + 2 * DialogPadY;
    const int left = (ScreenWidth - width) / 2;
    const int top = DialogCentreY - height / 2;
    b.fillRect(left, top, width, height, LightGrey);
    b.fillRect(left + 1, top + 1, width - 2, height - 2, Navy);
    for (int i = 0; i < count; ++i) {
        const int x = std::max(0, (ScreenWidth - widths[static_cast<std::size_t>(i)]) / 2);
        b.drawString(lines[static_cast<std::size_t>(i)], x, top + DialogPadY + i * (lineHeight + DialogLineGap), White,
                     Navy);
    }
}

void Watching::PresentOnBackend() { Backend().presentFrame(); }

// ---------------------------------------------------------------- starting

void StartWatching(const recording::Recording& recording, recording::PlaybackSetup playback, WatchSetup watch) {
    static std::optional<Watching> watching;
    watching.emplace(std::move(watch));
    playback.presenter = &*watching;
    recording::StartPlayback(recording, std::move(playback));
}

}  // namespace watching
