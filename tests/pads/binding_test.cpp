// A controller button that stands for two keys (South: Space and Return;
// Start: P and Return) held from one screen into the next fires nothing by
// surprise, and a press the game window or a dialog had is spent until it
// is released. One program run per case, on the headless backend.
#include "tests/pads/pad_fixture.h"

namespace pad_test {
namespace {

using S = Screen;
using A = Act;

// One case is played by one Player. The screens are matched as a whole and in order, and they
// include those passed through without a step: the restart from the game-over screen lists a
// second Title although no step names it.
struct HoldCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Screen> screens;
};

// Compares with zero and not with the session before, so it fits only where the count began at
// zero. The summary case relies on that for its second level, after South was held down in the
// first.
bool NoCharge(const GameSession&, const GameSession& now) { return now.chargesDropped == 0; }
// Relative, because the ship may have moved already: in the last case Right is held for two frames
// of play before the focus goes.
bool Unmoved(const GameSession& before, const GameSession& now) { return now.shipX == before.shipX; }
// Sees only the moment of the check; a pause that came and went would show up as an extra Pause in
// the list of screens.
bool NotPaused(const GameSession&, const GameSession& now) { return !now.paused; }

// Holds that last long enough to pass the level's grace period, after which
// a charge could drop.
constexpr int PastGrace = 150;

// The game started with Start, released in play.
const Step StartOn = {S::Title, 1, A::PressStart};
// Ends the first hold of Start, so that a later press of South or Start is a fresh one. The cases
// about a held Start use a longer hold of their own instead.
const Step StartOff = {S::Play, 1, A::ReleaseStart};

// A two-key button stays bound to the key first asked for until it is released. South pressed on
// the title is taken as Return, so 150 frames of holding it in play drop nothing; South pressed in
// play is Space, so the summary stays up for 30 frames until a release and a new press close it.
// Each case finishes with Close, which lets the program end.
std::vector<HoldCase> Cases() {
    return {
        {"South on the title is Return there and in play",
         {{S::Title, 1, A::PressSouth}, {S::Play, PastGrace, A::ReleaseSouth, 0, "no charge", NoCharge},
          {S::Play, 1, A::Close}},
         {S::Title, S::Play}},
        {"Start on the title is Return there and in play",
         {StartOn, {S::Play, 30, A::ReleaseStart}, {S::Play, 30, A::Close, 0, "no pause", NotPaused}},
         {S::Title, S::Play}},
        {"South firing into the level summary stays Space there",
         {StartOn, StartOff, {S::Play, PastGrace, A::PressSouth}, {S::Play, 2, A::ClearSea},
          {S::Summary, 30, A::ReleaseSouth}, {S::Summary, 3, A::PressSouth},
          {S::Play, PastGrace, A::ReleaseSouth, 0, "no charge in the next level", NoCharge}, {S::Play, 1, A::Close}},
         {S::Title, S::Play, S::Summary, S::Play}},
        {"South on the leaderboard is Return there and in play",
         {StartOn, StartOff, {S::Play, 2, A::Leaderboard}, {S::Leaderboard, 2, A::PressSouth},
          {S::Play, PastGrace, A::ReleaseSouth, 0, "no charge", NoCharge}, {S::Play, 1, A::Close}},
         {S::Title, S::Play, S::Leaderboard, S::Play}},
        {"Start on the leaderboard is Return there and in play",
         {StartOn, StartOff, {S::Play, 2, A::Leaderboard}, {S::Leaderboard, 2, A::PressStart},
          {S::Play, 30, A::ReleaseStart}, {S::Play, 30, A::Close, 0, "no pause", NotPaused}},
         {S::Title, S::Play, S::Leaderboard, S::Play}},
        {"South firing when the game ends does not answer the name box",
         {StartOn, StartOff, {S::Play, PastGrace, A::PressSouth}, {S::Play, 2, A::EndGame},
          {S::Dialog, 10, A::ReleaseSouth}, {S::Dialog, 3, A::PressSouth}, {S::GameOver, 30, A::ReleaseSouth},
          {S::GameOver, 1, A::Close}},
         {S::Title, S::Play, S::Dialog, S::GameOver}},
        {"South in the name box does not restart from the game-over screen",
         {StartOn, StartOff, {S::Play, 2, A::EndGame}, {S::Dialog, 0, A::PressSouth},
          {S::GameOver, 30, A::ReleaseSouth}, {S::GameOver, 1, A::Close}},
         {S::Title, S::Play, S::Dialog, S::GameOver}},
        {"Start on the game-over screen restarts once and pauses nothing",
         {StartOn, StartOff, {S::Play, 2, A::EndGame}, {S::Dialog, 0, A::PressSouth},
          {S::GameOver, 2, A::ReleaseSouth}, {S::GameOver, 2, A::PressStart}, {S::Play, 30, A::ReleaseStart},
          {S::Play, 30, A::Close, 0, "no pause", NotPaused}},
         {S::Title, S::Play, S::Dialog, S::GameOver, S::Title, S::Play}},
        {"a d-pad press made while the window is not key moves nothing",
         {StartOn, StartOff, {S::Play, 2, A::FocusAway}, {S::Pause, 2, A::PressRight}, {S::Pause, 2, A::FocusBack},
          {S::Pause, 2, A::PressStart}, {S::Pause, 2, A::ReleaseStart},
          {S::Play, 20, A::ReleaseRight, 0, "the ship did not move", Unmoved}, {S::Play, 1, A::Close}},
         {S::Title, S::Play, S::Pause, S::Play}},
        {"a d-pad held when the window loses the focus is let go",
         {StartOn, StartOff, {S::Play, 2, A::PressRight}, {S::Play, 2, A::FocusAway}, {S::Pause, 2, A::FocusBack},
          {S::Pause, 2, A::PressStart}, {S::Pause, 2, A::ReleaseStart},
          {S::Play, 20, A::ReleaseRight, 0, "the ship did not move", Unmoved}, {S::Play, 1, A::Close}},
         {S::Title, S::Play, S::Pause, S::Play}},
    };
}

TEST_F(PadRun, AButtonHeldAcrossScreensFiresNothingBySurprise) {
    // The list lives as long as the loop, so the steps outlast the player that is given them.
    for (const HoldCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // SetUp prepares only the first case; the later ones need the marks, title counters and
        // leaderboard file of the case before cleared.
        NewProgram();
        VirtualPad pad;
        pad.Plug();
        Player player(pad, c.steps, &PadRun::Hand);
        EXPECT_EQ(Play(player), 0);
        // Needed beside the exit status: a stalled player is cut off by the close button after
        // MaxPresents frames, which is an ordinary way out.
        EXPECT_TRUE(player.Done()) << player.Report();
        EXPECT_TRUE(player.Failures().empty()) << player.Report();
        EXPECT_EQ(player.Screens(), c.screens) << player.Report();
    }
}

}  // namespace
}  // namespace pad_test
