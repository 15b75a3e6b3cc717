// The key table both backends keep: held keys and the release-edge memory
// of WasKeyReleased.
#pragma once

#include "platform/platform.h"

#include <array>
#include <cstddef>

class KeyTable {
public:
    void Press(Key key) { held_[Index(key)] = true; }
    void Release(Key key) { held_[Index(key)] = false; }
    // Lets every key go and forgets what was seen down.
    void ReleaseAll() {
        held_.fill(false);
        seenDown_.fill(false);
    }
    bool Held(Key key) const { return held_[Index(key)]; }
    // Down: remembered as seen, false. Up: true once if it was remembered.
    bool TakeRelease(Key key) {
        const std::size_t i = Index(key);
        if (held_[i]) {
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
};
