// Every screen of the game with the drawing cache and without it: the
// screen tour (screen_tour.h) run twice, each time in a process of its own
// that starts with nothing drawn before, once with the cache off and once
// with it on, at several scales. Every frame's back buffer is the same
// pixel for pixel, and the window shows every frame exactly.
#include "tests/qt/screen_tour.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <ostream>
#include <string>

namespace {

struct Case {
    const char* name;
    const char* shown;     // the field's shown size; "0x0": the window's
    const char* reshaped;  // the size the tour turns to for a while
    const char* textBudget;  // bytes for the kept texts; "0": the cache's own
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class CachedFrames : public ::testing::TestWithParam<Case> {};

// Runs the tour with the cache on or off; its frames, or nothing (with a
// failure) when the run failed.
std::optional<std::vector<tour::Frame>> Tour(const Case& c, bool cache, const std::string& folder) {
    const QString out = QString::fromStdString(folder) + (cache ? "/cached" : "/uncached");
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(ZV_SCREEN_TOUR),
                  {"--cache", cache ? "on" : "off", "--out", out, "--shown", c.shown, "--reshaped", c.reshaped,
                   "--text-budget", c.textBudget});
    const bool ended = process.waitForFinished(50000);
    EXPECT_TRUE(ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << "the tour with the cache " << (cache ? "on" : "off") << " (exit code " << process.exitCode() << ")";
    if (!ended) return std::nullopt;
    std::optional<std::vector<tour::Frame>> frames = tour::Read(out);
    EXPECT_TRUE(frames) << "no frames from the tour with the cache " << (cache ? "on" : "off");
    return frames;
}

TEST_P(CachedFrames, EveryScreenIsTheSameWithAndWithoutTheCache) {
    const test_support::TempFolder folder;
    const auto uncached = Tour(GetParam(), false, folder.path());
    const auto cached = Tour(GetParam(), true, folder.path());
    ASSERT_TRUE(uncached && cached);
    ASSERT_EQ(cached->size(), uncached->size());
    for (std::size_t i = 0; i < cached->size(); ++i) {
        const tour::Frame& expected = (*uncached)[i];
        const tour::Frame& frame = (*cached)[i];
        ASSERT_EQ(frame.step, expected.step);
        const std::optional<QPoint> at = expected.pixels.FirstDifference(frame.pixels);
        EXPECT_FALSE(at) << frame.step << ", frame " << frame.index << ": differs at device pixel "
                         << (at ? at->x() : 0) << "," << (at ? at->y() : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, CachedFrames,
                         ::testing::Values(Case{"InTheWindow", "0x0", "1440x1080", "0"},
                                           Case{"Twice", "1600x1200", "800x600", "0"},
                                           Case{"Fractional", "1440x1080", "600x450", "0"},
                                           Case{"BelowOne", "600x450", "1600x1200", "0"},
                                           // Kept texts forgotten all the time.
                                           Case{"SmallTextBudget", "0x0", "1600x1200", "65536"}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
