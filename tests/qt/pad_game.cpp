// The whole game with the controller alone on the Qt backend (offscreen):
// the program runs with a virtual controller plugged in, and the player of
// tests/pads/pad_game.h follows its steps at every frame presented and,
// while the name box is up, every display refresh. A layer around the
// backend's services watches the frames and the name box; the program does
// not know. At the end it prints what it saw and exits 0 when the whole
// game went as the steps say, 1 otherwise. A ctest of its own, with a home
// folder of its own.
#include "platform/qt/qt_backend.h"
#include "platform/services.h"
#include "shell/commands.h"
#include "shell/shell.h"
#include "tests/pads/pad_game.h"
#include "tests/pads/virtual_pad.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using pad_test::Act;
using pad_test::Screen;

namespace {

// A game that stalls is closed after this many frames (about a minute).
constexpr int MaxPresents = 3600;

PlatformServices layer;
std::unique_ptr<pad_test::VirtualPad> pad;
std::unique_ptr<pad_test::Player> player;
std::string home;
int presents = 0;

const PlatformServices& Backend() { return BackendServices(); }

void Hand(Act act) {
    switch (act) {
        case Act::Close: qtbackend::GameWindowWidget()->close(); break;
        case Act::Leaderboard: qtbackend::FindMenuAction(ShowLeaderboardItem)->trigger(); break;
        default:
            std::fprintf(stderr, "pad game: this harness cannot do that step\n");
            std::abort();
    }
}

void WatchedPresentFrame() {
    Backend().presentFrame();
    std::vector<std::string> texts;
    for (const qtbackend::DrawnText& drawn : qtbackend::DrawnTexts()) texts.push_back(drawn.text);
    player->See(pad_test::ScreenOf(texts));
    if (++presents == MaxPresents) qtbackend::GameWindowWidget()->close();
}

// The player sees the box while it is up.
std::string WatchedAskForText(const std::string& title, const std::string& prompt, const std::string& initial) {
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (QApplication::activeModalWidget() != nullptr) player->See(Screen::Dialog);
    });
    watch.start(16);
    return Backend().askForText(title, prompt, initial);
}

std::string Leaderboard() {
    std::ifstream in(home + "/Library/Preferences/.leaderboard.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

[[noreturn]] void ReportedExitProcess(int status) {
    bool passed = status == 0 && player->Done() && player->Failures().empty() &&
                  player->Screens() == pad_test::WholeGameScreens();
    const std::string scores = Leaderboard();
    if (scores.rfind("ANONYMOUS\n", 0) != 0) {
        std::printf("the name box did not take the offered name: the leaderboard holds \"%s\"\n", scores.c_str());
        passed = false;
    }
    std::printf("exit status %d\n%s%s\n", status, player->Report().c_str(), passed ? "passed" : "FAILED");
    std::filesystem::remove_all(home);
    Backend().exitProcess(passed ? 0 : 1);
    std::abort();  // the backend's never returns
}

}  // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folder[] = "/tmp/zv-pad-game-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    home = folder;
    setenv("HOME", home.c_str(), 1);

    pad = std::make_unique<pad_test::VirtualPad>();
    pad->Plug();
    player = std::make_unique<pad_test::Player>(*pad, pad_test::WholeGame(), &Hand);
    layer = Backend();
    layer.presentFrame = &WatchedPresentFrame;
    layer.askForText = &WatchedAskForText;
    layer.exitProcess = &ReportedExitProcess;
    UsePlatformServices(&layer);
    RunProgram();
}
