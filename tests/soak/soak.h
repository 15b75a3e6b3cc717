// One run of the soak: the whole program on the headless backend, played by
// a seeded player, every invariant checked after every frame; or a saved
// script played again with the same checks.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace soak {

// What runs went through, to show how far the soak reaches.
struct Counts {
    std::int64_t runs = 0;
    std::int64_t presents = 0;
    std::int64_t playFrames = 0;
    std::array<std::int64_t, 3> playFramesAt{};  // by difficulty
    std::int64_t highestLevel = 0;
    std::int64_t titles = 0;     // title screens shown
    std::int64_t summaries = 0;  // level summaries
    std::int64_t gameOvers = 0;
    std::int64_t leaderboards = 0;  // leaderboard screens
    std::int64_t pauses = 0;
    std::int64_t names = 0;  // name boxes answered
    std::int64_t clearsAsked = 0;
    std::int64_t clearsDone = 0;
    std::int64_t aboutBoxes = 0;

    void Add(const Counts& other);
};

struct Outcome {
    bool failed = false;
    bool stopped = false;   // SIGINT, SIGTERM or SIGHUP ended the run
    std::string invariant;  // what broke
    std::int64_t present = 0;
    std::int64_t playFrame = 0;
    std::int64_t nowMs = 0;
    std::string script;  // the script of the run
    Counts counts;
};

// Where the run in progress is, for a report written as the process dies
// (a sanitizer's finding, a signal): plain data, readable from a handler.
struct Progress {
    bool running = false;
    std::uint64_t seed = 0;
    std::int64_t present = 0;
    std::int64_t playFrame = 0;
    std::int64_t nowMs = 0;
    char script[4096] = {};
};
extern Progress gProgress;

// The script a seed's run writes: folder/soak-SEED.replay.
std::string ScriptPath(const std::string& folder, std::uint64_t seed);

// Generates and plays the run of a seed. Its script is written line by line
// as the player decides, so it is complete whenever the run stops; it is
// removed after a run that passes unless keep is set. With frames set, the
// state after every frame of play goes to folder/soak-SEED.jsonl, as
// zv-replay prints it.
Outcome RunSeed(std::uint64_t seed, const std::string& folder, bool keep, bool frames = false);

// Plays a saved script with the same checks. The script must end the
// program (a generated one closes the window at its end).
Outcome RunSavedScript(const std::string& path);

}  // namespace soak
