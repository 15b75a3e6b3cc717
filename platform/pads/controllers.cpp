/*
 * Turns SDL's joystick and controller events into presses and releases of a few controls and feeds
 * them to a key table. Poll drains SDL's queue through Take, which updates the state of one
 * device; QueueChanges then merges all devices and queues only what differs from down_. HandOver
 * passes the queue on one change at a time, HandOverWhileHeld in one go. Start has to succeed
 * first, since Poll does nothing before it.
 */
#include "platform/pads/controllers.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace pads {

namespace {

// The buttons each control comes from (after the controller's mapping);
// the left stick's horizontal axis gives Left and Right too.
struct ButtonRow {
    SDL_GameControllerButton button;
    PadControl control;
};
constexpr ButtonRow Buttons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadControl::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadControl::Right},
    {SDL_CONTROLLER_BUTTON_A, PadControl::South},
    {SDL_CONTROLLER_BUTTON_START, PadControl::Start},
};

// Control values index the per-control arrays and PadControls, so they must run from 0 without
// gaps and PadControls must keep their order.
std::size_t Index(PadControl control) { return static_cast<std::size_t>(control); }

bool StandsForReturn(PadControl control) {
    const auto& keys = PadControls[Index(control)].keys;
    return std::find(keys.begin(), keys.end(), Key::Return) != keys.end();
}

// The stick's new position, with the dead zone and the push threshold: a
// push holds while the stick stays out of the dead zone on its own side.
int StickAfter(int stick, int value) {
    if (value <= -StickPushedAt) return -1;
    if (value >= StickPushedAt) return 1;
    // Between the two thresholds the earlier position decides: from 0, a value of 12000 stays 0,
    // but after 16000 has given 1, 12000 keeps 1 until the value falls below 8000.
    if (stick < 0 && value <= -StickDeadZone) return -1;
    if (stick > 0 && value >= StickDeadZone) return 1;
    return 0;
}

// The one line for a device that cannot be used.
void SayIgnored(int deviceIndex, const char* why) {
    const char* name = SDL_JoystickNameForIndex(deviceIndex);
    // SDL writes a GUID as 32 hex digits, plus the closing null.
    char guid[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex), guid, sizeof guid);
    std::fprintf(stderr, "%s: the controller \"%s\" (%s) is ignored: %s\n", program_invocation_short_name,
                 name != nullptr ? name : "unnamed", guid, why);
}

}  // namespace

bool Controllers::Start() {
    // SDL counts the starts of a subsystem, so starting it once here matches the single quit in
    // Stop.
    if (started_) return true;
    // The program handles its quit signals itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    started_ = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) Add(i);
    return true;
}

void Controllers::Stop() {
    if (!started_) return;
    for (Device& device : devices_) {
        if (device.controller != nullptr) SDL_GameControllerClose(device.controller);
    }
    devices_.clear();
    down_ = {};
    changes_.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

bool Controllers::Connected() const {
    return std::any_of(devices_.begin(), devices_.end(), [](const Device& d) { return d.controller != nullptr; });
}

// The pointer leads into devices_, so it holds only until a device is added or removed.
Controllers::Device* Controllers::Find(std::int32_t instance) {
    for (Device& device : devices_) {
        if (device.instance == instance) return &device;
    }
    return nullptr;
}

// The devices there when SDL starts come again as added events.
void Controllers::Add(int deviceIndex) {
    const std::int32_t instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (instance < 0 || Find(instance) != nullptr) return;
    Device device;
    device.instance = instance;
    if (!SDL_IsGameController(deviceIndex)) {
        SayIgnored(deviceIndex, "no mapping for it (SDL_GAMECONTROLLERCONFIG can add one)");
    } else if ((device.controller = SDL_GameControllerOpen(deviceIndex)) == nullptr) {
        SayIgnored(deviceIndex, SDL_GetError());
    }
    // An ignored device is kept too, with a null controller, so that its repeated added event is
    // found above and the line is not printed twice.
    devices_.push_back(device);
}

void Controllers::Remove(std::int32_t instance) {
    const auto it = std::find_if(devices_.begin(), devices_.end(),
                                 [instance](const Device& d) { return d.instance == instance; });
    if (it == devices_.end()) return;
    const bool used = it->controller != nullptr;
    if (used) SDL_GameControllerClose(it->controller);
    devices_.erase(it);
    if (!used) return;
    // Runs after the erase, so controls that only this device held are released ahead of the
    // Unplugged entry. If another controller still holds Left, Left stays down.
    QueueChanges();
    changes_.push_back({PadChange::Unplugged, PadControl::Left});
}

void Controllers::QueueChanges() {
    std::array<bool, PadControlCount> now{};
    for (const Device& device : devices_) {
        for (std::size_t i = 0; i < PadControlCount; ++i) now[i] = now[i] || device.buttons[i];
        if (device.stick < 0) now[Index(PadControl::Left)] = true;
        if (device.stick > 0) now[Index(PadControl::Right)] = true;
    }
    for (std::size_t i = 0; i < PadControlCount; ++i) {
        // Compares with what was last queued: a second controller pressing South while the first
        // holds it adds nothing, and South goes up only when both let go.
        if (now[i] == down_[i]) continue;
        changes_.push_back({now[i] ? PadChange::Down : PadChange::Up, static_cast<PadControl>(i)});
        down_[i] = now[i];
    }
}

void Controllers::Poll() {
    if (!started_) return;
    // SDL_PeepEvents only reads the queue, so the devices must be read first to fill it.
    SDL_JoystickUpdate();
    SDL_Event events[32];
    int count = 0;
    // A batch holds at most 32 events, so 40 waiting ones take two rounds; an error, being
    // negative, also ends the loop.
    while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
        for (int i = 0; i < count; ++i) Take(events[i]);
    }
}

void Controllers::Take(const SDL_Event& e) {
    // For an added device SDL gives a device index in which; for a removed one, the instance id.
    if (e.type == SDL_JOYDEVICEADDED) {
        Add(e.jdevice.which);
    } else if (e.type == SDL_JOYDEVICEREMOVED) {
        Remove(e.jdevice.which);
    } else if (e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP) {
        Device* device = Find(e.cbutton.which);
        if (device == nullptr) return;
        for (const ButtonRow& row : Buttons) {
            if (row.button == e.cbutton.button) device->buttons[Index(row.control)] = e.cbutton.state == SDL_PRESSED;
        }
        // Queued after each event, not once per Poll, so a press and release read together still
        // give both Down and Up.
        QueueChanges();
    } else if (e.type == SDL_CONTROLLERAXISMOTION && e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        Device* device = Find(e.caxis.which);
        if (device == nullptr) return;
        device->stick = StickAfter(device->stick, e.caxis.value);
        QueueChanges();
    }
}

ShellEvent Controllers::HandOver(KeyTable& keys, bool windowIsKey) {
    if (changes_.empty()) return {};
    const PadChange change = changes_.front();
    changes_.pop_front();
    switch (change.kind) {
        case PadChange::Down: keys.PressControl(change.control, windowIsKey); break;
        case PadChange::Up: keys.ReleaseControl(change.control); break;
        case PadChange::Unplugged: return {ShellEventKind::FocusLost, 0};
    }
    return {};
}

bool Controllers::HandOverWhileHeld(KeyTable& keys) {
    bool accept = false;
    std::deque<PadChange> unplugs;
    for (const PadChange& change : changes_) {
        switch (change.kind) {
            case PadChange::Down:
                keys.PressControl(change.control, false);
                // Stays true once set, even if the same control's release follows in the queue.
                accept = accept || StandsForReturn(change.control);
                break;
            case PadChange::Up: keys.ReleaseControl(change.control); break;
            case PadChange::Unplugged: unplugs.push_back(change); break;
        }
    }
    changes_ = std::move(unplugs);
    return accept;
}

}  // namespace pads
