// Game controllers through SDL's game-controller API: SDL's joystick and
// game-controller subsystems only (no SDL window, no SDL audio, no signal
// handlers of SDL's), its built-in mapping database plus
// SDL_GAMECONTROLLERCONFIG. Each backend keeps one Controllers and reads it
// on the program's own thread, when NextWindowEvent runs and while a modal
// dialog is up: there is no thread and no timer of its own. What the
// controllers do reaches the program as the game's keys, through the
// backend's key table, so the program never knows about them.
#pragma once

#include "platform/common/key_table.h"
#include "platform/pads/pad_keys.h"
#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

struct _SDL_GameController;
union SDL_Event;

namespace pads {

// A change the controllers brought, queued in the order it came.
struct PadChange {
    enum Kind { Down, Up, Unplugged };
    Kind kind = Down;
    PadControl control = PadControl::Left;  // Down and Up
};

// The left stick's horizontal axis (-32768..32767): centred within
// StickDeadZone either way; pushed once at StickPushedAt or beyond, and
// pushed until it is back within the dead zone (or across it), so a stick
// held near the threshold does not flicker.
inline constexpr int StickDeadZone = 8000;
inline constexpr int StickPushedAt = 16000;

class Controllers {
public:
    // Starts SDL's game-controller subsystem and opens every controller
    // connected. False when SDL cannot: the game goes on without
    // controllers, saying nothing. Called by the backends' StartKeyboard; a
    // second call does nothing.
    bool Start();
    // Closes the controllers and stops the subsystem; what is queued is
    // dropped. Called by ShutDownWindow and a reset of the backend.
    void Stop();
    bool Started() const { return started_; }
    // At least one controller with a mapping is open.
    bool Connected() const;

    // Takes what SDL has without waiting (plugs, unplugs, buttons, the
    // stick; SDL keeps what came while nobody read) and queues the changes
    // of the controls, all controllers together: a control is down while
    // any holds it. A device without a mapping is ignored, with one line on
    // standard error naming it. Does nothing when not started. Called by
    // NextWindowEvent and while a modal dialog is up.
    void Poll();
    bool Pending() const { return !changes_.empty(); }

    // For NextWindowEvent when no keyboard event waits: hands the oldest
    // change to the key table (a press made while the window is not key
    // counts for nothing until released). An unplugged controller gives
    // FocusLost, so play pauses as when the window loses the focus;
    // anything else NoEvent.
    ShellEvent HandOver(KeyTable& keys, bool windowIsKey);
    // While a modal dialog or a menu of the bar holds the program: hands
    // every queued change of a control to the key table as to a window that
    // is not key, so no press made meanwhile acts on the game afterwards;
    // unplugs stay queued for the program. True when a control that stands
    // for Return went down: a dialog takes it as its Return.
    bool HandOverWhileHeld(KeyTable& keys);

private:
    struct Device {
        std::int32_t instance = -1;
        _SDL_GameController* controller = nullptr;  // null: no mapping, ignored
        std::array<bool, PadControlCount> buttons{};
        int stick = 0;  // -1 pushed left, +1 pushed right, 0 centred
    };

    // One event of SDL's: a device added or removed, a button, the stick.
    void Take(const SDL_Event& event);
    void Add(int deviceIndex);
    void Remove(std::int32_t instance);
    Device* Find(std::int32_t instance);
    // Queues the controls that changed, all controllers together.
    void QueueChanges();

    bool started_ = false;
    std::vector<Device> devices_;
    std::array<bool, PadControlCount> down_{};  // as queued
    std::deque<PadChange> changes_;
};

}  // namespace pads
