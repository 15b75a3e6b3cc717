// The screens a frame can show, told apart by the heading it drew, for the
// tests that play whole games and follow where they are (the controller
// game, the soak).
#pragma once

#include "shell/settings.h"

#include <ostream>

namespace test_support {

enum class Screen { Title, Play, Pause, Summary, GameOver, Leaderboard, Dialog, Other };

inline const char* ScreenName(Screen screen) {
    switch (screen) {
        case Screen::Title: return "title";
        case Screen::Play: return "play";
        case Screen::Pause: return "pause";
        case Screen::Summary: return "summary";
        case Screen::GameOver: return "game over";
        case Screen::Leaderboard: return "leaderboard";
        case Screen::Dialog: return "dialog";
        case Screen::Other: return "other";
    }
    return "?";
}

// For the tests' messages.
inline void PrintTo(Screen screen, std::ostream* out) { *out << ScreenName(screen); }

// The waiting screen whose heading the frame drew (drew(text): whether it
// drew that text), else Other. The leaderboard is told before the game over
// that may stand behind it.
template <typename Drew>
Screen WaitingScreen(const Drew& drew) {
    struct Heading {
        const char* text;
        Screen screen;
    };
    static constexpr Heading headings[] = {
        {TitlePrompt, Screen::Title},           {PausedText, Screen::Pause},
        {"GAME LEADERBOARD", Screen::Leaderboard}, {"GAME OVER", Screen::GameOver},
        {"LEVEL COMPLETED", Screen::Summary},
    };
    for (const Heading& heading : headings) {
        if (drew(heading.text)) return heading.screen;
    }
    return Screen::Other;
}

}  // namespace test_support
