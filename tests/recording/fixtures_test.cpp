// Recordings made by version 1.02 of the game, kept in fixtures/: each
// still reads, replays to its saved output byte for byte (every frame's
// digest checked on the way), and is watched on the headless backend to
// the recorded end. Those made from a script record again, from that
// script, into the same bytes: only the date and the home folder's path
// may differ.
#include "tests/recording/recorded_runs.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {

using namespace recorded_runs;

struct SavedGame {
    const char* name;
    // How the saved output was printed: the script NAME.replay (which also
    // made the recording), or these options for a game played in a window.
    const char* outputOptions;
};

const std::vector<SavedGame>& SavedGames() {
    static const std::vector<SavedGame> games = {
        {"full_game", nullptr},
        {"menus_and_dialogs", nullptr},
        {"window_game", "every 50\nscreens\n"},
        {"window_about_then_sigterm", "every 10\nscreens\n"},
        {"window_menu_then_sigint", "every 10\nscreens\n"},
    };
    return games;
}

std::string FixturePath(const SavedGame& game, const std::string& extension) {
    return std::string(ZV_RECORDING_FIXTURES_DIR) + "/" + game.name + extension;
}

replay::Script OutputOf(const SavedGame& game) {
    return Parse(game.outputOptions ? game.outputOptions : ReadAll(FixturePath(game, ".replay")));
}

// The home folder the recording's program was given (its H record).
std::string RecordedHome(const recording::Recording& recording) {
    for (const recording::Result& result : recording.frames.at(0).results) {
        if (result.code == recording::LetterOf(recording::Service::HomeFolder)) return result.text;
    }
    return {};
}

std::string HomeToken(const std::string& home) {
    std::string token = " H";
    recording::AppendEscaped(token, home);
    return token + " ";
}

TEST_F(RecordedRuns, SavedGamesReplayToTheirSavedOutput) {
    for (const SavedGame& game : SavedGames()) {
        SCOPED_TRACE(game.name);
        const RunResult played = Play(FixturePath(game, ".zvr"), OutputOf(game));
        ASSERT_TRUE(recording_.end.has_value());
        EXPECT_EQ(played.status, recording_.end->status);
        EXPECT_EQ(played.err, "");
        EXPECT_TRUE(played.out == ReadAll(FixturePath(game, ".jsonl"))) << "the output differs from " << game.name
                                                                        << ".jsonl";
        EXPECT_NE(played.out.find("{\"end\":\"exit\",\"status\":0,"), std::string::npos);
    }
}

TEST_F(RecordedRuns, SavedGamesAreWatchedToTheirRecordedEnd) {
    for (const SavedGame& game : SavedGames()) {
        SCOPED_TRACE(game.name);
        ASSERT_TRUE(Read(FixturePath(game, ".zvr")));
        std::vector<recording::PlaybackStop> stops;
        const int status = Watch(stops);
        for (const recording::PlaybackStop& stop : stops) ADD_FAILURE() << "stopped: " << stop.message;
        EXPECT_EQ(status, recording_.end->status);
        EXPECT_EQ(ProgramFrames(), recording_.end->presents);
    }
}

TEST_F(RecordedRuns, SavedScriptsRecordTheSameBytesAgain) {
    for (const SavedGame& game : SavedGames()) {
        if (game.outputOptions) continue;
        SCOPED_TRACE(game.name);
        fs::remove_all(Home());
        fs::create_directories(Home());
        const std::string file = File(std::string(game.name) + ".again.zvr");
        ASSERT_EQ(Record(ReadAll(FixturePath(game, ".replay")), file).status, 0);

        ASSERT_TRUE(Read(FixturePath(game, ".zvr")));
        const std::string savedHome = HomeToken(RecordedHome(recording_));
        ASSERT_TRUE(Read(file));
        const std::string home = HomeToken(RecordedHome(recording_));
        std::vector<std::string> saved = Lines(ReadAll(FixturePath(game, ".zvr")));
        const std::vector<std::string> again = Lines(ReadAll(file));
        ASSERT_GT(saved.size(), 5u);
        ASSERT_EQ(saved.size(), again.size());
        // The date line and the home folder's path are the run's own.
        constexpr std::size_t DateLine = 2;
        saved[DateLine] = again[DateLine];
        const std::size_t at = saved[5].find(savedHome);
        ASSERT_NE(at, std::string::npos);
        saved[5].replace(at, savedHome.size(), home);
        for (std::size_t i = 0; i < saved.size(); ++i) {
            ASSERT_EQ(again[i], saved[i]) << "line " << i + 1;
        }
    }
}

}  // namespace
