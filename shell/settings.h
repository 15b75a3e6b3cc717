// Every fixed text and setting of the application shell, in one place.
#pragma once

#include "platform/platform.h"
#include "zv_version.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Window titles: "ZORVANDER v<version>", and the prefix of
// "ZORVANDER v<version> (<difficulty name>)".
inline constexpr char GameTitle[] = "ZORVANDER v" ZV_VERSION;
inline constexpr char GameTitlePrefix[] = "ZORVANDER v" ZV_VERSION " (";
inline constexpr std::array<const char*, 3> DifficultyNames = {
    "Easy Difficulty", "Medium Difficulty", "Hard Difficulty"};

// The page opened by "See My Other Apps".
inline constexpr char catalogueAddress[] = "https://www.example.com/zorvander/apps";

// Title screen lines.
inline constexpr char TitleText[] = "ZORVANDER";
inline constexpr char TitleByline[] = "by The ZORVANDER developers";
inline constexpr char TitleWebAddress[] = "www.example.com/zorvander";
inline constexpr char TitleKeysLine[] = "Use \u2190 \u2192 to move, space to fire";
inline constexpr char TitleRestartLine[] = "Press 'Q' to restart the current game";
inline constexpr char TitlePauseLine[] = "Press 'P' to pause the current game";
inline constexpr char TitleSoundLine[] = "Press 'S' to toggle sound on/off";
inline constexpr char TitlePrompt[] = "Press Return to Play";

// Pause screen lines.
inline constexpr char PausedText[] = "GAME PAUSED";
inline constexpr char ResumeText[] = "Press 'P' to Resume";

// The About box.
inline constexpr char AboutMessage[] = "ZORVANDER v" ZV_VERSION "\n(Intel)";
inline constexpr char AboutDetails[] =
    "\nA retro arcade game for macOS\nmade with great angst\n\r"
    "The ZORVANDER developers, 2026\n"
    "zorvander@example.com\n";
inline constexpr char AboutOkButton[] = "Ok";
inline constexpr char AboutAppsButton[] = "See My Other Apps";

// Sound item texts.
inline constexpr char SoundOnText[] = "Sound is On";
inline constexpr char SoundOffText[] = "Sound is Off";

// The six fonts, by number.
struct FontSetting {
    int size;
    bool bold;
};
// The desktop's user-interface font: the empty family (see PrepareFont).
inline constexpr char FontFamily[] = "";
inline constexpr std::array<FontSetting, 6> FontSettings = {{
    {116, true}, {32, true}, {64, true}, {16, true}, {14, false}, {12, false}}};

// Prepares fonts 0 to 5 as tabled above: at start-up, and in tests that
// draw screens without running it.
inline void PrepareGameFonts() {
    for (std::size_t i = 0; i < FontSettings.size(); ++i) {
        PrepareFont(static_cast<int>(i), FontFamily, FontSettings[i].size, FontSettings[i].bold);
    }
}

// Shortest frame of the play and pause steps and of a title screen pass.
inline constexpr std::int64_t FrameInterval = 16;
