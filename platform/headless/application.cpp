// Application, window, events, keyboard, clock, system services and sound
// output of the headless backend, with the controls of tests and tools for
// them.
#include "platform/headless/internal.h"

#include "platform/audio/engine.h"

#include <algorithm>

namespace headless::detail {

// The one state behind the controls and the services, built on first use. Reset assigns into it
// rather than rebuilding it, so references to it stay valid.
State& S() {
    static State state;
    return state;
}

void ClockMoved() {
    // Called through a copy, so a hook may replace itself with OnClock or call Reset while it
    // runs.
    auto hook = S().clockHook;
    if (hook) hook(service::NowMs());
}

void InsertRaw(const QueuedRaw& queued) {
    auto& raw = S().raw;
    // Keeps the queue sorted by atMs, which lets NextWindowEvent look at the front alone.
    // upper_bound places a new event after those of equal time: with 10, 20, 20 queued, another 20
    // goes last and a 15 goes second, so simultaneous events come out in the order they were
    // pushed.
    auto pos = std::upper_bound(raw.begin(), raw.end(), queued.event.atMs,
                                [](std::int64_t at, const QueuedRaw& q) { return at < q.event.atMs; });
    raw.insert(pos, queued);
}

}  // namespace headless::detail

using namespace headless::detail;

// ---------------------------------------------------------------- controls

namespace headless {

void Reset() {
    // Sound and controllers are stopped while the old state still exists; the assignment then
    // drops everything else, the clock hook and pending events included.
    audio::StopSoundOutput();
    S().controllers.Stop();
    S() = State{};
}

void EnableSoundEngine(bool enable) { S().soundEngineEnabled = enable; }

void Push(const RawEvent& event) {
    QueuedRaw queued;
    queued.event = event;
    InsertRaw(queued);
}

void PushKey(std::int64_t atMs, Key key, bool down) {
    RawEvent e;
    e.atMs = atMs;
    e.kind = down ? RawKind::KeyDown : RawKind::KeyUp;
    e.key = key;
    Push(e);
}

// A press at 100 held for 50 queues down at 100 and up at 150. A hold of 0 still gives down before
// up, since equal times keep their push order.
void PushKeyPress(std::int64_t atMs, Key key, std::int64_t holdMs) {
    PushKey(atMs, key, true);
    PushKey(atMs + holdMs, key, false);
}

void PushMenu(std::int64_t atMs, int item) {
    RawEvent e;
    e.atMs = atMs;
    e.kind = RawKind::Menu;
    e.item = item;
    Push(e);
}

namespace {
void PushKind(std::int64_t atMs, RawKind kind) {
    RawEvent e;
    e.atMs = atMs;
    e.kind = kind;
    Push(e);
}
}  // namespace

void PushClose(std::int64_t atMs) { PushKind(atMs, RawKind::Close); }
void PushFocusLost(std::int64_t atMs) { PushKind(atMs, RawKind::FocusLost); }
void PushFocusGained(std::int64_t atMs) { PushKind(atMs, RawKind::FocusGained); }
void PushMinimise(std::int64_t atMs) { PushKind(atMs, RawKind::Minimise); }

// Counts events not yet due as well, but not the commands queued by PostMenuCommand.
std::size_t PendingRawEvents() { return S().raw.size(); }


std::int64_t ClockMicros() { return S().micros; }
// Sets the time outright, backwards too, and runs the hook; TotalSleptMs does not change.
void SetClockMicros(std::int64_t micros) {
    S().micros = micros;
    ClockMoved();
}
std::int64_t TotalSleptMs() { return S().sleptMs; }
void OnClock(std::function<void(std::int64_t)> hook) { S().clockHook = std::move(hook); }


void FailWindow(bool fail) { S().failWindow = fail; }
void FailScreen(bool fail) { S().failScreen = fail; }
bool WindowOpen() { return S().windowOpen; }
bool WindowIsKey() { return S().key; }
std::string WindowTitle() { return S().title; }
std::int64_t RaiseCount() { return S().raises; }
std::vector<std::string> OpenedAddresses() { return S().addresses; }

bool ShutDownCalled() { return S().shutDown; }

}  // namespace headless

namespace headless::service {

// ---------------------------------------------------------------- clock

std::int64_t NowMs() { return S().micros / 1000; }

// Advances the simulated clock instead of waiting: 16 adds 16000 microseconds and 16 to the slept
// total. Zero or less does nothing, and the hook is not called.
void SleepMs(std::int64_t ms) {
    if (ms <= 0) return;
    S().micros += ms * 1000;
    S().sleptMs += ms;
    ClockMoved();
}

// ---------------------------------------------------------------- application

bool SetUpApplication() { return true; }

void ActivateApplication() {
    State& s = S();
    if (s.windowOpen && !s.minimised) s.key = true;
}

bool OpenGameWindow(const std::string& title) {
    State& s = S();
    // A refused window leaves the state as it was, the title included.
    if (s.failWindow) return false;
    s.windowOpen = true;
    s.key = true;
    s.minimised = false;
    s.title = title;
    return true;
}

bool PrepareDrawingSystem() { return true; }

bool OpenGameScreen() {
    State& s = S();
    if (s.failScreen) return false;
    s.screenOpen = true;
    return true;
}

void ChangeWindowTitle(const std::string& text) { S().title = text; }

void RaiseGameWindow() {
    State& s = S();
    // Counted even when no open, unminimised window can become key.
    ++s.raises;
    if (s.windowOpen && !s.minimised) s.key = true;
}

void ShutDownWindow() {
    State& s = S();
    s.shutDown = true;
    s.controllers.Stop();
    s.windowOpen = false;
    s.screenOpen = false;
}

// Throws instead of ending the process, so the stack unwinds to whoever catches ProgramExit with
// the status.
void ExitProcess(int status) { throw headless::ProgramExit{status}; }

// ---------------------------------------------------------------- events

namespace {
void ReleaseAllKeys(State& s) { s.keys.ReleaseAll(); }
}  // namespace

// Hands out one event per call. Posted commands come first, whatever the clock says; then the
// controllers are polled and the earliest due raw event is taken, and with none due the
// controllers supply the answer.
ShellEvent NextWindowEvent() {
    State& s = S();
    if (!s.program.empty()) {
        ShellEvent e = s.program.front();
        s.program.pop_front();
        return e;
    }
    s.controllers.Poll();
    // Compared in microseconds: an event at 5 ms is held back at 4999 and due at 5000.
    if (s.raw.empty() || s.raw.front().event.atMs * 1000 > s.micros) return s.controllers.HandOver(s.keys, s.key);
    QueuedRaw queued = s.raw.front();
    s.raw.pop_front();
    const headless::RawEvent& raw = queued.event;
    // Key events and FocusGained change only the state and return e as constructed; callers see
    // keys through IsKeyHeld and WasKeyReleased.
    ShellEvent e;
    switch (raw.kind) {
        // A window that is not key receives no key events.
        case headless::RawKind::KeyDown:
            if (s.key) s.keys.Press(raw.key);
            break;
        case headless::RawKind::KeyUp:
            if (s.key) s.keys.Release(raw.key);
            break;
        case headless::RawKind::Menu:
            e.kind = ShellEventKind::MenuCommand;
            e.item = raw.item;
            break;
        case headless::RawKind::Close:
            e.kind = ShellEventKind::CloseRequested;
            break;
        // Keys are let go when the window stops being key, as on the
        // desktop, so none stays held across a dialog or another window.
        case headless::RawKind::FocusLost:
            // A focus loss marked fromDialog leaves the window key, yet still lets the keys go and
            // is reported.
            if (!queued.fromDialog) s.key = false;
            ReleaseAllKeys(s);
            e.kind = ShellEventKind::FocusLost;
            break;
        case headless::RawKind::FocusGained:
            s.key = true;
            s.minimised = false;
            break;
        case headless::RawKind::Minimise:
            s.key = false;
            ReleaseAllKeys(s);
            s.minimised = true;
            e.kind = ShellEventKind::Minimised;
            break;
    }
    return e;
}

void PostMenuCommand(int identifier) {
    ShellEvent e;
    e.kind = ShellEventKind::MenuCommand;
    e.item = identifier;
    // Joins the queue that NextWindowEvent empties first, in posting order.
    S().program.push_back(e);
}

// ---------------------------------------------------------------- keyboard

void StartKeyboard() {
    if (S().controllersEnabled) S().controllers.Start();
}

bool IsKeyHeld(Key key) {
    State& s = S();
    return s.key && s.keys.Held(key);
}

bool WasKeyReleased(Key key) {
    State& s = S();
    // TakeRelease changes the table, so it runs only while the window is key. A release is
    // reported only if an earlier call saw the key down: a press and release between two calls
    // goes unnoticed.
    return s.key && s.keys.TakeRelease(key);
}

// ---------------------------------------------------------------- system

void OpenWithSystem(const std::string& address) { S().addresses.push_back(address); }

// ---------------------------------------------------------------- sound output

bool StartSoundOutput() {
    // Sound must be enabled through EnableSoundEngine; otherwise the start fails before the engine
    // is touched.
    if (!S().soundEngineEnabled) return false;
    return audio::StartEngine(false);
}

}  // namespace headless::service
