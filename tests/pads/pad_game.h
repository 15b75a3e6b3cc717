// A whole game played with a controller alone, written once and played on
// both backends: a table of steps (what the player does on which screen)
// and a player that follows it on a virtual controller while the program
// runs, checking the game state on the way.
#pragma once

#include "game/session.h"
#include "tests/pads/virtual_pad.h"
#include "tests/support/screens.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace pad_test {

using test_support::Screen;
using test_support::ScreenName;
// The screen a frame showed, from the texts it drew: play when it drew no
// heading.
Screen ScreenOf(const std::vector<std::string>& texts);

enum class Act {
    PressSouth, ReleaseSouth, PressStart, ReleaseStart, PressRight, ReleaseRight,
    Stick,     // the left stick to the step's value
    Unplug, Plug,
    ClearSea,  // the test's hand: the level is won
    EndGame,   // the test's hand: the last life is lost
    // The harness's, not the controller's:
    Close,        // the window's close button
    Leaderboard,  // the menu's Show Leaderboard
    FocusAway,    // another window becomes key
    FocusBack,    // the game window is key again
};

// What must hold before a step acts: the game state now against the state
// when the step before it acted.
using Check = bool (*)(const GameSession& before, const GameSession& now);

struct Step {
    Screen screen;  // waits for this screen,
    int frames;     // then lets this many more frames of it pass
    Act act;
    int value = 0;  // Stick
    const char* expect = nullptr;  // the check in words
    Check check = nullptr;
};

// Title, play (the d-pad, the stick and its dead zone, a charge), a pause
// and a resume with Start, an unplug that pauses and a controller plugged
// in again, a level summary, the name box at game over, a restart, and the
// close button. Buttons are held across screens on the way.
const std::vector<Step>& WholeGame();
// The screens it shows, each run of frames of one screen once.
const std::vector<Screen>& WholeGameScreens();

class Player {
public:
    // hand: does the harness's acts.
    Player(VirtualPad& pad, const std::vector<Step>& steps, std::function<void(Act)> hand);
    // At every frame presented, with the screen it showed, and while a modal
    // dialog is up (Screen::Dialog).
    void See(Screen screen);

    bool Done() const { return next_ == steps_.size(); }
    const std::vector<std::string>& Failures() const { return failures_; }
    // The screens seen, each run once.
    const std::vector<Screen>& Screens() const { return screens_; }
    // The steps done, the screens and the failures, for a failing test.
    std::string Report() const;

private:
    void Do(const Step& step);

    VirtualPad& pad_;
    const std::vector<Step>& steps_;
    std::function<void(Act)> hand_;
    std::size_t next_ = 0;
    int framesSeen_ = 0;  // of the next step's screen, since the last step
    GameSession atLastStep_;
    std::vector<std::string> failures_;
    std::vector<Screen> screens_;
};

}  // namespace pad_test
