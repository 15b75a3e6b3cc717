// How the 800 x 600 field is shown: in the game view (the window's content,
// or the whole screen in full screen), or at a size set without any window,
// scaled to fit with its 4:3 shape kept and black bars around it. The scale
// is one value that the drawing reads, and ShapeBackBuffer alone gives the
// back buffer its size and scale. Also full screen itself: the pointer
// hidden in it, and the menu bar shown there only while a menu is open.
#include "platform/qt/internal.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/x_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace qtbackend {

namespace {

// How long a pointer that stopped moving stays shown over the game in
// full screen.
constexpr int PointerShownMs = 1500;
// The smallest content the window can be made.
constexpr int SmallestWidth = 200;
constexpr int SmallestHeight = 150;
// Room kept above the content for the window manager's title bar when
// the window opens (the frame's size is known only once it is shown).
constexpr int TitleBarRoom = 40;

QSize DeviceSize(const QSize& size, qreal ratio) {
    return {static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio))};
}

// The shown area in the view's device pixels. In full screen it is the
// whole window: the bar, shown there while a menu is open, then covers the
// top of the field instead of moving it.
QRect ShownAreaInView() {
    const Backend& s = State();
    if (!s.shownOverride.isEmpty()) return {QPoint(0, 0), s.shownOverride};
    if (s.view == nullptr) return {};
    const qreal ratio = s.view->devicePixelRatio();
    if (!s.window->isFullScreen()) return {QPoint(0, 0), DeviceSize(s.view->size(), ratio)};
    const QPoint offset = s.view->mapTo(s.window, QPoint(0, 0));
    return {QPoint(static_cast<int>(std::lround(-offset.x() * ratio)), static_cast<int>(std::lround(-offset.y() * ratio))),
            DeviceSize(s.window->size(), ratio)};
}

// Device pixels per surface pixel for a shown size: the field as large as
// fits.
double ScaleFor(const QSize& shown) {
    return std::min(shown.width() / double(ScreenWidth), shown.height() / double(ScreenHeight));
}

// The largest 4:3 size inside room, no smaller than the smallest content.
QSize FitField(const QSize& room) {
    const double scale = ScaleFor(room);
    return {std::max(SmallestWidth, static_cast<int>(ScreenWidth * scale)),
            std::max(SmallestHeight, static_cast<int>(ScreenHeight * scale))};
}

void ShowPointer() {
    Backend& s = State();
    s.view->unsetCursor();
    if (s.pointerTimer != nullptr) s.pointerTimer->stop();
}

void HidePointer() {
    Backend& s = State();
    if (s.window->isFullScreen()) s.view->setCursor(Qt::BlankCursor);
}

QAction* FirstEnabled(const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        if (!action->isSeparator() && action->isVisible() && action->isEnabled()) return action;
    }
    return nullptr;
}

}  // namespace

// Its first item active, as a mnemonic does; the bar is shown first if
// full screen hides it.
void OpenBarMenu(QAction* title) {
    Backend& s = State();
    if (s.menuBar == nullptr || title == nullptr || title->menu() == nullptr) return;
    if (s.menuBar->isHidden()) {
        s.menuBar->show();
        FollowBarShown();
        s.window->layout()->activate();
    }
    s.menuBar->setActiveAction(title);
    QMenu* menu = title->menu();
    if (QAction* first = FirstEnabled(menu->actions())) menu->setActiveAction(first);
}

QRect FieldRectFor(const QSize& shown) {
    if (shown.isEmpty()) return {};
    const double scale = ScaleFor(shown);
    const int width = std::clamp(static_cast<int>(std::lround(ScreenWidth * scale)), 1, shown.width());
    const int height = std::clamp(static_cast<int>(std::lround(ScreenHeight * scale)), 1, shown.height());
    return {(shown.width() - width) / 2, (shown.height() - height) / 2, width, height};
}

QSize ShownSize() { return State().shown; }
QRect FieldRect() { return State().field; }
double Scale() { return State().scale; }

void ShapeBackBuffer() {
    Backend& s = State();
    PaintPending();
    s.reshapePending = false;
    s.field = FieldRectFor(s.shown);
    s.scale = s.field.isEmpty() ? 1.0 : ScaleFor(s.shown);
    QImage image(s.field.size(), QImage::Format_RGB32);
    if (!image.isNull()) {
        image.setDevicePixelRatio(s.scale);
        image.fill(Qt::black);
        // The last frame stays on show, scaled, until the next is drawn.
        if (!s.backBuffer.isNull()) {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Device pixels (QPainter scales by a pixel ratio from 1 up).
            const qreal ratio = std::max<qreal>(1.0, image.devicePixelRatio());
            painter.setWorldTransform(QTransform::fromScale(1.0 / ratio, 1.0 / ratio));
            painter.drawImage(QRectF(image.rect()), s.backBuffer, QRectF(s.backBuffer.rect()));
        }
    }
    s.backBuffer = std::move(image);
    ForgetFrames();
}

void FollowShownSize() {
    Backend& s = State();
    if (!s.screenOpen) return;
    const QSize shown = ShownAreaInView().size();
    if (shown == s.shown && !s.backBuffer.isNull()) return;
    s.shown = shown;
    if (s.inPass) {
        s.reshapePending = true;
        return;
    }
    ShapeBackBuffer();
}

void SetShownSize(int width, int height) {
    State().shownOverride = width > 0 && height > 0 ? QSize(width, height) : QSize();
    FollowShownSize();
}

void PaintShown(QPainter& painter, qreal ratio) {
    PaintPending();
    const Backend& s = State();
    painter.save();
    // Device pixels from here on, so the field is copied pixel for pixel.
    painter.setWorldTransform(QTransform::fromScale(1.0 / ratio, 1.0 / ratio), true);
    const QRegion bars = QRegion(QRect(QPoint(0, 0), s.shown)) - QRegion(s.field);
    for (const QRect& bar : bars) painter.fillRect(bar, Qt::black);
    if (s.backBuffer.isNull()) {
        painter.fillRect(s.field, Qt::black);
    } else {
        painter.drawImage(QRectF(s.field), s.backBuffer, QRectF(s.backBuffer.rect()));
    }
    painter.restore();
}

void PaintShownFrame(QImage& frame) {
    const Backend& s = State();
    if (frame.size() != s.shown || frame.format() != QImage::Format_RGB32) {
        frame = QImage(s.shown, QImage::Format_RGB32);
    }
    if (frame.isNull()) return;
    frame.setDevicePixelRatio(1.0);
    QPainter painter(&frame);
    PaintShown(painter, 1.0);
}

// ---------------------------------------------------------------- the view

void GameView::paintEvent(QPaintEvent* event) {
    // Painted for the window system (shown, exposed, resized): the next
    // present shows the whole field.
    if (!State().frames.presenting) State().frames.windowCurrent = false;
    QPainter painter(this);
    const qreal ratio = devicePixelRatio();
    const QRect area = ShownAreaInView();
    // Whatever of the view the shown area leaves out (a shown size set by
    // SetShownSize) is black.
    const QRegion outside = QRegion(QRect(QPoint(0, 0), DeviceSize(size(), ratio))) - QRegion(area);
    // One rectangle at a time: under a clip of several, Qt spreads the
    // copy of an image over threads of its own.
    for (const QRect& rect : event->region()) {
        painter.save();
        painter.setClipRect(rect);
        painter.save();
        painter.setWorldTransform(QTransform::fromScale(1.0 / ratio, 1.0 / ratio), true);
        for (const QRect& part : outside) painter.fillRect(part, Qt::black);
        painter.restore();
        painter.translate(area.x() / ratio, area.y() / ratio);
        PaintShown(painter, ratio);
        painter.restore();
    }
}

void GameView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FollowShownSize();
}

void GameView::mouseMoveEvent(QMouseEvent* event) {
    PointerMoved();
    QWidget::mouseMoveEvent(event);
}

void PointerMoved() {
    Backend& s = State();
    if (s.view == nullptr || !s.window->isFullScreen()) return;
    s.view->unsetCursor();
    if (s.pointerTimer == nullptr) {
        s.pointerTimer = new QTimer(s.view);
        s.pointerTimer->setSingleShot(true);
        QObject::connect(s.pointerTimer, &QTimer::timeout, s.view, [] { HidePointer(); });
    }
    s.pointerTimer->start(PointerShownMs);
}

namespace {

// The logical pixels of the view that show a rectangle of the back buffer.
QRect InView(const QRect& device) {
    const Backend& s = State();
    const qreal ratio = s.view->devicePixelRatio();
    const QRectF shown = QRectF(device.translated(s.field.topLeft() + ShownAreaInView().topLeft()));
    return QRectF(shown.topLeft() / ratio, shown.size() / ratio).toAlignedRect();
}

}  // namespace

QRect FieldInView() {
    const Backend& s = State();
    if (s.view == nullptr) return {};
    return InView(QRect(QPoint(0, 0), s.field.size()));
}

QPoint FieldOriginInWindow(int ratio) {
    const Backend& s = State();
    return s.view->mapTo(s.window, QPoint(0, 0)) * ratio + ShownAreaInView().topLeft() + s.field.topLeft();
}

void ShowFrame() {
    PaintPending();
    Backend& s = State();
    Frames& f = s.frames;
    if (s.view == nullptr) return;
    if (!s.view->isVisible()) {
        f.windowCurrent = false;
        return;
    }
    const bool whole = !f.cache || !f.windowCurrent;
    const std::vector<QRect> rects = whole ? std::vector<QRect>{QRect(QPoint(0, 0), s.field.size())} : f.unshown.rects();
    f.unshown.Clear();
    if (rects.empty()) return;
    if (!PutOnXWindow(rects)) {
        QRegion changed;
        for (const QRect& rect : rects) changed += InView(rect);
        f.presenting = true;
        s.view->repaint(changed);
        f.presenting = false;
    }
    f.windowCurrent = true;
}

// ---------------------------------------------------------------- window

void PlaceGameWindow() {
    Backend& s = State();
    s.view->setMinimumSize(SmallestWidth, SmallestHeight);
    // Where the watching started over from, full screen or not, as it was.
    if (!s.placement.isEmpty() && s.window->restoreGeometry(s.placement)) {
        FollowWindowState();
        return;
    }
    QSize content(ScreenWidth, ScreenHeight);
    // The height the window's layout gives the bar at that width, which a
    // style may make taller than the bar's size hint.
    int bar = s.menuBar != nullptr ? s.menuBar->heightForWidth(content.width()) : 0;
    if (bar < 0) bar = s.menuBar->sizeHint().height();
    QRect area;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
        const QSize room(area.width(), area.height() - TitleBarRoom - bar);
        if (room.width() < ScreenWidth || room.height() < ScreenHeight) content = FitField(room);
    }
    s.window->resize(content.width(), content.height() + bar);
    if (!area.isEmpty()) {
        s.window->move(area.x() + (area.width() - s.window->width()) / 2,
                       area.y() + (area.height() - s.window->height()) / 2);
    }
    if (s.wantFullScreen) s.window->setWindowState(s.window->windowState() | Qt::WindowFullScreen);
    FollowWindowState();
}

std::string WindowPlacement() {
    const Backend& s = State();
    if (s.window == nullptr) return {};
    return s.window->saveGeometry().toHex().toStdString();
}

void PlaceWindowAs(const std::string& placement) {
    const QByteArray hex = QByteArray::fromStdString(placement);
    const bool isHex = std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    State().placement = isHex ? QByteArray::fromHex(hex) : QByteArray();
}

void FollowScreenChanges() {
    Backend& s = State();
    if (QWindow* handle = s.window->windowHandle()) {
        QObject::connect(handle, &QWindow::screenChanged, s.window, [] { FollowShownSize(); });
    }
}

void SetFullScreen(bool on) {
    Backend& s = State();
    s.wantFullScreen = on;
    if (s.window == nullptr) return;
    const Qt::WindowStates state = s.window->windowState();
    s.window->setWindowState(on ? state | Qt::WindowFullScreen : state & ~Qt::WindowFullScreen);
    FollowWindowState();
}

bool IsFullScreen() {
    const Backend& s = State();
    return s.window != nullptr ? s.window->isFullScreen() : s.wantFullScreen;
}

void FollowWindowState() {
    Backend& s = State();
    if (s.window == nullptr || s.view == nullptr) return;
    const bool full = s.window->isFullScreen();
    s.wantFullScreen = full;
    if (s.menuBar != nullptr) {
        s.menuBar->setVisible(!full || QApplication::activePopupWidget() != nullptr);
        FollowBarShown();
    }
    s.view->setMouseTracking(full);
    if (full) {
        HidePointer();
    } else {
        ShowPointer();
    }
    FollowShownSize();
    s.view->update();
}

void HideBarInFullScreen() {
    Backend& s = State();
    if (s.window == nullptr || s.menuBar == nullptr || !s.window->isFullScreen()) return;
    if (QApplication::activePopupWidget() == nullptr) {
        s.menuBar->hide();
        FollowBarShown();
    }
}

bool TakeWindowKey(const QKeyEvent& event) {
    Backend& s = State();
    if (event.key() == Qt::Key_F11 && event.modifiers() == Qt::NoModifier) {
        if (!event.isAutoRepeat()) SetFullScreen(!IsFullScreen());
        return true;
    }
    if (s.menuBar == nullptr || event.key() != Qt::Key_F10 || event.modifiers() != Qt::NoModifier) return false;
    if (!event.isAutoRepeat()) OpenBarMenu(FirstEnabled(s.menuBar->actions()));
    return true;
}

}  // namespace qtbackend
