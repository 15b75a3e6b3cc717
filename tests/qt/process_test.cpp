// What only a whole process shows: starting without a display, exit
// statuses, and that nothing is printed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Outcome {
    bool exited = false;  // ended by itself with an exit status
    int status = -1;
    std::string output;   // stdout and stderr
};

// The current environment without the display variables, plus extra.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool display = false;
        for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}) {
            display |= entry.rfind(name, 0) == 0;
        }
        if (!display) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

Outcome RunProcess(const std::vector<std::string>& command, const std::vector<std::string>& extraEnv) {
    Outcome outcome;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);

    std::vector<std::string> env = Environment(extraEnv);
    std::vector<char*> argv, envp;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return outcome;
    }
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    for (;;) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) outcome.output.append(buffer, static_cast<std::size_t>(n));
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(pipeFds[0]);
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) outcome.output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    outcome.exited = WIFEXITED(status);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

TEST(ProcessTest, WithoutAnyDisplaySetUpAnswersFalseQuietly) {
    const Outcome outcome = RunProcess({ZV_QT_PROBE, "setup"}, {});
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 11);
    EXPECT_EQ(outcome.output, "");
}

// A platform that cannot connect ends the process at once, status 0,
// without a word.
TEST(ProcessTest, UnreachableDisplayEndsQuietlyWithStatusZero) {
    const std::vector<std::vector<std::string>> environments = {
        {"QT_QPA_PLATFORM=xcb", "DISPLAY=:64999"},
        {"DISPLAY=:64999"},
        {"QT_QPA_PLATFORM=no-such-platform"},
    };
    for (const auto& env : environments) {
        const Outcome outcome = RunProcess({ZV_QT_PROBE, "setup"}, env);
        EXPECT_TRUE(outcome.exited) << env.front();
        EXPECT_EQ(outcome.status, 0) << env.front();
        EXPECT_EQ(outcome.output, "") << env.front();
    }
}

TEST(ProcessTest, ExitProcessEndsWithTheGivenStatus) {
    struct Case {
        const char* mode;
        int status;
    };
    for (const Case& c : {Case{"full", 3}, Case{"noshutdown", 4}}) {
        const Outcome outcome = RunProcess({ZV_QT_PROBE, c.mode}, {"QT_QPA_PLATFORM=offscreen"});
        EXPECT_TRUE(outcome.exited) << c.mode;
        EXPECT_EQ(outcome.status, c.status) << c.mode;
        EXPECT_EQ(outcome.output, "") << c.mode;
    }
}

TEST(ProcessTest, GameWithoutADisplayExitsZeroSilently) {
    const Outcome outcome = RunProcess({ZV_GAME_BINARY}, {});
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, "");
}

}  // namespace
