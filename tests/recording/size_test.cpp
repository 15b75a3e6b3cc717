// The size of a recording of a ten-minute game: a scripted player on the
// headless backend (starts, sweeps, drops charges, goes on after every
// summary and game over) recorded through the recording layer. Only
// changes are written, so it stays well under a megabyte; and it replays to
// its end, every frame's digest equal.
#include "app/recording_setup.h"
#include "platform/recording/format.h"
#include "tests/support/temp_folder.h"
#include "tools/replay/run.h"
#include "tools/replay/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string TenMinutes() {
    std::string script = "0 press Return 50\n";
    for (int t = 0; t < 600000; t += 100) {
        if (t % 700 == 0) script += std::to_string(t) + " press Return 60\n";
        if (t % 400 == 0) script += std::to_string(t + 5) + " press Space 40\n";
        if (t % 3000 == 0) script += std::to_string(t + 10) + (t / 3000 % 2 ? " press Left 1400\n" : " press Right 1400\n");
    }
    return script + "600000 close\n";
}

TEST(RecordingSize, TenMinutesOfPlayStayWellUnderAMegabyte) {
    const test_support::TempFolder folder("zv-record-size");
    setenv("HOME", folder.path().c_str(), 1);
    const std::string file = folder / "ten-minutes.zvr";

    replay::Script script;
    std::string error;
    ASSERT_TRUE(replay::ParseScript(TenMinutes(), script, error)) << error;
    testing::internal::CaptureStdout();
    const int recorded = replay::RunScript(script, file);
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_EQ(recorded, 0);
    ASSERT_NE(output.find("{\"end\":\"exit\",\"status\":0,\"present\":36000,\"nowMs\":600000}"), std::string::npos);

    const auto size = std::filesystem::file_size(file);
    RecordProperty("bytes", std::to_string(size));
    std::printf("a ten-minute recording: %ju bytes (%.1f per frame)\n", static_cast<std::uintmax_t>(size),
                static_cast<double>(size) / 36000.0);
    EXPECT_LT(size, 512u * 1024u);

    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    recording::Recording game;
    ASSERT_TRUE(recording::ReadRecording(bytes, {"1.02", recorded::DigestFields()}, game, error)) << error;
    testing::internal::CaptureStdout();
    const int played = replay::RunRecording(game, file, {});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), output);
    EXPECT_EQ(played, 0);
}

}  // namespace
