// A whole game with the controller alone on the headless backend, played
// plain and recorded; the recording replays to the same frames.
#include "app/recording_setup.h"
#include "platform/recording/recorder.h"
#include "tests/pads/pad_fixture.h"
#include "tools/replay/run.h"
#include "tools/replay/state_json.h"

#include <sstream>

namespace pad_test {
namespace {

void ExpectTheWholeGame(const Player& player) {
    EXPECT_TRUE(player.Done()) << player.Report();
    EXPECT_TRUE(player.Failures().empty()) << player.Report();
    EXPECT_EQ(player.Screens(), WholeGameScreens()) << player.Report();
}

TEST_F(PadRun, AWholeGameWithTheControllerAlone) {
    VirtualPad pad;
    pad.Plug();
    Player player(pad, WholeGame(), &PadRun::Hand);
    EXPECT_EQ(Play(player), 0);
    ExpectTheWholeGame(player);

    // The name box, answered by the controller, took the name it offered.
    ASSERT_EQ(headless::Dialogs().size(), 1u);
    EXPECT_EQ(headless::Dialogs()[0].kind, "text");
    EXPECT_EQ(Leaderboard().substr(0, 10), "ANONYMOUS\n");
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A recorded game is played by its input alone (the test's hands would not
// be in the recording): Start on the title, a pause and a resume, an unplug
// that pauses and a controller plugged in again, then the ship held at the
// left edge, where the mines end the game; the name box, a restart.
const std::vector<Step>& RecordedGame() {
    using S = Screen;
    using A = Act;
    static const std::vector<Step> steps = {
        {S::Title, 2, A::PressStart},     {S::Play, 10, A::ReleaseStart},  {S::Play, 30, A::PressStart},
        {S::Play, 2, A::ReleaseStart},    {S::Pause, 3, A::PressStart},    {S::Pause, 2, A::ReleaseStart},
        {S::Play, 3, A::Unplug},          {S::Pause, 3, A::Plug},          {S::Pause, 3, A::PressStart},
        {S::Pause, 2, A::ReleaseStart},   {S::Play, 3, A::Stick, -32768},  {S::Dialog, 0, A::Stick, 0},
        {S::Dialog, 3, A::PressSouth},    {S::GameOver, 3, A::ReleaseSouth}, {S::GameOver, 3, A::PressStart},
        {S::Play, 3, A::ReleaseStart},    {S::Play, 3, A::Close},
    };
    return steps;
}

TEST_F(PadRun, AControllerGameRecordedReplaysExactly) {
    const std::string file = home_.path() + "/pad-game.zvr";
    ASSERT_EQ(recorded::StartRecordingInto(file, "pads"), recording::Started::Yes);

    // What the replay tool prints for each frame, as the game was played.
    std::vector<std::string> played;
    std::int64_t playFrames = 0;
    VirtualPad pad;
    pad.Plug();
    Player player(pad, RecordedGame(), &PadRun::Hand);
    const int status = Play(player, [&](const std::vector<headless::DrawCall>& calls) {
        const std::int64_t present = static_cast<std::int64_t>(played.size()) + 1;
        const std::int64_t now = headless::ClockMicros() / 1000;
        played.push_back(replay::IsPlayFrame(calls) ? replay::PlayFrameJson(++playFrames, present, now)
                                                    : replay::ScreenFrameJson(calls, present, now));
    });
    recording::StopRecording("ended");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(player.Done()) << player.Report();
    const std::vector<Screen> screens = {Screen::Title, Screen::Play,   Screen::Pause,    Screen::Play,
                                         Screen::Pause, Screen::Play,   Screen::Dialog,   Screen::GameOver,
                                         Screen::Title, Screen::Play};
    EXPECT_EQ(player.Screens(), screens) << player.Report();

    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    recording::Recording recording;
    ASSERT_TRUE(recorded::ReadGame(bytes, file, "pads", recording));
    replay::Script output;
    output.screens = true;
    testing::internal::CaptureStdout();
    const int replayed = replay::RunRecording(recording, file, output);
    std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
    EXPECT_EQ(replayed, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("{\"end\":\"exit\",\"status\":0,", 0), 0u) << lines.back();
    lines.pop_back();
    EXPECT_EQ(lines, played);
}

}  // namespace
}  // namespace pad_test
