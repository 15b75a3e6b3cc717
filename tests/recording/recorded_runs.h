// What the tests of recorded games share: files read and written whole,
// runs of the whole program on the headless backend with their output and
// exit status captured, and a fixture giving each test a fresh home folder
// and a folder for its recordings.
#pragma once

#include "app/recording_setup.h"
#include "game/digest.h"
#include "game/session.h"
#include "platform/headless/headless.h"
#include "platform/recording/format.h"
#include "platform/recording/playback.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "records/records.h"
#include "tests/support/scoped_home.h"
#include "tests/support/temp_folder.h"
#include "tools/replay/run.h"
#include "tools/replay/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace recorded_runs {

namespace fs = std::filesystem;

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

inline recording::Expectations Expected() { return {"1.02", recorded::DigestFields()}; }

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// The state the program keeps from start to end, as a fresh process has it:
// each run here is a program of its own.
inline void FreshProgram() {
    gSession = GameSession{};
    ClearGameOverMarks();
    titleColourIndex = 0;
    titleFrameCounter = 0;
}

// Runs the program, set up by the caller, until it exits; its status.
inline int RunToExit() {
    try {
        RunProgram();
    } catch (const headless::ProgramExit& exit) {
        return exit.status;
    }
}

inline RunResult Captured(const std::function<int()>& run) {
    FreshProgram();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    RunResult o;
    o.status = run();
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}

inline replay::Script Parse(const std::string& text) {
    replay::Script script;
    std::string error;
    EXPECT_TRUE(replay::ParseScript(text, script, error)) << error;
    return script;
}

// A fresh home folder and a folder for the recordings, per test.
class RecordedRuns : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Home());
        homeSet_.emplace(Home());
    }
    void TearDown() override {
        headless::OnDialog({});
        headless::Reset();
        homeSet_.reset();
    }

    std::string Home() const { return work_ / "home"; }
    std::string File(const std::string& name) const { return work_ / name; }

    RunResult Record(const std::string& script, const std::string& file) {
        const replay::Script parsed = Parse(script);
        return Captured([&] { return replay::RunScript(parsed, file); });
    }

    // Replays the file with the script's output options; the file must be
    // accepted by the reader.
    RunResult Play(const std::string& file, const replay::Script& output = {}) {
        Read(file);
        return Captured([&] { return replay::RunRecording(recording_, file, output); });
    }

    // Watches the recording read last (by Play or Read) on the headless
    // backend, from a fresh backend with the given input queued, the rest
    // of the setups as given; returns the program's exit status and every
    // stop the playback reported. Every frame the backend presents is kept
    // in shown_.
    int Watch(std::vector<recording::PlaybackStop>& stops, const std::function<void()>& input = {},
              watching::WatchSetup watch = {}, recording::PlaybackSetup playback = {}) {
        FreshProgram();
        headless::Reset();
        shown_.clear();
        headless::OnPresent([this](const std::vector<headless::DrawCall>& calls) {
            shown_.push_back({headless::ClockMicros() / 1000, calls});
        });
        if (input) input();
        playback.onStop = [&](const recording::PlaybackStop& stop) {
            stops.push_back(stop);
            return 0;
        };
        recorded::StartWatching(recording_, std::move(playback), std::move(watch));
        const int status = RunToExit();
        recording::StopPlayback();
        headless::OnPresent({});
        return status;
    }

    // A frame the backend presented while watching, at its clock.
    struct Shown {
        std::int64_t atMs = 0;
        std::vector<headless::DrawCall> calls;
        bool Drawn() const { return std::any_of(calls.begin(), calls.end(), [](const auto& c) { return c.op == headless::Op::Clear; }); }
        bool Shows(const std::string& text) const {
            return std::any_of(calls.begin(), calls.end(), [&](const auto& c) { return c.op == headless::Op::Text && c.text == text; });
        }
    };
    // The presents of the program's own frames (every screen of the game
    // starts with ClearFrame; the watching's captions do not).
    std::int64_t ProgramFrames() const {
        return std::count_if(shown_.begin(), shown_.end(), [](const Shown& s) { return s.Drawn(); });
    }
    std::vector<Shown> shown_;

    // Reads the file into recording_; false (with a failure) when refused.
    bool Read(const std::string& file) {
        std::string error;
        const bool read = recording::ReadRecording(ReadAll(file), Expected(), recording_, error);
        EXPECT_TRUE(read) << file << ": " << error;
        return read;
    }

    test_support::TempFolder work_{"zv-record"};
    std::optional<test_support::ScopedHome> homeSet_;
    recording::Recording recording_;
};

}  // namespace recorded_runs
