/*
 * Helpers that bring up one game window shared by the tests of a process and step its events.
 * WaitUntil runs Qt's loop, which only queues raw events; DrainEvents then has the backend work
 * through them, so input shows in the key table only after a drain.
 */
#include "tests/qt/qt_fixture.h"

#include "platform/qt/internal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QThread>

#include <cstdlib>

void OpenTestWindow() {
    if (qtbackend::GameWindowWidget() != nullptr) return;
    // The final 0 keeps a platform already set in the environment; Qt reads the variable when the
    // application is created.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ASSERT_TRUE(SetUpApplication());
    ASSERT_TRUE(OpenGameWindow("ZORVANDER v1.02"));
    ASSERT_TRUE(PrepareDrawingSystem());
    ASSERT_TRUE(OpenGameScreen());
    ASSERT_TRUE(BuildMenuBar());
    StartKeyboard();
    // A test program ends by returning from main, which destroys Qt's font
    // database: the warm-up thread must have finished with it by then.
    qtbackend::FinishFontWarmUp();
}

void ReadyTestWindow() {
    QMainWindow* window = qtbackend::GameWindowWidget();
    ASSERT_NE(window, nullptr);
    RaiseGameWindow();
    ASSERT_TRUE(WaitUntil([&] { return window->isActiveWindow(); }));
    DrainEvents();
    // Last, since the events just drained may have marked keys as held.
    StartKeyboard();
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // Tested before the clock, so a condition that already holds succeeds without processing
    // events.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

std::vector<ShellEvent> DrainEvents() {
    std::vector<ShellEvent> events;
    for (int i = 0; i < 1000; ++i) {
        const ShellEvent event = NextWindowEvent();
        if (event.kind != ShellEventKind::NoEvent) events.push_back(event);
        // NoEvent alone is not the end: a raw event may yield no program event while others still
        // wait. The bound of 1000 stops an endless supply.
        if (event.kind == ShellEventKind::NoEvent && qtbackend::PendingRawEvents() == 0) break;
    }
    return events;
}

QColor Pixel(int x, int y) {
    const QImage& image = qtbackend::BackBuffer();
    const qreal ratio = image.devicePixelRatio();
    // Truncates to one device pixel: at ratio 1.5, (10, 3) reads (15, 4).
    return image.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
}

std::set<std::pair<int, int>> PaintedPixels(const QRect& area, const QColor& background) {
    std::set<std::pair<int, int>> painted;
    // QRect's bottom and right are inclusive: height 2 from top 0 gives rows 0 and 1.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (Pixel(x, y) != background) painted.insert({x, y});
        }
    }
    return painted;
}
