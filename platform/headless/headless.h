// The headless backend: a deterministic stand-in for the desktop, for tests
// and tools. Its clock is virtual and moves only when the program sleeps or
// presents a frame; input comes from a script of timed raw events; every
// drawing call is recorded; text metrics are fixed; there is no audio device.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace headless {

// ---------------------------------------------------------------- script

enum class RawKind {
    KeyDown,
    KeyUp,
    Menu,        // a menu item chosen (item)
    Close,       // the window's close button
    FocusLost,   // the window stops being key
    FocusGained, // the window becomes key again
    Minimise,
};

struct RawEvent {
    std::int64_t atMs = 0;  // virtual time at which it becomes pending
    RawKind kind = RawKind::KeyDown;
    Key key = Key::Return;  // KeyDown / KeyUp
    int item = 0;           // Menu
};

// Forgets everything: clock at 0, no events, no recordings, default
// answers, window not open, fonts unprepared, key table empty.
void Reset();

// Queues a raw window-system event. Events become pending in time order
// (ties in the order they were added).
void Push(const RawEvent& event);
void PushKey(std::int64_t atMs, Key key, bool down);
// KeyDown at atMs and KeyUp at atMs + holdMs.
void PushKeyPress(std::int64_t atMs, Key key, std::int64_t holdMs);
void PushMenu(std::int64_t atMs, int item);
void PushClose(std::int64_t atMs);
void PushFocusLost(std::int64_t atMs);
void PushFocusGained(std::int64_t atMs);
void PushMinimise(std::int64_t atMs);
// Raw events not yet handed over.
std::size_t PendingRawEvents();

// ---------------------------------------------------------------- dialogs

// Answers for the modal dialogs, taken in order; when a queue is empty the
// dialog gets its default answer (No, "", the first button). Opening a
// dialog takes the key window away (a FocusLost raw event is queued at the
// current time, the key table reads as released while the dialog is up) and
// closing it gives it back.
void AnswerYesNo(bool yes);
void AnswerText(const std::string& text);
void AnswerAlert(int buttonIndex);

struct DialogRecord {
    std::string kind;  // "yesno", "notice", "text", "alert"
    std::string title; // title, or the alert's message
    std::string text;  // text, prompt, or the alert's details
    std::vector<std::string> buttons;  // alert only
    std::int64_t atMs = 0;
};
const std::vector<DialogRecord>& Dialogs();

// Called when a dialog opens, before its answer is taken (tests may change
// files or answers here).
void OnDialog(std::function<void(const DialogRecord&)> hook);

// ---------------------------------------------------------------- drawing

enum class Op { Begin, End, Present, Clear, Rect, Circle, Line, Text, Transparent, Font };

struct DrawCall {
    Op op = Op::Begin;
    int x = 0, y = 0, w = 0, h = 0;  // Rect/Line: x y w h; Circle: x y, w = radius
    Colour colour = 0;
    Colour background = 0;
    bool boxFilled = false;  // Text: the box was filled with background
    std::string text;        // Text
    int font = -1;           // Text: the font in use; Font: the font chosen
};

// Calls of the current and the finished passes since the last
// ClearRecording (Present entries separate the frames).
const std::vector<DrawCall>& Recording();
void ClearRecording();
// Keep at most this many calls (oldest dropped); 0 keeps everything.
void LimitRecording(std::size_t maxCalls);
// Called after every PresentFrame with the calls of the frame just
// presented (from its Begin or Clear up to the Present).
void OnPresent(std::function<void(const std::vector<DrawCall>& frame)> hook);
std::int64_t PresentCount();
// Make BeginDrawing answer false (true by default).
void FailDrawing(bool fail);

// Fixed metrics: a character (code point) is size/2 wide; a text is
// size * 1.25 high whatever it holds. Sizes come from PrepareFont.
double FontSize(int number);
bool FontBold(int number);

// ---------------------------------------------------------------- clock

// Each PresentFrame moves the clock to the next display refresh of a 60 Hz
// screen (a multiple of 1000/60 ms, strictly later). SleepMs adds its
// milliseconds. The clock is kept in microseconds.
std::int64_t ClockMicros();
void SetClockMicros(std::int64_t micros);
std::int64_t TotalSleptMs();

// Called whenever the clock moves (after the move), e.g. to push input
// relative to the program's progress.
void OnClock(std::function<void(std::int64_t nowMs)> hook);

// ---------------------------------------------------------------- window

// Make the given start-up steps fail.
void FailWindow(bool fail);        // OpenGameWindow
void FailScreen(bool fail);        // OpenGameScreen
void FailMenuBar(bool fail);       // BuildMenuBar
bool WindowOpen();
bool WindowIsKey();
std::string WindowTitle();
std::int64_t RaiseCount();
std::vector<std::string> OpenedAddresses();

struct MenuItemState {
    int menu = -1;  // index into MenuTitles(); -1 for the application menu
    int identifier = 0;
    std::string text;  // "-" for a separator
    bool checked = false;
};
bool MenuBarBuilt();
bool AboutItemActive();
std::vector<std::string> MenuTitles();
std::vector<MenuItemState> MenuItems();
const MenuItemState* FindMenuItem(int identifier);

// The status passed to ExitProcess. ExitProcess throws ProgramExit, which
// the test or tool catches around the program.
struct ProgramExit {
    int status;
};
bool ShutDownCalled();

// ---------------------------------------------------------------- controllers

// Off by default, so that no device of the machine can change a run. When
// on, StartKeyboard starts the game controllers (platform/pads/) and
// NextWindowEvent reads them as the desktop backend does; a modal dialog
// without a scripted answer then waits for a controller's Return (South or
// Start) while a controller is connected, moving the clock one display
// refresh at a time, for at most ten minutes, and takes its default answer.
// Reset stops them and turns them off.
void EnableControllers(bool enable);

// ---------------------------------------------------------------- sound

// Off by default: StartSoundOutput answers false (no audio device). When on,
// StartSoundOutput starts the sound engine without a device, so tests can
// read the mixed output with audio::ReadMixedFrames. Reset turns it off and
// stops the engine.
void EnableSoundEngine(bool enable);

}  // namespace headless
