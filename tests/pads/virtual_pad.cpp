/*
 * Drives one SDL virtual joystick as a test's controller. Plug and PlugUnmapped each fill in a
 * description and pass it to Attach, which replaces a device already there and opens the new one;
 * Button and Stick then set its state through the open handle. joystick_ is non-null just while a
 * device is connected, and an SDL call that fails under Require ends the process.
 */
#include "tests/pads/virtual_pad.h"

#include <cstdio>
#include <cstdlib>

namespace pad_test {

namespace {

// A virtual device SDL refuses is a broken test machine: stop at once.
void Require(bool done, const char* what) {
    if (done) return;
    std::fprintf(stderr, "virtual controller: %s failed: %s\n", what, SDL_GetError());
    std::abort();
}

}  // namespace

VirtualPad::VirtualPad() {
    // Set before the subsystem starts, because SDL reads the hint while it initialises.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Require(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0, "starting SDL's game controllers");
}

VirtualPad::~VirtualPad() {
    // The joystick has to be closed and detached while the subsystem is still running.
    Unplug();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void VirtualPad::Attach(const SDL_VirtualJoystickDesc& description) {
    Unplug();
    const int index = SDL_JoystickAttachVirtualEx(&description);
    Require(index >= 0, "attaching a virtual joystick");
    joystick_ = SDL_JoystickOpen(index);
    Require(joystick_ != nullptr, "opening the virtual joystick");
    // A device index can shift when devices come or go; the instance ID stays with this device, so
    // Unplug can find it again.
    instance_ = SDL_JoystickInstanceID(joystick_);
}

void VirtualPad::Plug(const std::string& name) {
    SDL_VirtualJoystickDesc description{};
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    description.naxes = SDL_CONTROLLER_AXIS_MAX;
    description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // Shifting 1 by n and taking away 1 sets the low n bits, one per button; for six axes the same
    // sum gives 63.
    description.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    description.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    // Borrowed from name, so the description must not be used after this call.
    description.name = name.c_str();
    Attach(description);
}

void VirtualPad::PlugUnmapped(const std::string& name) {
    SDL_VirtualJoystickDesc description{};
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // This type, with both masks left at zero, keeps SDL from making a controller mapping itself.
    description.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    description.naxes = 2;
    description.nbuttons = 4;
    // A USB identity, as a real device has: SDL finds a mapping given for
    // a device by it.
    description.vendor_id = 0x1209;
    description.product_id = 0x0001;
    description.name = name.c_str();
    Attach(description);
}

void VirtualPad::Unplug() {
    // Lets the destructor and Attach call this without asking whether a device is connected.
    if (joystick_ == nullptr) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    // Closing the handle does not remove the device, so it is looked up by its ID and detached.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == instance_) {
            Require(SDL_JoystickDetachVirtual(i) == 0, "detaching the virtual joystick");
        }
    }
    instance_ = -1;
}

std::string VirtualPad::Guid() const {
    // Room for 32 hex digits and the closing null; with no device the text stays empty.
    char text[33] = {};
    if (joystick_ != nullptr) SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick_), text, sizeof text);
    return text;
}

// With the mapping SDL makes for a virtual game controller, its buttons and
// axes are numbered as the controller's.
void VirtualPad::Button(SDL_GameControllerButton button, bool down) {
    // The null test comes first, so input sent while unplugged aborts without reaching SDL.
    Require(joystick_ != nullptr && SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED) == 0,
            "pressing or releasing a button");
}

// value must fit a Sint16, -32768 to 32767: the cast would turn 40000 into -25536, a push the
// other way.
void VirtualPad::Stick(int value) {
    Require(joystick_ != nullptr &&
                SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(value)) == 0,
            "moving the stick");
}

}  // namespace pad_test
