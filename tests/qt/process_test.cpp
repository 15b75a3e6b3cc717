// What only a whole process shows: starting without a display, exit
// statuses, what is printed, the command line and quit signals.
#include "platform/pads/pad_keys.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable. The declaration stays outside the
// unnamed namespace, because inside it the name would be a new variable of this file and not the C
// library's.
extern char** environ;

namespace {

// The defaults describe a run without an exit status: a failed pipe or spawn, a timeout and a
// death by signal all leave exited false and status -1. Tests therefore check exited as well as
// status.
struct Outcome {
    bool exited = false;  // ended by itself with an exit status
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
    std::string Output() const { return out + err; }
};

// The current environment without the display variables, plus extra.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    // The list has no count; a null pointer ends it.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool display = false;
        // Each name is matched at position 0 with its equals sign, so "DISPLAY=" drops DISPLAY=:0
        // but leaves WAYLAND_DISPLAY=wayland-0, which needs the entry of its own.
        for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}) {
            display |= entry.rfind(name, 0) == 0;
        }
        if (!display) env.push_back(entry);
    }
    // The inherited display variables are gone by now, so a value given in extra has no older
    // entry of the same name ahead of it.
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Appends what the descriptor holds now; false once it is at its end.
bool Collect(int fd, std::string& into) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) into.append(buffer, static_cast<std::size_t>(n));
    // A read of 0 means that no write end is open any more. A result of -1, as from an open but
    // empty non-blocking pipe, still counts as not at the end.
    return n != 0;
}

// Runs the command for at most 30 s. stdoutPath, when given, is opened as
// its standard output instead of a pipe; folder, when given, is its current
// folder.
Outcome RunProcess(const std::vector<std::string>& command, const std::vector<std::string>& extraEnv,
                   const char* stdoutPath = nullptr, const char* folder = nullptr) {
    Outcome outcome;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0) return outcome;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutPath != nullptr) {
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath, O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    }
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    if (folder != nullptr) posix_spawn_file_actions_addchdir_np(&actions, folder);

    std::vector<std::string> env = Environment(extraEnv);
    std::vector<char*> argv, envp;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return outcome;
    }
    fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
    fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    bool ended = false;
    while (!ended) {
        Collect(outPipe[0], outcome.out);
        Collect(errPipe[0], outcome.err);
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended && std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(outPipe[0]);
            close(errPipe[0]);
            return outcome;
        }
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Collect(outPipe[0], outcome.out);
    Collect(errPipe[0], outcome.err);
    close(outPipe[0]);
    close(errPipe[0]);
    outcome.exited = WIFEXITED(status);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Status 11 is the probe's own report that SetUpApplication returned false, so the call came back
// and did not end the process.
TEST(ProcessTest, WithoutAnyDisplaySetUpAnswersFalseQuietly) {
    const Outcome outcome = RunProcess({ZV_QT_PROBE, "setup"}, {});
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 11);
    EXPECT_EQ(outcome.Output(), "");
}

// A platform that cannot connect ends the process at once, status 0,
// without a word.
TEST(ProcessTest, UnreachableDisplayEndsQuietlyWithStatusZero) {
    // In setup mode the probe itself exits with 10 or 11 only, so a status of 0 shows that the
    // process ended inside SetUpApplication. The second entry names no platform and leaves that
    // choice to the backend.
    const std::vector<std::vector<std::string>> environments = {
        {"QT_QPA_PLATFORM=xcb", "DISPLAY=:64999"},
        {"DISPLAY=:64999"},
        {"QT_QPA_PLATFORM=no-such-platform"},
    };
    for (const auto& env : environments) {
        const Outcome outcome = RunProcess({ZV_QT_PROBE, "setup"}, env);
        EXPECT_TRUE(outcome.exited) << env.front();
        EXPECT_EQ(outcome.status, 0) << env.front();
        EXPECT_EQ(outcome.Output(), "") << env.front();
    }
}

TEST(ProcessTest, ExitProcessEndsWithTheGivenStatus) {
    struct Case {
        const char* mode;
        int status;
    };
    // Status 3 comes after ShutDownWindow and 4 with the window still open; both ways out must
    // keep the status and print nothing.
    for (const Case& c : {Case{"full", 3}, Case{"noshutdown", 4}}) {
        const Outcome outcome = RunProcess({ZV_QT_PROBE, c.mode}, {"QT_QPA_PLATFORM=offscreen"});
        EXPECT_TRUE(outcome.exited) << c.mode;
        EXPECT_EQ(outcome.status, c.status) << c.mode;
        EXPECT_EQ(outcome.Output(), "") << c.mode;
    }
}

// In the same surroundings the probe exits with 11; the game turns the missing display into a
// plain status 0.
TEST(ProcessTest, GameWithoutADisplayExitsZeroSilently) {
    const Outcome outcome = RunProcess({ZV_GAME_BINARY}, {});
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.Output(), "");
}

// The command line is answered before any display is touched: with a
// display that cannot be reached, a game that looked for it would end at
// once, silently, with status 0.
TEST(ProcessTest, CommandLineIsAnsweredWithoutADisplay) {
    // A folder of the test's own that is sure not to exist, whoever runs it.
    const test_support::TempFolder folder("zv-arguments");
    const std::string missing = folder / "missing/game.zvr";
    const std::string usage =
        "Usage: zorvander [--help | --version | [--fullscreen] [--record FILE [--force] | --watch FILE]]\n";
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;  // its beginning
        std::string err;  // the whole of it
    };
    const Case cases[] = {
        {{"--version"}, 0, "ZORVANDER 1.02\n", ""},
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"--version", "--help"}, 0, usage, ""},
        {{"--fullscreen", "--help"}, 0, usage, ""},
        {{"--full-screen"}, 2, "", "zorvander: unknown option '--full-screen' (try 'zorvander --help')\n"},
        {{"--fullscreen", "extra"}, 2, "", "zorvander: unexpected argument 'extra' (try 'zorvander --help')\n"},
        {{"-v"}, 2, "", "zorvander: unknown option '-v' (try 'zorvander --help')\n"},
        {{"level3"}, 2, "", "zorvander: unexpected argument 'level3' (try 'zorvander --help')\n"},
        {{"--version", "extra"}, 2, "", "zorvander: unexpected argument 'extra' (try 'zorvander --help')\n"},
        {{""}, 2, "", "zorvander: unexpected argument '' (try 'zorvander --help')\n"},
        {{"--record"}, 2, "", "zorvander: --record needs one file (try 'zorvander --help')\n"},
        {{"--watch", ""}, 2, "", "zorvander: --watch needs one file (try 'zorvander --help')\n"},
        {{"--watch", "a", "--watch", "b"}, 2, "", "zorvander: --watch needs one file (try 'zorvander --help')\n"},
        {{"--record", "a", "--watch", "b"}, 2, "",
         "zorvander: --record and --watch cannot be used together (try 'zorvander --help')\n"},
        {{"--watch", missing}, 2, "", "zorvander: cannot read " + missing + ": No such file or directory\n"},
        {{"--watch", "/"}, 2, "", "zorvander: cannot read /: Is a directory\n"},
        // A file without end is not read until memory runs out.
        {{"--watch", "/dev/zero"}, 2, "", "zorvander: cannot read /dev/zero: larger than any recording (64 MiB)\n"},
        {{"--record", missing}, 1, "",
         "zorvander: cannot write the recording " + missing + ": No such file or directory\n"},
        {{"--force"}, 2, "", "zorvander: --force goes with --record FILE (try 'zorvander --help')\n"},
        {{"--watch", "a", "--force"}, 2, "", "zorvander: --force goes with --record FILE (try 'zorvander --help')\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> command = {ZV_GAME_BINARY};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        const std::string name = c.arguments.front();
        const Outcome outcome = RunProcess(command, {"QT_QPA_PLATFORM=xcb", "DISPLAY=:64999"});
        EXPECT_TRUE(outcome.exited) << name;
        EXPECT_EQ(outcome.status, c.status) << name;
        if (c.out.empty()) {
            EXPECT_EQ(outcome.out, "") << name;
        } else {
            EXPECT_EQ(outcome.out.substr(0, c.out.size()), c.out) << name;
        }
        EXPECT_EQ(outcome.err, c.err) << name;
    }
    const Outcome help = RunProcess({ZV_GAME_BINARY, "--help"}, {});
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    for (const PadControlRow& row : PadControls) EXPECT_NE(help.out.find(row.buttons), std::string::npos) << row.buttons;
}

// A recording to watch is read and checked whole before any display is
// looked for: a bad one is refused with one line and status 2.
TEST(ProcessTest, WatchRefusesABadRecordingBeforeAnyDisplay) {
    const std::string header = "ZORVANDER recording 1\ngame 1.02\ndate 2026-12-16T10:20:30Z\ndifficulty Easy\ndigest\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"foreign", "PLAYER\n0\n", "not a ZORVANDER recording"},
        {"newer", "ZORVANDER recording 9\n", "a recording of a newer format (9); this game reads format 1"},
        {"damaged", header + "1 A1 h99\n", "line 6: damaged: the record \"h99\""},
        {"truncated", header + "1 A", "truncated: the last line is incomplete"},
    };
    const test_support::TempFolder folder("zv-watch");
    for (const Case& c : cases) {
        const std::string path = folder / (std::string(c.name) + ".zvr");
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        close(fd);
        const Outcome outcome = RunProcess({ZV_GAME_BINARY, "--watch", path}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=:64999"});
        EXPECT_TRUE(outcome.exited) << c.name;
        EXPECT_EQ(outcome.status, 2) << c.name;
        EXPECT_EQ(outcome.out, "") << c.name;
        EXPECT_EQ(outcome.err, "zorvander: " + path + ": " + c.error + "\n") << c.name;
    }
}

// A file within the size of a recording that would hold more than memory
// (a line of 600 million clock readings, here beyond a 1.5 GB address
// space) is refused with one line, not ended by the allocator.
TEST(ProcessTest, WatchRefusesARecordingBeyondMemory) {
    const test_support::TempFolder folder("zv-watch");
    const std::string path = folder / "endless.zvr";
    {
        std::ofstream out(path, std::ios::binary);
        out << "ZORVANDER recording 1\ngame 1.02\ndate 2026-12-16T10:20:30Z\ndifficulty Easy\ndigest\n"
            << std::string(std::size_t{60} << 20, '0') << "\n";
        ASSERT_TRUE(out.good());
    }
    const Outcome outcome = RunProcess({"/bin/sh", "-c", "ulimit -v 1500000 && exec \"$0\" --watch \"$1\"",
                                        ZV_GAME_BINARY, path},
                                       {"QT_QPA_PLATFORM=xcb", "DISPLAY=:64999"});
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "zorvander: " + path + ": too large to hold in memory\n");
}

// --record never takes an existing file without --force, and refuses it
// before any display is looked for; with --force the file is replaced by
// the new recording (here of a game without a display: it ends at once).
TEST(ProcessTest, RecordOntoAnExistingFileNeedsForce) {
    const test_support::TempFolder folder("zv-record");
    const std::string path = folder / "game.zvr";
    const std::string old = "an earlier recording\n";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, old.data(), old.size()), static_cast<ssize_t>(old.size()));
    close(fd);
    const auto contents = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    const Outcome refused = RunProcess({ZV_GAME_BINARY, "--record", path}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=:64999"});
    EXPECT_TRUE(refused.exited);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "zorvander: " + path + " already exists; add --force to replace it\n");
    EXPECT_EQ(contents(), old);

    const Outcome replaced = RunProcess({ZV_GAME_BINARY, "--record", path, "--force"}, {});
    EXPECT_TRUE(replaced.exited);
    EXPECT_EQ(replaced.status, 0);
    EXPECT_EQ(replaced.Output(), "");
    const std::string now = contents();
    EXPECT_EQ(now.substr(0, 22), "ZORVANDER recording 1\n");
    EXPECT_NE(now.find("\n.end exit 0 0 "), std::string::npos) << now;
}

// An answer that cannot be written is an error, not a silent success.
TEST(ProcessTest, VersionToAFullDiskFails) {
    // /dev/full can be opened for writing, but each write to it fails with ENOSPC.
    const Outcome outcome = RunProcess({ZV_GAME_BINARY, "--version"}, {}, "/dev/full");
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "zorvander: cannot write to standard output\n");
}

// The XDG rules ignore a relative base folder: none is taken from the
// current folder, where the libraries below the backend (the sound
// server's) would otherwise make their folders.
TEST(ProcessTest, RelativeXdgFoldersAreIgnored) {
    test_support::TempFolder current;
    const Outcome outcome =
        RunProcess({ZV_QT_PROBE, "sound"},
                   {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=runtime", "XDG_CONFIG_HOME=config",
                    "XDG_DATA_HOME=data", "XDG_CACHE_HOME=cache", "XDG_STATE_HOME=state"},
                   nullptr, current.path().c_str());
    EXPECT_TRUE(outcome.exited);
    EXPECT_TRUE(outcome.status == 5 || outcome.status == 6) << outcome.status;
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(current.path())) made.push_back(entry.path().filename());
    EXPECT_EQ(made, std::vector<std::string>{});
}

// SIGTERM, SIGINT and SIGHUP are the platform's quit requests, as Qt's quit
// event is: the Quit command; a dialog open when one comes closes as closed
// without OK, and the program then gets the Quit command; the end of the
// process (status 0, nothing printed) where the program asks for more after
// a signal. One ignored from the start (a background job's SIGINT, SIGHUP
// under nohup) stays ignored.
TEST(ProcessTest, QuitSignals) {
    struct Case {
        const char* mode;
        const char* signal;
        int status;
    };
    const Case cases[] = {
        {"signal", "TERM", 0},          {"signal", "INT", 0},          {"signal", "HUP", 0},
        {"signal-menu", "TERM", 24},    {"signal-menu", "INT", 24},    {"signal-menu", "HUP", 24},
        {"signal-dialog", "TERM", 28},  {"signal-dialog", "INT", 28},  {"signal-dialog", "HUP", 28},
        {"quit-dialog", "", 28},
        {"signal-ignored", "INT", 26},  {"signal-ignored", "HUP", 26},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunProcess({ZV_QT_PROBE, c.mode, c.signal}, {"QT_QPA_PLATFORM=offscreen"});
        EXPECT_TRUE(outcome.exited) << c.mode << " " << c.signal;
        EXPECT_EQ(outcome.status, c.status) << c.mode << " " << c.signal;
        EXPECT_EQ(outcome.Output(), "") << c.mode << " " << c.signal;
    }
}

}  // namespace
