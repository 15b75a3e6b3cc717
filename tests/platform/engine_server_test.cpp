// The sound engine on a real sound server, a private PulseAudio with a null
// sink, and what the engine does when that server goes away.
#include "platform/audio/engine.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The environment of a client of the private server: its files (libpulse
// writes a cookie into the home folder) go into the server's folder, not
// into the home of the user running the tests.
std::vector<std::pair<std::string, std::string>> ClientEnvironment(const std::string& folder) {
    return {{"HOME", folder}, {"XDG_RUNTIME_DIR", folder}};
}

// Why a server's socket in folder cannot be reached, or "": a server
// address is a list parted by spaces, and a Unix socket's path is short.
std::string UnnameableSocket(const test_support::TempFolder& folder) {
    const std::string socket = (folder / "native").string();
    if (socket.find_first_of(" \t\n") != std::string::npos) {
        return "the temporary folder's path has a space, which a PulseAudio server address cannot hold: " + socket;
    }
    if (socket.size() >= sizeof(sockaddr_un{}.sun_path)) {
        return "the temporary folder's path is too long for a socket: " + socket;
    }
    return "";
}

// A PulseAudio server of the test's own, reached at socket(); its output
// thrown away.
class SoundServer {
public:
    explicit SoundServer(const test_support::TempFolder& folder)
        : folder_(folder.path()), socket_((folder / "native").string()) {
        Start();
    }
    // Starts the server (again, after Kill: a restart at the same socket).
    void Start() {
        const std::string home = "HOME=" + folder_;
        const std::string runtime = "XDG_RUNTIME_DIR=" + folder_;
        const std::string path = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "");
        const std::string protocol = "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_;
        std::vector<std::string> args = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                         "--use-pid-file=no", "--load=module-null-sink", protocol};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {home, runtime, path};
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "pulseaudio", &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~SoundServer() { Kill(); }

    // Waits until the server takes connections; false if it does not.
    bool Ready() const {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_.c_str());
        for (int i = 0; i < 500 && pid_ > 0; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const bool up = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            close(fd);
            if (up) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // The server's playback streams, one line each (pactl's short list).
    std::string Streams() const {
        std::string command;
        for (const auto& [name, value] : ClientEnvironment(folder_)) command += name + "=" + value + " ";
        command += "pactl -s unix:" + socket_ + " list short sink-inputs 2>/dev/null";
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, p)) out += buffer;
            pclose(p);
        }
        return out;
    }
    // Ends the server at once, as a crash or a restart of the user's sound
    // server does.
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    const std::string& socket() const { return socket_; }

private:
    std::string folder_;
    std::string socket_;
    pid_t pid_ = -1;
};

std::vector<std::uint8_t> ConstantImage(int frames) {
    std::vector<std::uint8_t> b;
    auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    };
    auto tag = [&b](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    put(38 + 2 * frames, 4);
    tag("WAVE");
    tag("fmt ");
    put(18, 4);
    put(1, 2);
    put(1, 2);
    put(44100, 4);
    put(88200, 4);
    put(2, 2);
    put(16, 2);
    put(0, 2);
    tag("data");
    put(2 * frames, 4);
    for (int i = 0; i < frames; ++i) put(1000, 2);
    return b;
}

// The child's engine is a client of the server at socket.
void UseServer(const std::string& socket) {
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    for (const auto& [name, value] : ClientEnvironment(std::filesystem::path(socket).parent_path().string())) {
        setenv(name.c_str(), value.c_str(), 1);
    }
}

// The byte that came through a pipe, or 0 if none came within timeout.
char ReceiveByte(int fd, std::chrono::milliseconds timeout) {
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    return poll(&p, 1, static_cast<int>(timeout.count())) == 1 && read(fd, &c, 1) == 1 ? c : 0;
}

bool Receive(int fd, std::chrono::milliseconds timeout) { return ReceiveByte(fd, timeout) != 0; }

// The child's side: the engine on the server, a long voice playing; told
// that the server is gone, it stops the sound output and ends.
[[noreturn]] void PlayThenStop(const std::string& socket, int toParent, int fromParent) {
    UseServer(socket);
    if (!audio::StartEngine(true)) _exit(3);
    const std::vector<std::uint8_t> image = ConstantImage(44100 * 10);
    if (!audio::LoadSoundFromImage(1, image.data(), image.size())) _exit(4);
    audio::StartVoice(1, true);
    if (!audio::DeviceRunning()) _exit(5);
    if (write(toParent, "p", 1) != 1) _exit(6);
    if (!Receive(fromParent, 20s)) _exit(7);
    // The player quits a while later, once the device has noticed the loss.
    std::this_thread::sleep_for(500ms);
    audio::StopSoundOutput();
    _exit(0);
}

// The child's exit status, or -1 if it has not ended within timeout.
int WaitForChild(pid_t child, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

// A private server, the pipes to and from a child, and the child: each test
// runs its engine in a child, which a server that goes away may leave hung.
class EngineOnSoundServer : public ::testing::Test {
protected:
    using Child = void (*)(const std::string& socket, int toParent, int fromParent);

    void SetUp() override {
        if (!OnPath("pulseaudio") || !OnPath("pactl")) GTEST_SKIP() << "pulseaudio is not installed";
        if (const std::string why = UnnameableSocket(folder); !why.empty()) GTEST_SKIP() << why;
        server.emplace(folder);
        ASSERT_TRUE(server->Ready()) << "the private sound server did not start";
        ASSERT_EQ(pipe(up), 0);
        ASSERT_EQ(pipe(down), 0);
    }
    void TearDown() override {
        for (int fd : {up[0], up[1], down[0], down[1]}) {
            if (fd >= 0) close(fd);
        }
    }
    // Starts the child; false if it cannot be.
    bool StartChild(Child body) {
        child = fork();
        if (child == 0) body(server->socket(), up[1], down[0]);
        return child > 0;
    }
    // The child's exit status; -1, with the child killed, if it has not
    // ended within timeout.
    int EndOfChild(std::chrono::milliseconds timeout) {
        const int status = WaitForChild(child, timeout);
        if (status == -1) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        return status;
    }

    test_support::TempFolder folder{"zv-pulse"};
    std::optional<SoundServer> server;
    int up[2] = {-1, -1};
    int down[2] = {-1, -1};
    pid_t child = -1;
};

}  // namespace

// The user's sound server goes away (a crash, a restart) while an effect
// plays: quitting the game must still close the sound output.
TEST_F(EngineOnSoundServer, StoppingTheOutputAfterTheServerWentAwayReturns) {
    ASSERT_TRUE(StartChild(PlayThenStop));
    const bool playing = Receive(up[0], 20s);
    // Some of the effect played, as when the server goes away mid-game.
    if (playing) std::this_thread::sleep_for(500ms);
    const std::string streams = playing ? server->Streams() : "";
    server->Kill();
    EXPECT_EQ(write(down[1], "k", 1), 1);
    const int status = EndOfChild(10s);
    ASSERT_TRUE(playing) << "the engine did not play on the server (child status " << status << ")";
    EXPECT_FALSE(streams.empty()) << "the engine's device is not a stream of the private server";
    ASSERT_NE(status, -1) << "StopSoundOutput was still blocked 10 s after the sound server went away";
    EXPECT_EQ(status, 0);
}

namespace {

// The backend's rest timer, run by hand: when the engine last asked to be
// called, and how often.
Clock::time_point gRestCallDue{};
int gRestCallsAsked = 0;

void RunRestTimerFor(std::chrono::milliseconds span) {
    const auto end = Clock::now() + span;
    while (Clock::now() < end) {
        if (gRestCallDue != Clock::time_point{} && Clock::now() >= gRestCallDue) {
            gRestCallDue = {};
            audio::RestWhenSilent();
        }
        std::this_thread::sleep_for(5ms);
    }
}

// The child's side: plays; once the server is gone, runs the rest timer a
// while and says whether the engine still asks for it (a lost device must
// not keep it firing); once the server is back, plays again and says
// whether the device runs; told to, stops the output.
[[noreturn]] void PlayAcrossARestart(const std::string& socket, int toParent, int fromParent) {
    UseServer(socket);
    if (!audio::StartEngine(true)) _exit(3);
    audio::AskForRestCalls([](int delayMs) {
        gRestCallDue = Clock::now() + std::chrono::milliseconds(delayMs);
        ++gRestCallsAsked;
    });
    // A second of sound, the server gone half-way through it.
    const std::vector<std::uint8_t> image = ConstantImage(44100);
    if (!audio::LoadSoundFromImage(1, image.data(), image.size())) _exit(4);
    audio::StartVoice(1, true);
    if (!audio::DeviceRunning() || write(toParent, "p", 1) != 1) _exit(5);
    if (!Receive(fromParent, 20s)) _exit(7);
    RunRestTimerFor(4s);
    const int asked = gRestCallsAsked;
    RunRestTimerFor(2s);
    if (write(toParent, gRestCallsAsked == asked ? "w" : "a", 1) != 1 || !Receive(fromParent, 20s)) _exit(7);
    audio::StartVoice(1, true);
    if (write(toParent, audio::DeviceRunning() ? "r" : "n", 1) != 1 || !Receive(fromParent, 20s)) _exit(7);
    audio::StopSoundOutput();
    _exit(0);
}

}  // namespace

// The user's sound server restarts during a game: the effects after it are
// heard again, and while it is gone nothing keeps waking the game.
TEST_F(EngineOnSoundServer, TheSoundComesBackWhenTheServerDoes) {
    ASSERT_TRUE(StartChild(PlayAcrossARestart));
    const char playing = ReceiveByte(up[0], 20s);
    if (playing) std::this_thread::sleep_for(500ms);
    server->Kill();
    EXPECT_EQ(write(down[1], "k", 1), 1);
    const char waited = ReceiveByte(up[0], 20s);
    server->Start();
    const bool back = server->Ready();
    EXPECT_EQ(write(down[1], "b", 1), 1);
    const char after = ReceiveByte(up[0], 20s);
    const std::string streams = after == 'r' ? server->Streams() : "";
    EXPECT_EQ(write(down[1], "q", 1), 1);
    const int status = EndOfChild(10s);

    ASSERT_EQ(playing, 'p') << "the engine did not play on the server (child status " << status << ")";
    ASSERT_TRUE(back) << "the sound server did not start again";
    ASSERT_NE(waited, 0) << "child status " << status;
    EXPECT_EQ(waited, 'w') << "with the server gone, the engine still asked for rest calls after 4 s";
    EXPECT_EQ(after, 'r') << "the device did not run for the first effect after the server came back";
    EXPECT_FALSE(streams.empty()) << "the restarted server has no stream of the engine";
    EXPECT_EQ(status, 0);
}
