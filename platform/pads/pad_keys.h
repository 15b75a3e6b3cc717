// The game's keys as a controller gives them: the controls a controller
// has (after its mapping), the keys each one stands for, and the rule that
// binds a control to one of them. Both backends keep this inside their key
// table (platform/common/key_table.h); SDL is not needed here.
#pragma once

#include "platform/platform.h"

#include <array>
#include <cstddef>

enum class PadControl { Left, Right, South, Start };

// One control: the keys it stands for (a control that stands for one key
// names it twice) and the words of the help and the manual page.
struct PadControlRow {
    PadControl control;
    std::array<Key, 2> keys;
    const char* buttons;
    const char* action;
};

// Escape is on no control: a controller never ends the program. Return is
// on two, so that either starts the game, goes on after a summary, leaves
// the leaderboard and restarts after a game over.
inline constexpr std::array<PadControlRow, 4> PadControls{{
    {PadControl::Left, {Key::Left, Key::Left}, "D-pad or left stick left", "move the ship left"},
    {PadControl::Right, {Key::Right, Key::Right}, "D-pad or left stick right", "move the ship right"},
    {PadControl::South, {Key::Space, Key::Return}, "A (Cross)", "drop a depth charge; Return on the other screens"},
    {PadControl::Start, {Key::P, Key::Return}, "Start", "pause and resume; Return on the other screens"},
}};

inline constexpr std::size_t PadControlCount = PadControls.size();

// The controls that are down and the key each stands for. A control that
// goes down stands for no key yet: the first query of the program about one
// of its keys binds it to that key, and it stays bound until it is
// released. A South press on the title screen is therefore Return there and
// stays Return in the play that follows, dropping nothing, and a South held
// to fire into the level summary stays Space, which the summary does not
// read: no hold ever becomes a second key by surprise.
class PadKeys {
public:
    // counts false: the press happened while the window was not key (or a
    // dialog had the controller); the control stays unbound until released.
    void Press(PadControl control, bool counts);
    void Release(PadControl control);
    // Every control down counts for nothing until it is released, as keys
    // held when the window stops being key are let go.
    void SpendAll();
    // A control down and bound to the key, after binding every unbound
    // control down that stands for it. Called by the key table's queries.
    bool Holds(Key key);

private:
    struct State {
        bool down = false;
        bool spent = false;
        bool bound = false;
        Key key = Key::Return;  // when bound
    };
    std::array<State, PadControlCount> states_{};
};
