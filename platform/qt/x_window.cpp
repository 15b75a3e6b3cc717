#include "platform/qt/x_window.h"

#include "platform/qt/internal.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace qtbackend {

namespace {

// Bytes of a PutImage request beyond its pixels, with the longer length
// field of a big request.
constexpr std::size_t RequestHeaderBytes = 32;

// Marks the view for painting whenever the window system exposes the
// window, so that Qt paints it from the back buffer before it shows it
// rather than showing the older pixels its backing store kept. (Qt turns
// the exposure of a window already shown into a paint event of its
// QWindow.)
class ExposureMarks : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Expose || type == QEvent::Paint) && State().view != nullptr) State().view->update();
        return QObject::eventFilter(watched, event);
    }
};

// The X window the puts go to, and what they need there.
struct Target {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    bool usable = false;  // its pixels are RGB32's
    xcb_gcontext_t gc = 0;
    std::uint8_t depth = 0;
    std::size_t mostRequestBytes = 0;
    QPointer<ExposureMarks> marks;  // on the window's QWindow
};

Target target;
std::vector<std::uint32_t> rows;  // a rectangle's rows, one after the other

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

const xcb_visualtype_t* FindVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem != 0; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem != 0; xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem != 0; xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == id) return visuals.data;
            }
        }
    }
    return nullptr;
}

// The window's pixels are 32-bit words, least significant byte first, with
// red, green and blue where QImage's RGB32 has them: the back buffer's rows
// can be sent as they are. Its depth when so, else 0.
std::uint8_t Rgb32Depth(xcb_connection_t* c, xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!geometry || !attributes || geometry->depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return 0;
    }
    bool words = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem != 0; xcb_format_next(&formats)) {
        if (formats.data->depth == geometry->depth) {
            words = formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
        }
    }
    const xcb_visualtype_t* visual = FindVisual(setup, attributes->visual);
    const bool rgb = visual != nullptr && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                     visual->red_mask == 0xff0000u && visual->green_mask == 0x00ff00u && visual->blue_mask == 0x0000ffu;
    return words && rgb ? geometry->depth : 0;
}

// Takes the window as the target when it is not yet; false when it cannot
// take the puts.
bool Aim(xcb_connection_t* c, QWindow* handle) {
    const auto window = static_cast<xcb_window_t>(handle->winId());
    if (target.connection == c && target.window == window) return target.usable;
    ForgetXWindow();
    target.connection = c;
    target.window = window;
    target.depth = Rgb32Depth(c, window);
    target.usable = target.depth != 0;
    if (!target.usable) return false;
    target.gc = xcb_generate_id(c);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(c, target.gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    target.mostRequestBytes = std::size_t{xcb_get_maximum_request_length(c)} * 4 - RequestHeaderBytes;
    target.marks = new ExposureMarks(handle);
    handle->installEventFilter(target.marks);
    return true;
}

// Sends the rectangle of the buffer to the window with its top-left at, as
// many rows to a request as the server takes.
void Put(const QImage& buffer, const QRect& rect, const QPoint& at) {
    const auto width = static_cast<std::size_t>(rect.width());
    const std::size_t rowBytes = width * sizeof(std::uint32_t);
    const int perRequest = static_cast<int>(std::max<std::size_t>(1, target.mostRequestBytes / rowBytes));
    // Whole rows of the buffer lie one after the other already.
    const bool whole = rect.left() == 0 && static_cast<std::size_t>(buffer.bytesPerLine()) == rowBytes;
    for (int top = rect.top(); top <= rect.bottom(); top += perRequest) {
        const int count = std::min(perRequest, rect.bottom() + 1 - top);
        const auto* first = reinterpret_cast<const std::uint32_t*>(buffer.constScanLine(top)) + rect.left();
        if (!whole) {
            rows.resize(width * static_cast<std::size_t>(count));
            for (int r = 0; r < count; ++r) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(buffer.constScanLine(top + r)) + rect.left();
                std::memcpy(rows.data() + width * static_cast<std::size_t>(r), row, rowBytes);
            }
            first = rows.data();
        }
        xcb_put_image(target.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, target.window, target.gc,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(count),
                      static_cast<std::int16_t>(at.x() + rect.left()), static_cast<std::int16_t>(at.y() + top), 0,
                      target.depth, static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(count)),
                      reinterpret_cast<const std::uint8_t*>(first));
    }
}

}  // namespace

bool PutOnXWindow(const std::vector<QRect>& rects) {
    Backend& s = State();
    xcb_connection_t* c = Connection();
    QWindow* handle = s.window != nullptr ? s.window->windowHandle() : nullptr;
    if (c == nullptr || handle == nullptr || s.view == nullptr) return false;
    const qreal ratio = s.view->devicePixelRatio();
    if (ratio != std::floor(ratio) || ratio < 1.0) return false;
    if (s.window->isFullScreen() && s.menuBar != nullptr && s.menuBar->isVisible()) return false;
    std::size_t bytes = 0;
    for (const QRect& rect : rects) bytes += std::size_t(rect.width()) * std::size_t(rect.height()) * 4;
    if (bytes > MostPutBytes) return false;
    const QPoint at = FieldOriginInWindow(static_cast<int>(ratio));
    const QRect reach(at, s.backBuffer.size());
    constexpr int Most = std::numeric_limits<std::int16_t>::max();
    if (reach.left() < 0 || reach.top() < 0 || reach.right() > Most || reach.bottom() > Most) return false;
    if (!Aim(c, handle)) return false;
    for (const QRect& rect : rects) {
        const QRect inside = rect & s.backBuffer.rect();
        if (!inside.isEmpty()) Put(s.backBuffer, inside, at);
    }
    xcb_flush(c);
    return true;
}

void ForgetXWindow() {
    if (target.gc != 0 && target.connection != nullptr && Connection() == target.connection) {
        xcb_free_gc(target.connection, target.gc);
    }
    delete target.marks.data();
    target = Target{};
}

}  // namespace qtbackend
