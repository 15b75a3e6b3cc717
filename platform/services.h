// The platform's services as a table: one entry per function of platform.h,
// with the same parameters. The program never includes this header: it
// calls the functions of platform.h, which (platform/dispatch.cpp) forward
// every call to the active table.
//
// Each backend provides its table, BackendServices, and a binary links
// exactly one backend, so that table is the default. A layer that wraps a
// table (the recording and playback layers of platform/record/) is made
// active by the top level (app/, tools/, tests) before the program starts,
// on the main thread; the program cannot tell.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PlatformServices {
    // drawing
    bool (*beginDrawing)();
    void (*endDrawing)();
    void (*presentFrame)();
    void (*clearFrame)(Colour colour);
    void (*fillRect)(int x, int y, int width, int height, Colour colour);
    void (*fillCircle)(int x, int y, int radius, Colour colour);
    void (*drawLine)(int x, int y, int width, int height, Colour colour);
    void (*drawString)(const std::string& text, int x, int y, Colour colour, Colour background);
    void (*setTextTransparent)();
    double (*measureTextWidth)(const std::string& text);
    double (*measureTextHeight)(const std::string& text);
    void (*prepareFont)(int number, const std::string& family, int size, bool bold);
    void (*useFont)(int number);

    // keyboard
    void (*startKeyboard)();
    void (*pollKeyboard)();
    bool (*isKeyHeld)(Key key);
    bool (*wasKeyReleased)(Key key);

    // clock
    std::int64_t (*nowMs)();
    void (*sleepMs)(std::int64_t ms);

    // window
    bool (*setUpApplication)();
    void (*activateApplication)();
    bool (*openGameWindow)(const std::string& title);
    bool (*prepareDrawingSystem)();
    bool (*openGameScreen)();
    void (*changeWindowTitle)(const std::string& text);
    void (*raiseGameWindow)();
    void (*shutDownWindow)();
    // Never returns.
    void (*exitProcess)(int status);

    // events
    ShellEvent (*nextWindowEvent)();
    void (*postMenuCommand)(int identifier);

    // menus
    bool (*buildMenuBar)();
    void (*addMenu)(const std::string& title);
    void (*addMenuItem)(int identifier, const std::string& text);
    void (*addMenuSeparator)();
    void (*checkMenuItem)(int identifier, bool on);
    void (*renameMenuItem)(int identifier, const std::string& text);

    // dialogs
    bool (*askYesNo)(const std::string& title, const std::string& text);
    void (*showNotice)(const std::string& title, const std::string& text);
    std::string (*askForText)(const std::string& title, const std::string& prompt, const std::string& initial);
    int (*showAlert)(const std::string& message, const std::string& details,
                     const std::vector<std::string>& buttons);

    // system
    void (*openWithSystem)(const std::string& address);
    std::string (*homeFolder)();

    // files
    std::int64_t (*queryFileLength)(const std::string& path);
    bool (*openForReading)(const std::string& path);
    void (*openTextInMemory)(std::string bytes);
    bool (*openForWriting)(const std::string& path);
    bool (*atEndOfFile)();
    std::string (*readTextLine)();
    void (*writeTextLine)(const std::string& text);
    void (*closeTextFile)();
    bool (*createFolders)(const std::string& path);

    // sound
    bool (*startSoundOutput)();
    bool (*loadSoundFromImage)(int slot, const std::uint8_t* image, std::size_t length);
    bool (*slotHasSound)(int slot);
    void (*releaseSound)(int slot);
    void (*setSlotVolume)(int slot, double volume);
    void (*startVoice)(int slot, bool keepEarlierVoices);
    void (*stopSoundOutput)();
};

// The table of the backend linked into the binary (defined by the backend).
const PlatformServices& BackendServices();
// The table platform.h forwards to: BackendServices until another is set.
const PlatformServices& ActiveServices();
// Makes services the active table; null goes back to BackendServices. The
// table must outlive its use.
void UsePlatformServices(const PlatformServices* services);
