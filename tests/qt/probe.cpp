// Runs the backend through a start and an end, for the process tests:
//   probe setup              exit 10 when SetUpApplication succeeds, else 11
//   probe full               a window, a frame, shutdown, then exit 3
//   probe noshutdown         a window and a frame, then exit 4 without shutdown
//   probe sound              the sound output started, then exit 5 (6 when
//                            it could not start)
// and quit signals (SIGNAL is TERM, INT or HUP):
//   probe signal SIGNAL      the signal, then NextWindowEvent: exit 22 unless
//                            it gives the Quit command; asked again, the
//                            backend ends the process (else exit 21)
//   probe signal-menu SIGNAL the signal while a menu is open: exit 24 when
//                            NextWindowEvent gives the Quit command with the
//                            menu closed, else 25
//   probe signal-dialog SIGNAL  the signal while the name box is open,
//                            something typed: exit 28 when it ends as
//                            closed without OK (""), a dialog opened then
//                            ends at once and NextWindowEvent gives the
//                            Quit command; 23 when the box gave the text,
//                            29 when no Quit came, 30 or 31 when the
//                            second or the first dialog stayed open
//   probe quit-dialog        the same for Qt's quit event (the platform's
//                            quit request)
//   probe signal-ignored SIGNAL  the signal ignored from the start, then
//                            sent: exit 26 when nothing comes of it, else 27
#include "platform/platform.h"
#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <csignal>
#include <cstring>

namespace {

bool IsQuit(const ShellEvent& event) {
    return event.kind == ShellEventKind::MenuCommand && event.item == AppQuitItem;
}

// The next event that is not NoEvent, or NoEvent when none comes.
ShellEvent NextEvent() {
    for (int i = 0; i < 50; ++i) {
        const ShellEvent event = NextWindowEvent();
        if (event.kind != ShellEventKind::NoEvent) return event;
        SleepMs(10);
    }
    return {};
}

// The Quit command comes among the next events (a dialog's focus loss may
// come first).
bool QuitComes() {
    for (int i = 0; i < 50; ++i) {
        if (IsQuit(NextWindowEvent())) return true;
        SleepMs(10);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    const char* name = argc > 2 ? argv[2] : "TERM";
    const int number = std::strcmp(name, "INT") == 0 ? SIGINT : std::strcmp(name, "HUP") == 0 ? SIGHUP : SIGTERM;
    if (std::strcmp(mode, "signal-ignored") == 0) std::signal(number, SIG_IGN);
    const bool ok = SetUpApplication();
    if (std::strcmp(mode, "setup") == 0 || !ok) ExitProcess(ok ? 10 : 11);
    if (std::strcmp(mode, "sound") == 0) ExitProcess(StartSoundOutput() ? 5 : 6);

    if (!OpenGameWindow("probe") || !PrepareDrawingSystem() || !OpenGameScreen()) ExitProcess(12);
    BuildMenuBar();
    AddMenu("Game");
    AddMenuItem(2, "New Game");
    PrepareFont(0, "", 32, true);
    UseFont(0);
    if (BeginDrawing()) {
        ClearFrame(PackColour(0, 0, 0));
        DrawString("probe", 10, 10, PackColour(255, 255, 255));
        EndDrawing();
    }
    PresentFrame();
    NextWindowEvent();

    if (std::strcmp(mode, "signal") == 0) {
        std::raise(number);
        if (!IsQuit(NextEvent())) ExitProcess(22);
        NextWindowEvent();  // the Quit command was dropped
        ExitProcess(21);
    }
    if (std::strcmp(mode, "signal-menu") == 0) {
        QMenu* menu = qtbackend::MenuBarWidget()->actions().back()->menu();
        menu->popup(QPoint(10, 10));
        QTimer::singleShot(200, [number] { std::raise(number); });
        const bool quit = IsQuit(NextWindowEvent());
        ExitProcess(quit && !menu->isVisible() ? 24 : 25);
    }
    if (std::strcmp(mode, "signal-dialog") == 0 || std::strcmp(mode, "quit-dialog") == 0) {
        const bool signal = std::strcmp(mode, "signal-dialog") == 0;
        QTimer::singleShot(200, [signal, number] {
            if (signal) {
                std::raise(number);
            } else {
                QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
            }
        });
        auto* stayed = new QTimer;
        QObject::connect(stayed, &QTimer::timeout, [] { ExitProcess(31); });
        stayed->start(3000);
        if (!AskForText("probe", "a quit request comes while this is open", "typed").empty()) ExitProcess(23);
        QObject::disconnect(stayed, nullptr, nullptr, nullptr);
        QObject::connect(stayed, &QTimer::timeout, [] { ExitProcess(30); });
        ShowNotice("probe", "opened after the request");
        ExitProcess(QuitComes() ? 28 : 29);
    }
    if (std::strcmp(mode, "signal-ignored") == 0) {
        std::raise(number);
        ExitProcess(NextEvent().kind == ShellEventKind::NoEvent ? 26 : 27);
    }

    if (std::strcmp(mode, "noshutdown") == 0) ExitProcess(4);
    ShutDownWindow();
    ExitProcess(3);
}
