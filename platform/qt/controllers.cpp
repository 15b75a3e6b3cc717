// Game controllers on the Qt backend: started with the keyboard, read when
// NextWindowEvent runs, and while a modal dialog is up by a timer: every
// display refresh while a controller is connected, a few times a second
// while none is, to notice one plugged in. An open menu of the bar is not
// read: what came meanwhile is read once it closes, and counts for nothing.
#include "platform/qt/internal.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

namespace qtbackend {

namespace {

constexpr int DialogPollMs = 16;
constexpr int DialogPlugPollMs = 250;

// A controller's Return, given to the dialog as the key would be: the
// focused widget first, then the dialog (its default button).
void PressReturn(QDialog& dialog) {
    QWidget* target = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    if (!dialog.isVisible()) return;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

}  // namespace

void ReadControllers(bool menuHeld) {
    Backend& s = State();
    s.controllers.Poll();
    if (menuHeld) s.controllers.HandOverWhileHeld(s.keys);
}

int ExecWithControllers(QDialog& dialog) {
    Backend& s = State();
    // What the controllers did before the dialog opened is not for it.
    s.controllers.Poll();
    s.controllers.HandOverWhileHeld(s.keys);
    QTimer timer;
    const auto pace = [&s, &timer] { timer.setInterval(s.controllers.Connected() ? DialogPollMs : DialogPlugPollMs); };
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&s, &dialog, &pace] {
        s.controllers.Poll();
        if (s.controllers.HandOverWhileHeld(s.keys) && dialog.isVisible()) PressReturn(dialog);
        pace();
    });
    pace();
    if (s.controllers.Started()) timer.start();
    return dialog.exec();
}

}  // namespace qtbackend
