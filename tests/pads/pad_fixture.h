// The whole program on the headless backend with its controllers on and a
// virtual controller plugged in, played by a Player (pad_game.h).
#pragma once

#include "game/session.h"
#include "platform/headless/headless.h"
#include "records/records.h"
#include "shell/commands.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "tests/pads/pad_game.h"
#include "tests/pads/virtual_pad.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace pad_test {

inline std::vector<std::string> Texts(const std::vector<headless::DrawCall>& calls) {
    std::vector<std::string> texts;
    for (const headless::DrawCall& call : calls) {
        if (call.op == headless::Op::Text) texts.push_back(call.text);
    }
    return texts;
}

class PadRun : public ::testing::Test {
protected:
    void SetUp() override {
        previousHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", home_.path().c_str(), 1);
        NewProgram();
    }

    // A run as a program of its own: what lives as long as the program
    // starts afresh, and no leaderboard file.
    void NewProgram() {
        headless::Reset();
        ClearGameOverMarks();
        titleColourIndex = 0;
        titleFrameCounter = 0;
        std::filesystem::remove_all(home_.path() + "/Library");
    }

    void TearDown() override {
        headless::OnPresent({});
        headless::OnDialog({});
        headless::OnClock({});
        headless::Reset();
        if (previousHome_.empty()) {
            unsetenv("HOME");
        } else {
            setenv("HOME", previousHome_.c_str(), 1);
        }
    }

    // The clock read past any layer, so that a recording keeps only the
    // program's readings.
    static std::int64_t Now() { return headless::ClockMicros() / 1000; }

    // The harness's acts of the steps.
    static void Hand(Act act) {
        switch (act) {
            case Act::Close: headless::PushClose(Now()); break;
            case Act::Leaderboard: headless::PushMenu(Now(), ShowLeaderboardItem); break;
            case Act::FocusAway: headless::PushFocusLost(Now()); break;
            case Act::FocusBack: headless::PushFocusGained(Now()); break;
            default: break;
        }
    }

    // Runs the program until it ends, the player seeing every frame and,
    // while a dialog waits for the controller, every display refresh;
    // onFrame also sees every frame. A player that stalls is cut off by the
    // close button. The exit status.
    int Play(Player& player, const std::function<void(const std::vector<headless::DrawCall>&)>& onFrame = {}) {
        bool inDialog = false;
        std::int64_t presents = 0;
        headless::OnPresent([&](const std::vector<headless::DrawCall>& calls) {
            inDialog = false;
            player.See(ScreenOf(Texts(calls)));
            if (onFrame) onFrame(calls);
            if (++presents == MaxPresents) headless::PushClose(Now());
        });
        headless::OnDialog([&](const headless::DialogRecord&) {
            inDialog = true;
            player.See(Screen::Dialog);
        });
        headless::OnClock([&](std::int64_t) {
            if (inDialog && !headless::WindowIsKey()) player.See(Screen::Dialog);
        });
        headless::EnableControllers(true);
        const int status = test_support::RunProgramToEnd();
        headless::OnPresent({});
        headless::OnDialog({});
        headless::OnClock({});
        return status;
    }

    std::string Leaderboard() const {
        std::ifstream in(home_.path() + "/Library/Preferences/.leaderboard.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static constexpr std::int64_t MaxPresents = 20000;

    test_support::TempFolder home_{"zv-pads"};
    std::string previousHome_;
};

}  // namespace pad_test
