// Game controllers on the headless backend: off unless a test turns them
// on, and then read as the desktop backend reads them, modal dialogs
// included.
#include "platform/headless/internal.h"

namespace headless {

void EnableControllers(bool enable) {
    detail::State& s = detail::S();
    s.controllersEnabled = enable;
    if (!enable) s.controllers.Stop();
}

}  // namespace headless

namespace headless::detail {

namespace {

constexpr std::int64_t RefreshMicros = MicrosPerSecond / RefreshRate;
constexpr std::int64_t LongestWaitMicros = 10 * 60 * MicrosPerSecond;

}  // namespace

// What the controllers did before the dialog opened is not for it; what
// they do while it is up acts on the game only as a Return for the dialog.
void WaitForControllerInDialog() {
    State& s = S();
    s.controllers.Poll();
    s.controllers.HandOverWhileHeld(s.keys);
    for (std::int64_t waited = 0; waited < LongestWaitMicros && s.controllers.Connected();
         waited += RefreshMicros) {
        s.micros += RefreshMicros;
        ClockMoved();
        s.controllers.Poll();
        if (s.controllers.HandOverWhileHeld(s.keys)) return;
    }
}

}  // namespace headless::detail
