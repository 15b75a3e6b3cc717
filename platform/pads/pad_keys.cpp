/*
 * Keeps one state per control, replaced at each press or release, and lets the queries themselves
 * decide which key a held control gives.
 */
#include "platform/pads/pad_keys.h"

#include <algorithm>

namespace {

// The states are sized by the rows of PadControls, so a control without a row would index past
// their end.
std::size_t Index(PadControl control) { return static_cast<std::size_t>(control); }

bool StandsFor(const PadControlRow& row, Key key) {
    return std::find(row.keys.begin(), row.keys.end(), key) != row.keys.end();
}

}  // namespace

void PadKeys::Press(PadControl control, bool counts) {
    State& state = states_[Index(control)];
    state = State{};
    state.down = true;
    state.spent = !counts;
}

void PadKeys::Release(PadControl control) { states_[Index(control)] = State{}; }

void PadKeys::SpendAll() {
    for (State& state : states_) {
        if (!state.down) continue;
        state.spent = true;
        state.bound = false;
    }
}

bool PadKeys::Holds(Key key) {
    bool held = false;
    for (const PadControlRow& row : PadControls) {
        State& state = states_[Index(row.control)];
        if (!state.down || state.spent) continue;
        if (!state.bound && StandsFor(row, key)) {
            state.bound = true;
            state.key = key;
        }
        // No early return: with South and Start both down, Holds(Key::Return) must bind both, or
        // Start could still become P at a later query.
        held = held || (state.bound && state.key == key);
    }
    return held;
}

// The table is indexed by control.
static_assert([] {
    for (std::size_t i = 0; i < PadControls.size(); ++i) {
        if (PadControls[i].control != static_cast<PadControl>(i)) return false;
    }
    return true;
}());
