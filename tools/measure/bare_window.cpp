// The reference for the game's start-up and CPU figures: a bare Qt Widgets
// window of a given size, centred, filled with the title screen's
// background, nothing else (no menu bar, no text, no sound).
//
// Usage: zv-bare-window [--size WIDTHxHEIGHT] [--frames [--area WxH] [--put]]
//
// Without --frames it waits in Qt's event loop. With --frames it presents
// an unchanging 800 x 600 image 60 times a second the way the game's loop
// does (let Qt process events, repaint at once, sleep to the next refresh
// tick): the least a screen of the game can cost. --area presents only a
// rectangle of that size at the image's centre, as a frame that changes
// there alone is presented; --put sends it straight to the X window over
// Qt's connection, as the game does with such a frame (platform/qt/
// x_window.cpp), rather than through Qt's repaint. Used by
// scripts/startup-time.sh and scripts/cpu-share.sh; SIGTERM ends it.
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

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

// Sends the area of the frame to the view's place in its X window, its
// rows copied into one image per request, as the game does.
class Putter {
public:
    explicit Putter(QWidget& view) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        connection_ = x11 != nullptr ? x11->connection() : nullptr;
        if (connection_ == nullptr) return;
        window_ = static_cast<xcb_window_t>(view.windowHandle()->winId());
        gc_ = xcb_generate_id(connection_);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        mostBytes_ = std::size_t{xcb_get_maximum_request_length(connection_)} * 4 - 32;
    }
    bool Usable() const { return connection_ != nullptr; }

    void Put(const QImage& frame, const QRect& area, const QPoint& at) {
        const auto width = static_cast<std::size_t>(area.width());
        const std::size_t rowBytes = width * 4;
        const int perRequest = static_cast<int>(std::max<std::size_t>(1, mostBytes_ / rowBytes));
        for (int top = area.top(); top <= area.bottom(); top += perRequest) {
            const int count = std::min(perRequest, area.bottom() + 1 - top);
            rows_.resize(width * static_cast<std::size_t>(count));
            for (int r = 0; r < count; ++r) {
                std::memcpy(rows_.data() + width * static_cast<std::size_t>(r),
                            frame.constScanLine(top + r) + area.left() * 4, rowBytes);
            }
            xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(count), static_cast<std::int16_t>(at.x() + area.left()),
                          static_cast<std::int16_t>(at.y() + top), 0, 24,
                          static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(count)),
                          reinterpret_cast<const std::uint8_t*>(rows_.data()));
        }
        xcb_flush(connection_);
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_gcontext_t gc_ = 0;
    std::size_t mostBytes_ = 0;
    std::vector<std::uint32_t> rows_;
};

// Presents the frame's area (in the frame's pixels) at the screen's
// refresh rate until the process is ended.
[[noreturn]] void PresentForever(BareView& view, const QImage& frame, const QRect& area, bool put) {
    using Clock = std::chrono::steady_clock;
    const double rate = view.screen() != nullptr ? view.screen()->refreshRate() : 60.0;
    const auto period = std::chrono::nanoseconds(static_cast<long long>(1e9 / (rate >= 1.0 ? rate : 60.0)));
    Putter putter(view);
    put = put && putter.Usable();
    auto tick = Clock::now();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const QPoint at = view.FrameArea().topLeft();
        if (put) {
            putter.Put(frame, area, at);
        } else {
            view.repaint(area.translated(at));
        }
        tick += period;
        const auto now = Clock::now();
        if (tick < now) tick = now;
        std::this_thread::sleep_until(tick);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int width = 800, height = 600;
    int areaWidth = 800, areaHeight = 600;
    bool frames = false, put = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
            std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
            ++i;
        } else if (std::strcmp(argv[i], "--area") == 0 && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%dx%d", &areaWidth, &areaHeight) == 2 && areaWidth > 0 &&
                   areaHeight > 0 && areaWidth <= 800 && areaHeight <= 600) {
            ++i;
        } else if (std::strcmp(argv[i], "--frames") == 0) {
            frames = true;
        } else if (std::strcmp(argv[i], "--put") == 0) {
            put = true;
        } else {
            std::fprintf(stderr, "usage: zv-bare-window [--size WIDTHxHEIGHT] [--frames [--area WxH] [--put]]\n");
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
    const QRect area((800 - areaWidth) / 2, (600 - areaHeight) / 2, areaWidth, areaHeight);
    if (frames) PresentForever(view, frame, area, put);
    return QApplication::exec();
}
