// The key table both backends keep: held keys and the release-edge memory
// of WasKeyReleased. A key is held on the keyboard or by a controller's
// control (platform/pads/pad_keys.h).
#pragma once

#include "platform/pads/pad_keys.h"
#include "platform/platform.h"

#include <array>
#include <cstddef>

class KeyTable {
public:
    void Press(Key key) { held_[Index(key)] = true; }
    void Release(Key key) { held_[Index(key)] = false; }
    // A controller's control went down (counts: while the window is key) or up.
    void PressControl(PadControl control, bool counts) { pads_.Press(control, counts); }
    void ReleaseControl(PadControl control) { pads_.Release(control); }
    // Lets every key go and forgets what was seen down.
    void ReleaseAll() {
        held_.fill(false);
        seenDown_.fill(false);
        pads_.SpendAll();
    }
    // Asking binds a control down to the key (PadKeys), also when the
    // keyboard holds it.
    bool Held(Key key) {
        const bool byPad = pads_.Holds(key);
        return held_[Index(key)] || byPad;
    }
    // Down: remembered as seen, false. Up: true once if it was remembered.
    bool TakeRelease(Key key) {
        const std::size_t i = Index(key);
        if (Held(key)) {
            seenDown_[i] = true;
            return false;
        }
        const bool released = seenDown_[i];
        seenDown_[i] = false;
        return released;
    }

private:
    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
    std::array<bool, 8> held_{};
    std::array<bool, 8> seenDown_{};
    PadKeys pads_;
};
