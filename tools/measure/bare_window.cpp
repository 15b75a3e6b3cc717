// The reference for the game's start-up and CPU figures: a bare Qt Widgets
// window of a given size, centred, filled with the title screen's
// background, nothing else (no menu bar, no text, no sound).
//
// Usage: zv-bare-window [--size WIDTHxHEIGHT] [--frames]
//
// Without --frames it waits in Qt's event loop. With --frames it presents
// an unchanging 800 x 600 image 60 times a second the way the game's loop
// does (let Qt process events, repaint at once, sleep to the next refresh
// tick): the least a screen of the game can cost. Used by
// scripts/startup-time.sh and scripts/cpu-share.sh; SIGTERM ends it.
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

const QColor Background(0, 0, 50);

class BareView : public QWidget {
public:
    explicit BareView(const QImage* frame) : frame_(frame) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    // Where the frame is shown: at the bottom, as the game's view sits
    // under its menu bar.
    QRect FrameArea() const {
        return frame_ != nullptr ? QRect(QPoint(0, height() - frame_->height()), frame_->size()) : QRect();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        if (!FrameArea().contains(event->rect())) painter.fillRect(rect(), Background);
        if (frame_ != nullptr) painter.drawImage(FrameArea().topLeft(), *frame_);
    }

private:
    const QImage* frame_;
};

// Presents the frame at the screen's refresh rate until the process is ended.
[[noreturn]] void PresentForever(BareView& view) {
    using Clock = std::chrono::steady_clock;
    const double rate = view.screen() != nullptr ? view.screen()->refreshRate() : 60.0;
    const auto period = std::chrono::nanoseconds(static_cast<long long>(1e9 / (rate >= 1.0 ? rate : 60.0)));
    auto tick = Clock::now();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        view.repaint(view.FrameArea());
        tick += period;
        const auto now = Clock::now();
        if (tick < now) tick = now;
        std::this_thread::sleep_until(tick);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int width = 800, height = 600;
    bool frames = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
            std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
            ++i;
        } else if (std::strcmp(argv[i], "--frames") == 0) {
            frames = true;
        } else {
            std::fprintf(stderr, "usage: zv-bare-window [--size WIDTHxHEIGHT] [--frames]\n");
            return 2;
        }
    }
    QApplication app(argc, argv);
    QImage frame;
    if (frames) {
        frame = QImage(800, 600, QImage::Format_RGB32);
        frame.fill(Background);
    }
    BareView view(frames ? &frame : nullptr);
    view.setWindowTitle(QStringLiteral("bare window"));
    view.setFixedSize(width, height);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        view.move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
    }
    view.show();
    if (frames) PresentForever(view);
    return QApplication::exec();
}
