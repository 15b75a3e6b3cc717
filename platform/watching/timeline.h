// The watched timeline of a recorded game: the moment each frame is shown
// at when the game is watched or exported, in milliseconds from the first
// frame. It follows the recorded clock, save where the recorded player
// answered a dialog: the time the dialog was up is left out, and a caption
// with its answer stands in its place for DialogCaptionMs. It is read off
// the recording alone, before anything is played, so its length is known
// from the start; watching and exporting (watching.h) both keep to it.
//
// The time a dialog was up is the longest step of the recorded clock from
// the frame before the dialog to the frame after it (its line's readings
// in between): nothing else of a frame takes that long, and the file does
// not say which reading came right before the dialog.
#pragma once

#include "platform/recording/format.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace watching {

using recording::Frame;
using recording::Recording;

inline constexpr std::int64_t DialogCaptionMs = 1500;

struct WatchedFrame {
    std::int64_t shownAt = 0;  // the frame's moment
    // The recorded player answered a dialog between the frame before and
    // this one: the moment its caption is shown from (over the frame
    // before); this frame then comes DialogCaptionMs after it, or a little
    // more.
    std::optional<std::int64_t> captionAt;
};

struct WatchedTimeline {
    std::vector<WatchedFrame> frames;  // one per frame line, in order
    std::int64_t length = 0;           // the last frame's moment (0 without frames)
    // The moment the recorded game ended: the length and the time from the
    // last frame to the end line's clock (to the last reading of a
    // recording that ends early).
    std::int64_t end = 0;
};

WatchedTimeline WatchedTimelineOf(const Recording& recording);

// The recorded clock right after each present, as PlaybackClock gives it
// for that frame: the next reading the program received, or the clock the
// line after says (k<ms>); the end line's clock when no reading follows.
std::vector<std::int64_t> ShownClocks(const Recording& recording);

// The line holds the answer of a dialog (a service played as Asked).
bool AnswersADialog(const Frame& line);

}  // namespace watching
