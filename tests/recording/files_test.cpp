// The file a recording goes into: never an existing one, unless told to
// replace it, and then replaced whole, in one step (the replay tool's
// --record, through the recording set-up the game binary shares).
#include "tests/recording/recorded_runs.h"
#include "tools/replay/options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace recorded_runs;

// Sorts the names because a directory iterator gives them in no fixed order, so a caller can
// compare the whole list at once. A symbolic link is listed under its own name, not its target's.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(RecordedRuns, ARecordingNeverTakesAnExistingFileUnlessToldTo) {
    // What stands at the path before the run. The table below pairs each of the four with both
    // values of replace.
    enum class There { Nothing, File, Link, Folder };
    struct Case {
        const char* name;
        There there;
        bool replace;
        // 0 when the recording is made, 2 when something in the way is refused, 1 when the path
        // can't be written at all.
        int status;
        bool recorded;      // the path holds the new recording afterwards
        const char* error;  // after "zv-replay: "
    };
    // A folder gives the same error with and without replace: the hint to add --force appears only
    // where forcing would help.
    const std::vector<Case> cases = {
        {"a new file", There::Nothing, false, 0, true, ""},
        {"an existing file", There::File, false, 2, false, "PATH already exists; add --force to replace it\n"},
        {"a symbolic link", There::Link, false, 2, false, "PATH already exists; add --force to replace it\n"},
        {"an existing file, replaced", There::File, true, 0, true, ""},
        {"nothing there, replace asked", There::Nothing, true, 0, true, ""},
        {"a link, replaced by the recording", There::Link, true, 0, true, ""},
        {"a folder", There::Folder, true, 1, false, "cannot write the recording PATH: Is a directory\n"},
        {"a folder, no replace asked", There::Folder, false, 1, false, "cannot write the recording PATH: Is a directory\n"},
    };
    // Differs from anything a recording holds, so reading it back shows that the file was not
    // touched.
    const std::string old = "an earlier recording\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, so the listing at the end sees only what that case
        // left behind.
        const std::string folder = File(c.name);
        fs::create_directories(folder);
        const std::string path = folder + "/game.zvr";
        if (c.there == There::File) {
            WriteAll(path, old);
            // The mode is set explicitly so that the check after a replacement has a known value
            // to find, whatever the umask gives new files.
            ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        }
        // The target lies outside the case's folder, so the folder holds just the link and the
        // listing check stays the same for every case.
        if (c.there == There::Link) {
            WriteAll(File("target.zvr"), old);
            fs::create_symlink(File("target.zvr"), path);
        }
        if (c.there == There::Folder) fs::create_directories(path);
        const RunResult run = Captured([&] { return replay::RunScript(Parse("0 press Return 50\nf30 close\n"), path, c.replace); });
        EXPECT_EQ(run.status, c.status);
        std::string error = c.error;
        // The real path is known only at run time, so the table writes PATH for it. An empty error
        // has no PATH and stays empty, which then demands that nothing is printed.
        if (const std::size_t at = error.find("PATH"); at != std::string::npos) error.replace(at, 4, path);
        EXPECT_EQ(run.err, error.empty() ? "" : "zv-replay: " + error);
        if (c.recorded) {
            const std::vector<std::string> lines = Lines(ReadAll(path));
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), "ZORVANDER recording 1");
            EXPECT_EQ(lines.back().substr(0, 12), ".end exit 0 ");
            // Looks at the path itself without following it: the link must have given way to a
            // regular file, not been written through.
            EXPECT_FALSE(fs::is_symlink(path));
        } else if (c.there != There::Folder) {
            // A folder can't be read as a file, hence its exclusion above. For a refused link this
            // reads through to the target.
            EXPECT_EQ(ReadAll(path), old);
        }
        // Replacing swaps in a new file, yet the old one's permissions must carry over. The mask
        // drops the file type and leaves the mode bits.
        if (c.there == There::File && c.replace) {
            EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0640));
        }
        // Holds for both link cases, refused or replaced.
        if (c.there == There::Link) {
            EXPECT_EQ(ReadAll(File("target.zvr")), old) << "the link's file is left alone";
        }
        // Nothing else is left in the folder: no temporary file.
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"game.zvr"});
        // Runs for every case: removing a file that isn't there is no error. The next link case
        // then starts without a target.
        fs::remove(File("target.zvr"));
    }
}

TEST(ReplayOptions, ForceGoesWithRecord) {
    struct Case {
        std::vector<std::string> arguments;
        replay::Parsed parsed;
        // Checked for refused command lines too: the flag is still set when the parse as a whole
        // is Bad.
        bool force;
    };
    // The order of --force and --record does not matter, but --force without --record is refused,
    // also beside --recording.
    const std::vector<Case> cases = {
        {{"--record", "a.zvr", "--force", "s.replay"}, replay::Parsed::Run, true},
        {{"--force", "--record", "a.zvr", "s.replay"}, replay::Parsed::Run, true},
        {{"--record", "a.zvr", "s.replay"}, replay::Parsed::Run, false},
        {{"--force", "s.replay"}, replay::Parsed::Bad, true},
        {{"--force", "--recording", "a.zvr"}, replay::Parsed::Bad, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"zv-replay"};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        // The pointers are taken only once words is complete, since adding a word later could move
        // the strings and leave them dangling.
        for (std::string& word : words) argv.push_back(word.data());
        replay::Options options;
        EXPECT_EQ(replay::ParseOptions(static_cast<int>(argv.size()), argv.data(), options), c.parsed) << words[1];
        EXPECT_EQ(options.force, c.force) << words[1];
    }
}

// The numbers of --frames, --from and --every read as the script's own:
// a '+' and leading zeros pass; an empty value, spaces, other characters
// and a number beyond 64 bits are refused, never taken as 0 or the largest.
TEST(ReplayOptions, NumbersAreWholeAndInRange) {
    struct Case {
        std::string option;
        std::string value;
        std::optional<std::int64_t> read;  // nothing: refused
    };
    // The limits are tried from both sides: 9223372036854775807 is the largest 64-bit value and
    // passes, one more is refused. --frames takes 0, while --from starts at 1.
    const std::vector<Case> cases = {
        {"--frames", "300", 300},
        {"--frames", "0", 0},
        {"--frames", "+12", 12},
        {"--frames", "007", 7},
        {"--frames", "9223372036854775807", INT64_MAX},
        {"--frames", "", std::nullopt},
        {"--frames", " 5", std::nullopt},
        {"--frames", "5 ", std::nullopt},
        {"--frames", "-1", std::nullopt},
        {"--frames", "1e9", std::nullopt},
        {"--frames", "9223372036854775808", std::nullopt},
        {"--frames", "99999999999999999999", std::nullopt},
        {"--from", "1", 1},
        {"--from", "0", std::nullopt},
        {"--from", "", std::nullopt},
        {"--from", "99999999999999999999", std::nullopt},
        {"--every", "2", 2},
        {"--every", "", std::nullopt},
        {"--every", "-9223372036854775809", std::nullopt},
    };
    for (const Case& c : cases) {
        // Everything but the value is well formed, so a Bad result can only come from the value.
        std::vector<std::string> words = {"zv-replay", c.option, c.value, "s.replay"};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        replay::Options options;
        const replay::Parsed parsed = replay::ParseOptions(static_cast<int>(argv.size()), argv.data(), options);
        const std::string what = c.option + " '" + c.value + "'";
        EXPECT_EQ(parsed, c.read ? replay::Parsed::Run : replay::Parsed::Bad) << what;
        // After a refusal the options hold nothing worth comparing.
        if (!c.read) continue;
        // Picks the field that belongs to the option under test; whatever is neither --frames nor
        // --from counts as --every, so a new option in the table needs its own branch.
        const std::optional<std::int64_t> read = c.option == "--frames" ? options.frames
                                                 : c.option == "--from" ? options.from
                                                                        : options.every;
        EXPECT_EQ(read, c.read) << what;
    }
}

// An option given an empty value ("--home "$DIR"" with DIR unset) is
// refused, never run as if it had not been given.
TEST(ReplayOptions, EmptyValuesAreRefused) {
    const std::vector<std::vector<std::string>> cases = {
        {"--home", "", "s.replay"},
        {"--record", "", "s.replay"},
        {"--recording", ""},
    };
    for (const std::vector<std::string>& arguments : cases) {
        std::vector<std::string> words = {"zv-replay"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // An empty word still gets its own pointer, to an empty string, so the parser meets a
        // value that is present but empty rather than a missing one.
        for (std::string& word : words) argv.push_back(word.data());
        replay::Options options;
        EXPECT_EQ(replay::ParseOptions(static_cast<int>(argv.size()), argv.data(), options), replay::Parsed::Bad)
            << arguments[0];
    }
}

}  // namespace
