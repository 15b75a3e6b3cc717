// Runs the whole program on the headless backend with scripted input and
// keeps a record of every presented frame.
#pragma once

#include "game/session.h"
#include "platform/headless/headless.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "sound/effects.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_home.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace shell_test {

enum class Screen { Title, Pause, Leaderboard, GameOver, Summary, Play };

inline const char* ScreenName(Screen s) {
    switch (s) {
        case Screen::Title: return "title";
        case Screen::Pause: return "pause";
        case Screen::Leaderboard: return "leaderboard";
        case Screen::GameOver: return "game over";
        case Screen::Summary: return "summary";
        case Screen::Play: return "play";
    }
    return "?";
}

inline bool HasText(const std::vector<headless::DrawCall>& calls, const std::string& text, int font = -1) {
    for (const auto& c : calls) {
        if (c.op == headless::Op::Text && c.text == text && (font < 0 || c.font == font)) return true;
    }
    return false;
}

inline Screen Classify(const std::vector<headless::DrawCall>& calls) {
    if (HasText(calls, "ZORVANDER", 0)) return Screen::Title;
    if (HasText(calls, "GAME PAUSED")) return Screen::Pause;
    if (HasText(calls, "GAME LEADERBOARD")) return Screen::Leaderboard;
    if (HasText(calls, "GAME OVER")) return Screen::GameOver;
    if (HasText(calls, "LEVEL COMPLETED")) return Screen::Summary;
    return Screen::Play;
}

// What the program showed and held at one PresentFrame.
struct Frame {
    int number = 0;  // 1-based, in the order presented
    Screen screen = Screen::Play;
    std::int64_t frameStart = 0;   // gSession.frameStart: the main-loop iteration it belongs to
    std::int64_t presentedAt = 0;  // NowMs once presented
    std::int64_t sleptBefore = 0;  // TotalSleptMs when presented
    std::vector<headless::DrawCall> calls;
    GameSession session;
    bool soundOn = true;
    std::string windowTitle;
    std::array<bool, 3> checks{};  // Easy, Medium, Hard
    std::string soundItem;
    int pauseEffects = 0;  // EffectPause builds so far
    int titleEffects = 0;  // EffectTitle builds so far
    std::size_t dialogs = 0;
    std::int64_t raises = 0;
};


class ShellScenario : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The images of the effects the shell builds, to recognise them later.
        ObserveEffectImages([](const std::uint8_t* image, std::size_t length) {
            Captured().assign(image, image + length);
        });
        SynthesizeEffect(EffectPause);
        PauseImage() = Captured();
        SynthesizeEffect(EffectTitle);
        TitleImage() = Captured();
        ObserveEffectImages({});
    }

    void SetUp() override {
        headless::Reset();
        homeSet_.emplace(home_.path());
        // The title colour lives as long as the program; each run is a new one.
        titleColourIndex = 0;
        titleFrameCounter = 0;

        headless::OnClock([this](std::int64_t) {
            previousMicros_ = currentMicros_;
            currentMicros_ = headless::ClockMicros();
        });
        headless::OnPresent([this](const std::vector<headless::DrawCall>& calls) { Presented(calls); });
        ObserveEffectImages([this](const std::uint8_t* image, std::size_t length) {
            std::vector<std::uint8_t> bytes(image, image + length);
            if (bytes == PauseImage()) ++pauseEffects_;
            if (bytes == TitleImage()) ++titleEffects_;
        });
    }

    void TearDown() override {
        ObserveEffectImages({});
        headless::OnPresent({});
        headless::OnClock({});
        headless::OnDialog({});
        headless::Reset();
        homeSet_.reset();
    }

    // A leaderboard whose lowest score is 100, so a game over with a score
    // of 0 asks for no name.
    void WriteFullLeaderboard() {
        const std::string folder = home_.path() + "/Library/Preferences";
        std::filesystem::create_directories(folder);
        std::ofstream out(folder + "/.leaderboard.txt", std::ios::binary);
        out << "A\n500\nB\n400\nC\n300\nD\n200\nE\n100\n";
    }

    // Runs the program until it ends; the exit status.
    int Run() { return test_support::RunProgramToEnd(); }

    // Called at the given frame's present (1-based), inside PresentFrame.
    void At(int frame, std::function<void()> action) { script_[frame].push_back(std::move(action)); }
    // Called at every present, after the scripted actions.
    void Each(std::function<void(const Frame&)> action) { each_ = std::move(action); }

    // Input at the current virtual time: fetched by the program's next event
    // fetches, in the order pushed.
    static void Press(Key key) { headless::PushKeyPress(NowMs(), key, 0); }
    static void Down(Key key) { headless::PushKey(NowMs(), key, true); }
    static void Up(Key key) { headless::PushKey(NowMs(), key, false); }
    static void Menu(int item) { headless::PushMenu(NowMs(), item); }

    // Return pressed before the first title pass: frame 1 is the only title
    // frame and play starts with frame 2.
    static void StartPlaying() { headless::PushKeyPress(0, Key::Return, 0); }

    // Brings the main loop into a state from the next frame on (call inside
    // a frame action). Game over needs a leaderboard the score cannot enter.
    static void Enter(Screen screen) {
        switch (screen) {
            case Screen::Pause: Menu(PauseResumeItem); break;
            case Screen::Leaderboard: Menu(ShowLeaderboardItem); break;
            case Screen::GameOver: gSession.gameOver = true; break;
            case Screen::Summary: ClearSea(); break;
            case Screen::Title: Menu(NewGameItem); break;
            case Screen::Play: break;
        }
    }

    // Every present then appears to take 1 ms instead of waiting for the next
    // refresh, so the program's own pacing shows in the clock.
    void FastPresents() { fastPresents_ = true; }

    std::vector<const Frame*> FramesOf(Screen screen) const {
        std::vector<const Frame*> out;
        for (const Frame& f : frames_) {
            if (f.screen == screen) out.push_back(&f);
        }
        return out;
    }
    const Frame& Last() const { return frames_.back(); }
    // The number of the first frame of that screen from the given one on; -1
    // when there is none.
    int FirstFrameOf(Screen screen, int from = 1) const {
        for (const Frame& f : frames_) {
            if (f.number >= from && f.screen == screen) return f.number;
        }
        return -1;
    }
    const Frame& F(int number) const { return frames_.at(static_cast<std::size_t>(number - 1)); }
    std::string Screens() const {
        std::string out;
        for (const Frame& f : frames_) {
            out += ScreenName(f.screen);
            out += ' ';
        }
        return out;
    }

    std::vector<Frame> frames_;
    int pauseEffects_ = 0;
    int titleEffects_ = 0;
    int maxFrames_ = 3000;

private:
    static std::vector<std::uint8_t>& Captured() {
        static std::vector<std::uint8_t> v;
        return v;
    }
    static std::vector<std::uint8_t>& PauseImage() {
        static std::vector<std::uint8_t> v;
        return v;
    }
    static std::vector<std::uint8_t>& TitleImage() {
        static std::vector<std::uint8_t> v;
        return v;
    }

    static bool Checked(int item) {
        const headless::MenuItemState* state = headless::FindMenuItem(item);
        return state != nullptr && state->checked;
    }

    void Presented(const std::vector<headless::DrawCall>& calls) {
        if (fastPresents_) headless::SetClockMicros(previousMicros_ + 1000);
        Frame f;
        f.number = static_cast<int>(frames_.size()) + 1;
        f.screen = Classify(calls);
        f.frameStart = gSession.frameStart;
        f.presentedAt = NowMs();
        f.sleptBefore = headless::TotalSleptMs();
        f.calls = calls;
        f.session = gSession;
        f.soundOn = SoundOn();
        f.windowTitle = headless::WindowTitle();
        f.checks = {Checked(EasyItem), Checked(MediumItem), Checked(HardItem)};
        const headless::MenuItemState* sound = headless::FindMenuItem(SoundItem);
        f.soundItem = sound ? sound->text : "(none)";
        f.pauseEffects = pauseEffects_;
        f.titleEffects = titleEffects_;
        f.dialogs = headless::Dialogs().size();
        f.raises = headless::RaiseCount();
        frames_.push_back(std::move(f));

        auto it = script_.find(frames_.back().number);
        if (it != script_.end()) {
            for (auto& action : it->second) action();
        }
        if (each_) each_(frames_.back());
        // A script that never ends the program closes the window instead.
        if (static_cast<int>(frames_.size()) == maxFrames_) headless::PushClose(NowMs());
    }

    // The run's home folder, so its leaderboard file never touches the real one.
    test_support::TempFolder home_{"zv-shell"};
    std::optional<test_support::ScopedHome> homeSet_;
    std::map<int, std::vector<std::function<void()>>> script_;
    std::function<void(const Frame&)> each_;
    bool fastPresents_ = false;
    std::int64_t previousMicros_ = 0;
    std::int64_t currentMicros_ = 0;
};

}  // namespace shell_test
