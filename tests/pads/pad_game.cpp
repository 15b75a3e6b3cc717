/*
 * Plays a scripted game on a virtual controller and checks the game state on the way. See is given
 * one screen per frame, waits until the current step's screen has been shown for long enough,
 * tests the step's check against the copy of gSession kept from the step before, and has Do carry
 * out the act. The screens seen and the checks that failed pile up for Report; a failed check does
 * not stop the steps.
 */
#include "tests/pads/pad_game.h"

#include <algorithm>

namespace pad_test {

Screen ScreenOf(const std::vector<std::string>& texts) {
    // A text counts only if a whole entry equals it; the order of the texts does not matter.
    const Screen screen = test_support::WaitingScreen(
        [&](const char* text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); });
    // Other never leaves this function, so a frame without a known heading can satisfy steps that
    // wait for Play.
    return screen == Screen::Other ? Screen::Play : screen;
}

// A check looks back exactly one step: the ship's x when Right is released is compared with its x
// when Right was pressed.
const std::vector<Step>& WholeGame() {
    using S = Screen;
    using A = Act;
    // Built on the first call and kept until the program ends, so a Player can hold a reference to
    // it.
    static const std::vector<Step> steps = {
        {S::Title, 2, A::PressStart},
        // Start stays Return into play: released there, it pauses nothing.
        {S::Play, 10, A::ReleaseStart},
        {S::Play, 2, A::PressRight},
        {S::Play, 20, A::ReleaseRight, 0, "the d-pad moves the ship right",
         [](const GameSession& b, const GameSession& n) { return n.shipX > b.shipX; }},
        {S::Play, 2, A::Stick, -30000},
        {S::Play, 20, A::Stick, 0, "the stick moves it left",
         [](const GameSession& b, const GameSession& n) { return n.shipX < b.shipX; }},
        {S::Play, 2, A::Stick, -5000},
        {S::Play, 20, A::Stick, 0, "a stick inside the dead zone leaves it",
         [](const GameSession& b, const GameSession& n) { return n.shipX == b.shipX; }},
        // Past the grace period of the level's start.
        {S::Play, 120, A::PressSouth},
        {S::Play, 3, A::ReleaseSouth, 0, "South drops one charge",
         [](const GameSession& b, const GameSession& n) { return n.chargesDropped == b.chargesDropped + 1; }},
        {S::Play, 2, A::PressStart},
        {S::Play, 2, A::ReleaseStart},
        {S::Pause, 3, A::PressStart},
        {S::Pause, 2, A::ReleaseStart},
        {S::Play, 3, A::Unplug},
        {S::Pause, 3, A::Plug},
        {S::Pause, 3, A::PressStart},
        {S::Pause, 2, A::ReleaseStart},
        {S::Play, 3, A::ClearSea},
        {S::Summary, 3, A::PressSouth},
        {S::Play, 3, A::ReleaseSouth, 0, "the next level",
         [](const GameSession& b, const GameSession& n) { return b.level == 1 && n.level == 2; }},
        {S::Play, 3, A::EndGame},
        // The name box's OK; the press is the box's alone, so the game-over
        // screen stays while South is still held.
        {S::Dialog, 0, A::PressSouth},
        {S::GameOver, 3, A::ReleaseSouth},
        {S::GameOver, 3, A::PressStart},
        {S::Play, 3, A::ReleaseStart, 0, "a new game",
         [](const GameSession&, const GameSession& n) { return !n.gameOver && n.level == 1; }},
        {S::Play, 3, A::Close},
    };
    return steps;
}

// The second Title has no step in WholeGame, which goes from GameOver to Play, but See records it
// all the same.
const std::vector<Screen>& WholeGameScreens() {
    using S = Screen;
    static const std::vector<Screen> screens = {S::Title, S::Play,    S::Pause, S::Play,  S::Pause,
                                                S::Play,  S::Summary, S::Play,  S::Dialog, S::GameOver,
                                                S::Title, S::Play};
    return screens;
}

// The pad and the steps are held by reference and must outlive the player. The first step's check
// would compare with gSession as it is here.
Player::Player(VirtualPad& pad, const std::vector<Step>& steps, std::function<void(Act)> hand)
    : pad_(pad), steps_(steps), hand_(std::move(hand)), atLastStep_(gSession) {}

void Player::See(Screen screen) {
    // Recorded before the early returns, so screens shown between steps or after the last one are
    // listed too.
    if (screens_.empty() || screens_.back() != screen) screens_.push_back(screen);
    // Another screen in between does not reset framesSeen_; the count goes on when the awaited
    // screen returns.
    if (Done() || screen != steps_[next_].screen) return;
    // With frames = 2 the calls that find 0 and 1 return and the third acts; with 0 the first one
    // acts.
    if (framesSeen_++ < steps_[next_].frames) return;
    const Step& step = steps_[next_];
    // A step with a check needs its expect text too, since a null one cannot be appended to the
    // message.
    if (step.check != nullptr && !step.check(atLastStep_, gSession)) {
        failures_.push_back(std::string("step ") + std::to_string(next_ + 1) + ": not so: " + step.expect);
    }
    // Moved on before the act, so if the act leads back into See, this step is not done twice.
    ++next_;
    framesSeen_ = 0;
    Do(step);
    // Copied after the act, so what the act changes at once, such as gameOver in EndGame, is
    // already in the next check's before state.
    atLastStep_ = gSession;
}

void Player::Do(const Step& step) {
    switch (step.act) {
        case Act::PressSouth: pad_.Button(SDL_CONTROLLER_BUTTON_A, true); break;
        case Act::ReleaseSouth: pad_.Button(SDL_CONTROLLER_BUTTON_A, false); break;
        case Act::PressStart: pad_.Button(SDL_CONTROLLER_BUTTON_START, true); break;
        case Act::ReleaseStart: pad_.Button(SDL_CONTROLLER_BUTTON_START, false); break;
        case Act::PressRight: pad_.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true); break;
        case Act::ReleaseRight: pad_.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false); break;
        case Act::Stick: pad_.Stick(step.value); break;
        case Act::Unplug: pad_.Unplug(); break;
        case Act::Plug: pad_.Plug(); break;
        case Act::ClearSea: ClearSea(); break;
        case Act::EndGame: gSession.gameOver = true; break;
        // These four go to the harness; an empty hand_ would throw here.
        case Act::Close:
        case Act::Leaderboard:
        case Act::FocusAway:
        case Act::FocusBack: hand_(step.act); break;
    }
}

std::string Player::Report() const {
    // next_ is the index of the step being waited for, so it is also the number done: at 4, the
    // fifth step is the one that did not come.
    std::string report = "steps done: " + std::to_string(next_) + " of " + std::to_string(steps_.size()) + "\nscreens:";
    for (const Screen screen : screens_) report += std::string(" ") + ScreenName(screen) + ",";
    for (const std::string& failure : failures_) report += "\n" + failure;
    return report + "\n";
}

}  // namespace pad_test
