// zv-scripted: a replay script played through the whole program on the Qt
// backend offscreen, and recorded, as zv-replay --record does on the
// headless backend; but the drawing, the fonts and so the text metrics are
// the Qt backend's, as in the game window. Its recordings show in an
// export exactly as a game played in the window would (README.md,
// "Pictures"). A layer around the backend gives the program a virtual
// clock (a present moves it to the next refresh of a 60 Hz display, a
// sleep by its milliseconds) and the script's input: its keys, menu
// commands and window events in time order, one event per call, and its
// dialog answers. Nothing is shown and no dialog opens.
//
//   zv-scripted --record FILE SCRIPT
//
// Inputs are timed in milliseconds (`f<N>` other than f0 is refused: this
// backend does not tell frames of play from the others). The run has a
// home folder of its own, removed at the end. Status: the program's own
// (0), 1 when the recording cannot be written, 2 for a bad command line or
// script, 3 when nothing ends the run within 1 000 000 frames; SIGINT,
// SIGTERM and SIGHUP end it at once.
#include "app/recording_setup.h"
#include "platform/common/key_table.h"
#include "platform/qt/qt_backend.h"
#include "platform/services.h"
#include "shell/shell.h"
#include "tools/replay/script.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* Program = "zv-scripted";
// As the replay tool: a run that nothing ends stops after this many frames.
constexpr std::int64_t MaxPresents = 1000000;
constexpr std::int64_t MicrosPerSecond = 1000000;
constexpr std::int64_t RefreshRate = 60;

struct Raw {
    headless::RawEvent event;
    bool fromDialog = false;  // a focus loss the window got back at once
};

struct Run {
    std::int64_t micros = 0;
    std::vector<Raw> raw;  // in time order, ties as written
    std::size_t next = 0;
    std::deque<ShellEvent> posted;
    // The dialogs' answers, each kind taken in order.
    std::deque<bool> yesNo;
    std::deque<std::string> texts;
    std::deque<int> buttons;
    KeyTable keys;
    bool key = true;  // the window is the key window
    std::string home;
    std::int64_t presents = 0;
};

Run& R() {
    static Run run;
    return run;
}

const PlatformServices& Inner() { return BackendServices(); }

std::int64_t Now() { return R().micros / 1000; }

// The next answer of a kind, or the default (false, "", the first button).
template <typename T>
T Take(std::deque<T>& answers) {
    if (answers.empty()) return T{};
    T answer = answers.front();
    answers.pop_front();
    return answer;
}

// A dialog takes the key window while it is up, as a modal box does: the
// program fetches the focus loss after it.
void DialogOpened() {
    Raw lost{{Now(), headless::RawKind::FocusLost, Key::Return, 0}, true};
    R().raw.insert(R().raw.begin() + static_cast<std::ptrdiff_t>(R().next), lost);
}

// ---------------------------------------------------------------- the layer's services

std::int64_t NowMs() { return Now(); }
void SleepMs(std::int64_t ms) { R().micros += std::max<std::int64_t>(ms, 0) * 1000; }
void RemoveHome() {
    std::error_code ignored;
    std::filesystem::remove_all(R().home, ignored);
}

// The backend turns quit signals into its Quit command, which the layer
// never fetches: from the first frame on they end the run at once. A run
// that nothing ends is cut off.
void WatchTheRun() {
    if (R().presents++ == 0) {
        for (const int number : {SIGINT, SIGTERM, SIGHUP}) std::signal(number, SIG_DFL);
    }
    if (R().presents < MaxPresents) return;
    std::fprintf(stderr, "%s: stopped after %lld frames: nothing ended the run\n", Program,
                 static_cast<long long>(MaxPresents));
    RemoveHome();
    Inner().exitProcess(3);
}

// The next refresh strictly after now, as the headless backend's clock.
void PresentFrame() {
    WatchTheRun();
    std::int64_t& micros = R().micros;
    std::int64_t tick = micros * RefreshRate / MicrosPerSecond;
    while (tick * MicrosPerSecond / RefreshRate <= micros) ++tick;
    micros = tick * MicrosPerSecond / RefreshRate;
}

void StartKeyboard() {
    Inner().startKeyboard();
    R().keys.ReleaseAll();
}

bool IsKeyHeld(Key key) { return R().key && R().keys.Held(key); }
bool WasKeyReleased(Key key) { return R().key && R().keys.TakeRelease(key); }
void PostMenuCommand(int identifier) { R().posted.push_back({ShellEventKind::MenuCommand, identifier}); }

ShellEvent NextWindowEvent() {
    Run& r = R();
    if (!r.posted.empty()) {
        const ShellEvent event = r.posted.front();
        r.posted.pop_front();
        return event;
    }
    if (r.next >= r.raw.size() || r.raw[r.next].event.atMs > Now()) return {};
    const Raw queued = r.raw[r.next++];
    const headless::RawEvent& raw = queued.event;
    switch (raw.kind) {
        case headless::RawKind::KeyDown: r.keys.Press(raw.key); return {};
        case headless::RawKind::KeyUp: r.keys.Release(raw.key); return {};
        case headless::RawKind::Menu: return {ShellEventKind::MenuCommand, raw.item};
        case headless::RawKind::Close: return {ShellEventKind::CloseRequested, 0};
        case headless::RawKind::FocusLost:
            r.key = queued.fromDialog;
            r.keys.ReleaseAll();
            return {ShellEventKind::FocusLost, 0};
        case headless::RawKind::FocusGained: r.key = true; return {};
        case headless::RawKind::Minimise: r.keys.ReleaseAll(); return {ShellEventKind::Minimised, 0};
    }
    return {};
}

bool AskYesNo(const std::string&, const std::string&) {
    DialogOpened();
    return Take(R().yesNo);
}

void ShowNotice(const std::string&, const std::string&) { DialogOpened(); }

std::string AskForText(const std::string&, const std::string&, const std::string&) {
    DialogOpened();
    return Take(R().texts);
}

int ShowAlert(const std::string&, const std::string&, const std::vector<std::string>&) {
    DialogOpened();
    return Take(R().buttons);
}

void OpenWithSystem(const std::string&) {}

void ExitProcess(int status) {
    RemoveHome();
    Inner().exitProcess(status);
}

// The backend's table with the layer's services in place of its own.
PlatformServices Layer() {
    PlatformServices layer = Inner();
    layer.nowMs = NowMs;
    layer.sleepMs = SleepMs;
    layer.presentFrame = PresentFrame;
    layer.startKeyboard = StartKeyboard;
    layer.isKeyHeld = IsKeyHeld;
    layer.wasKeyReleased = WasKeyReleased;
    layer.postMenuCommand = PostMenuCommand;
    layer.nextWindowEvent = NextWindowEvent;
    layer.askYesNo = AskYesNo;
    layer.showNotice = ShowNotice;
    layer.askForText = AskForText;
    layer.showAlert = ShowAlert;
    layer.openWithSystem = OpenWithSystem;
    layer.exitProcess = ExitProcess;
    return layer;
}

// ---------------------------------------------------------------- the script

bool Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    replay::Script script;
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    if (!replay::ParseScript(text.str(), script, error)) return false;
    Run& r = R();
    for (const replay::TimedInput& input : script.inputs) {
        if (input.afterFrame && *input.afterFrame != 0) {
            error = "inputs timed by play frame (f" + std::to_string(*input.afterFrame) + ") are not played here";
            return false;
        }
        headless::RawEvent event = input.event;
        event.atMs = input.atMs.value_or(0);
        r.raw.push_back({event});
        if (input.holdMs >= 0) r.raw.push_back({{event.atMs + input.holdMs, headless::RawKind::KeyUp, event.key, 0}});
    }
    std::stable_sort(r.raw.begin(), r.raw.end(), [](const Raw& a, const Raw& b) { return a.event.atMs < b.event.atMs; });
    for (const replay::DialogAnswer& answer : script.answers) {
        switch (answer.kind) {
            case replay::DialogAnswer::YesNo: r.yesNo.push_back(answer.yes); break;
            case replay::DialogAnswer::Text: r.texts.push_back(answer.text); break;
            case replay::DialogAnswer::Alert: r.buttons.push_back(answer.button); break;
        }
    }
    return true;
}

bool MakeHome() {
    // Absolute: the program takes no relative HOME. A TMPDIR that names no
    // folder is an error, not an exception.
    std::error_code error;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(error);
    if (error) return false;
    std::string pattern = std::filesystem::absolute(tmp / "zv-scripted.XXXXXX", error).string();
    if (error) return false;
    if (mkdtemp(pattern.data()) == nullptr) return false;
    R().home = pattern;
    return setenv("HOME", pattern.c_str(), 1) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "--record") {
        std::fprintf(stderr, "usage: %s --record FILE SCRIPT\n", Program);
        return 2;
    }
    std::string error;
    if (!Load(argv[3], error)) {
        std::fprintf(stderr, "%s: %s: %s\n", Program, argv[3], error.c_str());
        return 2;
    }
    if (!MakeHome()) {
        std::fprintf(stderr, "%s: cannot make a home folder\n", Program);
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qtbackend::UseSoundWithoutDevice();
    static const PlatformServices layer = Layer();
    UsePlatformServices(&layer);
    // The pictures' script makes its recordings afresh on every run.
    if (recorded::StartRecordingInto(argv[2], Program, true) != recording::Started::Yes) {
        RemoveHome();
        return 1;
    }
    RunProgram();
}
