// The sound output on the Qt backend: the engine on the default device,
// put to rest by a single-shot timer of Qt's event loop whenever the engine
// asks (see audio::RestWhenSilent). The timer fires in whichever loop runs
// (NextWindowEvent's, a modal dialog's, an open menu's), so the device also
// rests behind a dialog, and it is armed only while the device runs. Or,
// when asked, the engine without a device, mixed on request.
#include "platform/audio/engine.h"
#include "platform/qt/internal.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace qtbackend {

namespace {

// Owned by the application object, so it goes with it.
QPointer<QTimer> restTimer;
bool withoutDevice = false;

void CallRestLater(int delayMs) {
    if (restTimer.isNull()) {
        if (State().app == nullptr) return;
        restTimer = new QTimer(State().app);
        restTimer->setSingleShot(true);
        restTimer->setTimerType(Qt::CoarseTimer);
        QObject::connect(restTimer.data(), &QTimer::timeout, [] { audio::RestWhenSilent(); });
    }
    restTimer->start(delayMs);
}

}  // namespace

void UseSoundWithoutDevice() { withoutDevice = true; }

}  // namespace qtbackend

namespace qtbackend::service {

bool StartSoundOutput() {
    // Without a device nothing runs by itself, so nothing needs rest.
    if (withoutDevice) return audio::StartEngine(false);
    if (!audio::StartEngine(true)) return false;
    audio::AskForRestCalls(CallRestLater);
    return true;
}

}  // namespace qtbackend::service
