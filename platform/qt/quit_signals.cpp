// SIGTERM, SIGINT and SIGHUP (a desktop logging out, which sends SIGTERM and
// then at once SIGHUP to a session's processes; Ctrl+C in a terminal; the
// terminal closed) are quit requests of the platform. The handler only
// writes a byte to a pipe; a socket notifier reads it inside whichever Qt
// event loop runs (NextWindowEvent's, a menu's hold, a modal dialog's) and
// raises the flag that NextWindowEvent turns into the Quit command. A
// dialog open then closes as closed without OK, so that the program goes on
// to that command: a high score's name box ends, and the score is saved,
// before the program quits.
#include "platform/qt/internal.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace qtbackend {

namespace {

int signalPipe[2] = {-1, -1};

void OnQuitSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request.
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = saved;
}

// The modal dialog open, if any, closes as closed without OK, so that the
// program goes on to the Quit command; false when what is modal is not a
// dialog, which cannot be closed so.
bool CloseDialogForQuit() {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (dialog != nullptr) dialog->reject();
    return modal == nullptr || dialog != nullptr;
}

void DrainSignalPipe() {
    char buffer[64];
    while (read(signalPipe[0], buffer, sizeof buffer) > 0) {
    }
}

// Once per process. A signal that whoever started the game ignores (SIGINT
// of a background job, SIGHUP under nohup) stays ignored.
bool InstallHandlers() {
    if (signalPipe[0] >= 0) return true;
    if (pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return false;
    }
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old {};
        if (sigaction(number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
    }
    return true;
}

}  // namespace

void WatchQuitSignals() {
    Backend& s = State();
    if (s.app == nullptr || s.quitSignals != nullptr || !InstallHandlers()) return;
    s.quitSignals = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, s.app);
    QObject::connect(s.quitSignals, &QSocketNotifier::activated, s.quitSignals, [] {
        DrainSignalPipe();
        State().quitSignalled = true;
        if (!CloseDialogForQuit()) EndForQuitSignal();
    });
}

void RequestQuit() {
    PushRaw({RawKind::Menu, Key::Return, AppQuitItem});
    CloseDialogForQuit();
}

// Not ShutDownWindow: a modal dialog may be running on the stack. Through
// platform.h, so that a layer wrapped around the backend (a recording)
// sees the end too.
void EndForQuitSignal() {
    ::StopSoundOutput();
    ::ExitProcess(0);
}

}  // namespace qtbackend
