// Shared state of the headless backend's source files. Not for the program.
#pragma once

#include "platform/common/key_table.h"
#include "platform/headless/headless.h"
#include "platform/pads/controllers.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The headless backend's own definitions of the services of platform.h
// (its table, BackendServices, points at them; the file and sound services
// come from common/ and audio/). The backend's code calls these, never the
// functions of platform.h, which may lead to a layer wrapped around it.
namespace headless::service {

#define ZV_OWN_SERVICES_backend
#include "platform/own_services.h"

}  // namespace headless::service

namespace headless::detail {

constexpr double UnpreparedFontSize = 12.0;
constexpr std::int64_t MicrosPerSecond = 1000000;
constexpr std::int64_t RefreshRate = 60;

struct QueuedRaw {
    RawEvent event;
    // The focus loss caused by a modal dialog: by the time the program
    // fetches it the dialog has closed and the window is key again.
    bool fromDialog = false;
};

struct FontInfo {
    double size = UnpreparedFontSize;
    bool bold = false;
};

struct MenuEntry {
    MenuItemState state;
    bool separator = false;
};

struct State {
    // clock
    std::int64_t micros = 0;
    std::int64_t sleptMs = 0;
    std::function<void(std::int64_t)> clockHook;

    // input
    std::deque<QueuedRaw> raw;  // sorted by time, ties in the order added
    std::deque<ShellEvent> program;
    KeyTable keys;
    bool controllersEnabled = false;
    pads::Controllers controllers;

    // dialogs
    std::deque<bool> yesNoAnswers;
    std::deque<std::string> textAnswers;
    std::deque<int> alertAnswers;
    std::vector<DialogRecord> dialogs;
    std::function<void(const DialogRecord&)> dialogHook;

    // drawing
    std::vector<DrawCall> recording;
    std::size_t recordingLimit = 0;
    std::vector<DrawCall> frame;
    std::function<void(const std::vector<DrawCall>&)> presentHook;
    std::int64_t presents = 0;
    bool failDrawing = false;
    bool boxesOn = true;
    std::map<int, FontInfo> fonts;
    int currentFont = -1;

    // window
    bool failWindow = false;
    bool failScreen = false;
    bool failMenuBar = false;
    bool windowOpen = false;
    bool screenOpen = false;
    bool key = true;
    bool minimised = false;
    std::string title;
    std::int64_t raises = 0;
    std::vector<std::string> addresses;
    bool shutDown = false;

    // menus
    bool menuBarBuilt = false;
    bool aboutActive = false;
    std::vector<std::string> menuTitles;
    std::vector<MenuEntry> menuItems;

    // sound
    bool soundEngineEnabled = false;
};

State& S();

// The clock moved: tells the hook.
void ClockMoved();
// Queues a raw event in time order (ties in the order added).
void InsertRaw(const QueuedRaw& queued);
// A modal dialog without a scripted answer is up: waits for a controller's
// Return, if a controller is connected.
void WaitForControllerInDialog();

}  // namespace headless::detail
