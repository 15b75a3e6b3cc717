// The menu commands: one table that the menu bar is built from and that the
// replay tool and the tests read for names and places.
#pragma once

#include "platform/platform.h"

#include <array>
#include <string_view>

// Identifiers of the program's commands (the application menu's About and
// Quit are AppAboutItem and AppQuitItem of platform.h).
constexpr int AboutCommand = 0;
constexpr int NewGameItem = 2;
constexpr int ShowLeaderboardItem = 3;
constexpr int PauseResumeItem = 4;
constexpr int SoundItem = 5;
constexpr int ClearHighScoresItem = 6;
constexpr int EasyItem = 9;
constexpr int MediumItem = 10;
constexpr int HardItem = 11;

// Where a command sits: the application menu (built by the platform), one of
// the program's menus by its index in MenuTitles, or no menu at all.
constexpr int ApplicationMenu = -1;
constexpr int NoMenu = -2;
inline constexpr std::array<const char*, 2> MenuTitles = {"Game", "Difficulty"};

struct MenuCommand {
    int identifier;
    int menu;
    // The item's text; empty when another part names it (the platform names
    // the application menu's items, the sound switch names its item).
    const char* text;
    const char* scriptName;  // in replay scripts
    bool separatorBefore;
};

// In the order of the menu bar, left to right, top to bottom.
inline constexpr std::array<MenuCommand, 11> MenuCommands = {{
    {AppAboutItem, ApplicationMenu, "", "about", false},
    {AppQuitItem, ApplicationMenu, "", "quit", false},
    {NewGameItem, 0, "New Game", "new-game", false},
    {ShowLeaderboardItem, 0, "Show Leaderboard", "leaderboard", true},
    {ClearHighScoresItem, 0, "Clear High Scores", "clear-scores", false},
    {PauseResumeItem, 0, "Pause/Resume Game", "pause", true},
    {SoundItem, 0, "", "sound", false},
    {EasyItem, 1, "Easy", "easy", false},
    {MediumItem, 1, "Medium", "medium", false},
    {HardItem, 1, "Hard", "hard", false},
    // Posted by the About item and acted on at the next fetch.
    {AboutCommand, NoMenu, "", "about-command", false},
}};

// The command of a script name, or null.
constexpr const MenuCommand* FindMenuCommand(std::string_view scriptName) {
    for (const MenuCommand& command : MenuCommands) {
        if (scriptName == command.scriptName) return &command;
    }
    return nullptr;
}
