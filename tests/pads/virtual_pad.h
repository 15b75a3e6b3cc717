// A game controller for tests: SDL's virtual joystick, with the mapping SDL
// makes for a virtual game controller (or none), driven by the test. The
// program reads it through the backend as it would read a real one.
#pragma once

#include <SDL.h>

#include <string>

namespace pad_test {

class VirtualPad {
public:
    // Holds SDL's game-controller subsystem for the test, without SDL's
    // signal handlers, as the game starts it.
    VirtualPad();
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Connects the device: a game controller SDL has a mapping for, or a
    // joystick it has none for.
    void Plug(const std::string& name = "Virtual Pad");
    void PlugUnmapped(const std::string& name);
    // Disconnects it (nothing when it is not connected).
    void Unplug();
    bool Plugged() const { return joystick_ != nullptr; }
    // The device's GUID as SDL writes it in a mapping (when plugged).
    std::string Guid() const;

    void Button(SDL_GameControllerButton button, bool down);
    // The left stick's horizontal axis.
    void Stick(int value);

private:
    void Attach(const SDL_VirtualJoystickDesc& description);

    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_ = -1;
};

}  // namespace pad_test
