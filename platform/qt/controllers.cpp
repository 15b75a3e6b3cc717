// Game controllers on the Qt backend: started with the keyboard, read when
// NextWindowEvent runs, and while a modal dialog is up by a timer that runs
// only while a controller is connected. An open menu of the bar is not
// read: what came meanwhile is read once it closes, and counts for nothing.
#include "platform/qt/internal.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

namespace qtbackend {

namespace {

constexpr int DialogPollMs = 16;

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
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&s, &timer, &dialog] {
        s.controllers.Poll();
        if (s.controllers.HandOverWhileHeld(s.keys) && dialog.isVisible()) PressReturn(dialog);
        if (!s.controllers.Connected()) timer.stop();
    });
    if (s.controllers.Connected()) timer.start(DialogPollMs);
    return dialog.exec();
}

}  // namespace qtbackend
