// Application, window, events, keyboard, clock and system services on
// Qt Widgets. The program owns its loop: Qt's events are delivered only
// while NextWindowEvent (or a modal dialog) lets Qt process them.
#include "platform/qt/internal.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/x_window.h"


#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QDir>
#include <QIcon>
#include <QMenuBar>
#include <QScreen>
#include <QUrl>
#include <QWindow>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include <unistd.h>

namespace qtbackend {

Backend& State() {
    static Backend backend;
    return backend;
}

void PushRaw(const RawEvent& event) { State().raw.push_back(event); }

namespace {

bool constructingApplication = false;

// The game has no log: Qt's messages are dropped. A platform plugin that
// cannot connect while the application is being made means there is no
// display: end at once, quietly, with status 0.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) return;
    if (constructingApplication) {
        std::fflush(nullptr);
        _exit(0);
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

bool HasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return true;
    }
    return false;
}

// The XDG rules ignore a relative base folder, but the libraries below the
// backend take one as it is, from the current folder (the sound server's
// makes its folder in XDG_RUNTIME_DIR). Dropped before any of them runs and
// before any thread starts.
void IgnoreRelativeXdgFolders() {
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '/') unsetenv(name);
    }
}

// Every quit request of the platform becomes the Quit command; the
// platform never ends the program itself.
class QuitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Quit && watched == qApp) {
            RequestQuit();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// A letter of a script other than Latin: the key of a layout without
// Latin letters (Cyrillic, Greek, ...), where P, Q and S cannot be typed.
bool IsNonLatinLetter(int qtKey) {
    if (qtKey <= 0x7F || qtKey > 0x10FFFF) return false;
    const auto c = static_cast<char32_t>(qtKey);
    return QChar::isLetter(c) && QChar::script(c) != QChar::Script_Latin;
}

// The game's letters by their place on the keyboard, as X and Wayland
// number the keys (the Linux key code plus 8), for those layouts.
std::optional<Key> KeyInPlace(quint32 nativeScanCode) {
    switch (nativeScanCode) {
        case 24: return Key::Q;
        case 33: return Key::P;
        case 39: return Key::S;
        default: return std::nullopt;
    }
}

std::optional<Key> MapKey(const QKeyEvent& event) {
    if (IsNonLatinLetter(event.key())) return KeyInPlace(event.nativeScanCode());
    switch (event.key()) {
        case Qt::Key_Return: return Key::Return;
        case Qt::Key_Escape: return Key::Escape;
        case Qt::Key_Left: return Key::Left;
        case Qt::Key_Right: return Key::Right;
        case Qt::Key_Space: return Key::Space;
        case Qt::Key_P: return Key::P;
        case Qt::Key_Q: return Key::Q;
        case Qt::Key_S: return Key::S;
        default: return std::nullopt;
    }
}

// Ctrl and the key in Q's place quit, as Ctrl+Q does, where the layout
// has no Latin letters and no Latin layout beside it gives Ctrl+Q.
bool TakeQuitInPlace(const QKeyEvent& event) {
    QAction* quit = State().quitAction;
    if (quit == nullptr || event.modifiers() != Qt::ControlModifier || !IsNonLatinLetter(event.key()) ||
        KeyInPlace(event.nativeScanCode()) != Key::Q) {
        return false;
    }
    quit->trigger();
    return true;
}

// A key of the game goes down or up as the event says (a repeat of a held
// key changes nothing); any other key is left to the widget's parent.
void ForwardKey(QKeyEvent* event, RawKind kind) {
    const std::optional<Key> key = MapKey(*event);
    if (!key) {
        event->ignore();
        return;
    }
    if (!event->isAutoRepeat()) PushRaw({kind, *key, 0});
    event->accept();
}

// The watching notes its keys' presses (NoteWatchKeys) as they come.
void NoteWatchKey(const QKeyEvent& event) {
    Backend& s = State();
    if (!s.noteWatchKeys || event.isAutoRepeat() || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return;
    std::optional<WatchKey> key;
    switch (event.key()) {
        case Qt::Key_Space: key = WatchKey::Space; break;
        case Qt::Key_Left: key = WatchKey::Left; break;
        case Qt::Key_Right: key = WatchKey::Right; break;
        case Qt::Key_Home: key = WatchKey::Home; break;
        default: return;
    }
    constexpr std::size_t MostWaiting = 32;
    if (s.watchKeys.size() < MostWaiting) s.watchKeys.push_back(*key);
}

void ReleaseAllKeys() { State().keys.ReleaseAll(); }

bool GameWindowIsKey() {
    const Backend& s = State();
    return s.window != nullptr && s.window->isActiveWindow();
}

using Clock = std::chrono::steady_clock;

// The ship, drawn at build time at several sizes (desktop/icon.py) and
// compiled in: the window's icon on X11 desktops.
QIcon GameIcon() {
    QIcon icon;
    const QDir sizes(QStringLiteral(":/zorvander/icons"));
    for (const QString& size : sizes.entryList(QDir::Dirs)) {
        icon.addFile(sizes.filePath(size + QStringLiteral("/com.example.Zorvander.png")));
    }
    return icon;
}

}  // namespace

// ---------------------------------------------------------------- widgets

GameView::GameView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void GameView::keyPressEvent(QKeyEvent* event) {
    if (TakeWindowKey(*event) || TakeQuitInPlace(*event)) return;
    NoteWatchKey(*event);
    ForwardKey(event, RawKind::KeyDown);
}

void GameView::keyReleaseEvent(QKeyEvent* event) { ForwardKey(event, RawKind::KeyUp); }

// An open menu takes the keys while the window stays key: the releases
// of keys held meanwhile go to the menu, so the held keys are let go.
// A deactivation of the window lets them go through FocusLost instead.
void GameView::focusOutEvent(QFocusEvent* event) {
    if (event->reason() != Qt::ActiveWindowFocusReason) {
        PushRaw({RawKind::ReleaseKeys, Key::Return, 0});
    }
    QWidget::focusOutEvent(event);
}

GameWindow::GameWindow() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
}

bool GameWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        PushRaw({RawKind::FocusLost, Key::Return, 0});
    }
    return QMainWindow::event(event);
}

void GameWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    PushRaw({RawKind::Close, Key::Return, 0});
}

void GameWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((windowState() & Qt::WindowMinimized) && !(change->oldState() & Qt::WindowMinimized)) {
            PushRaw({RawKind::Minimise, Key::Return, 0});
        }
        FollowWindowState();
    }
    QMainWindow::changeEvent(event);
}

void ReactivateGameWindow() {
    Backend& s = State();
    if (s.window == nullptr || !s.window->isVisible()) return;
    s.window->raise();
    s.window->activateWindow();
    if (s.view != nullptr) s.view->setFocus(Qt::ActiveWindowFocusReason);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---------------------------------------------------------------- inspection

void NoteWatchKeys(bool on) {
    Backend& s = State();
    s.noteWatchKeys = on;
    s.watchKeys.clear();
}

std::optional<WatchKey> TakeWatchKey() {
    Backend& s = State();
    if (s.watchKeys.empty()) return std::nullopt;
    const WatchKey key = s.watchKeys.front();
    s.watchKeys.pop_front();
    return key;
}

QMainWindow* GameWindowWidget() { return State().window; }
QWidget* GameViewWidget() { return State().view; }
std::size_t PendingRawEvents() { return State().raw.size(); }

double RefreshRate() {
    const Backend& s = State();
    QScreen* screen = nullptr;
    if (s.window != nullptr) screen = s.window->screen();
    if (screen == nullptr && s.app != nullptr) screen = QGuiApplication::primaryScreen();
    const double rate = screen != nullptr ? screen->refreshRate() : 60.0;
    return (rate >= 1.0 && rate <= 1000.0) ? rate : 60.0;
}

}  // namespace qtbackend

namespace qtbackend::service {

// ---------------------------------------------------------------- clock

std::int64_t NowMs() {
    static const Clock::time_point origin = Clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - origin).count();
}

void SleepMs(std::int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Shows the frame at once, then sleeps until the next refresh tick of the
// display (ticks counted from the first present). No events are taken.
void PresentFrame() {
    ShowFrame();

    static std::optional<Clock::time_point> tickOrigin;
    const Clock::time_point now = Clock::now();
    if (!tickOrigin) tickOrigin = now;
    const double periodNs = 1e9 / RefreshRate();
    const double elapsedNs =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - *tickOrigin).count());
    const double ticks = std::floor(elapsedNs / periodNs) + 1.0;
    const auto target = *tickOrigin + std::chrono::nanoseconds(static_cast<std::int64_t>(ticks * periodNs));
    std::this_thread::sleep_until(target);
}

// ---------------------------------------------------------------- application

bool SetUpApplication() {
    Backend& s = State();
    if (s.app != nullptr) return true;
    if (!HasDisplay()) return false;
    IgnoreRelativeXdgFolders();

    static int argc = 1;
    static char name[] = "zorvander";
    static char* argv[] = {name, nullptr};
    qInstallMessageHandler(QuietMessages);
    StartFontWarmUp();
    constructingApplication = true;
    s.app = new QApplication(argc, argv);
    constructingApplication = false;
    // Qt took the user's locale for the C library. The game speaks English,
    // with a decimal point, as before: the numbers it and the video encoders
    // print and the system's error messages stay those of the C locale.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_MESSAGES, "C");
    FontWarmUpMayUseApplication(true);

    s.app->setQuitOnLastWindowClosed(false);
    // The desktop entry's name: Wayland compositors find the icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.Zorvander"));
    QGuiApplication::setWindowIcon(GameIcon());
    s.quitFilter = new QuitFilter(s.app);
    s.app->installEventFilter(s.quitFilter);
#if QT_CONFIG(sessionmanager)
    QObject::connect(s.app, &QGuiApplication::commitDataRequest, s.app,
                     [](QSessionManager&) { RequestQuit(); });
#endif
    WatchQuitSignals();
    return true;
}

void ActivateApplication() { ReactivateGameWindow(); }

bool OpenGameWindow(const std::string& title) {
    Backend& s = State();
    if (s.app == nullptr) return false;
    if (s.window != nullptr) {
        ChangeWindowTitle(title);
        return true;
    }
    s.window = new GameWindow();
    s.window->setWindowTitle(QString::fromUtf8(title));
    s.view = new GameView(s.window);
    s.window->setCentralWidget(s.view);
    CreateMenuBar();
    PlaceGameWindow();
    s.window->show();
    FollowScreenChanges();
    ReactivateGameWindow();
    return s.window->isVisible();
}

bool PrepareDrawingSystem() { return State().app != nullptr; }

void ChangeWindowTitle(const std::string& text) {
    Backend& s = State();
    if (s.window != nullptr) s.window->setWindowTitle(QString::fromUtf8(text));
}

void RaiseGameWindow() {
    const Backend& s = State();
    if (s.window == nullptr || !s.window->isVisible() || s.window->isMinimized()) return;
    s.window->raise();
    s.window->activateWindow();
}

void ShutDownWindow() {
    Backend& s = State();
    s.inPass = false;
    s.frames.recording.Clear();
    s.frames.painted = 0;
    s.backBuffer = QImage();
    ForgetFrames();
    s.frames.measures.Clear();
    s.frames.widgetPaints = nullptr;  // goes with the application
    s.screenOpen = false;
    s.reshapePending = false;
    s.shown = QSize();
    s.field = QRect();
    s.scale = 1.0;
    s.pointerTimer = nullptr;
    s.fonts.clear();
    s.items.clear();
    s.menus.clear();
    s.titleOpeners.clear();
    s.menuBar = nullptr;
    s.aboutAction = nullptr;
    s.quitAction = nullptr;
    s.view = nullptr;
    ForgetXWindow();
    delete s.window;
    s.window = nullptr;
    s.raw.clear();
    s.program.clear();
    ReleaseAllKeys();
    s.controllers.Stop();
    FinishFontWarmUp();
    if (s.app != nullptr) {
        s.app->removeEventFilter(s.quitFilter);
        delete s.app;
        s.app = nullptr;
        s.quitFilter = nullptr;
        s.quitSignals = nullptr;
    }
    s.quitSignalled = false;
    s.quitHandedOver = false;
}

// Nothing is left to save: end without running the destructors of Qt's
// statics, which need not cope with a process ending from any state.
void ExitProcess(int status) {
    std::fflush(nullptr);
    _exit(status);
}

// ---------------------------------------------------------------- events

namespace {

// A quit signal is the Quit command, handed over once, before anything
// else. A program that asks for another event after that has dropped it
// (the level summary drops menu commands): the process ends.
std::optional<ShellEvent> TakeQuitSignal() {
    Backend& s = State();
    if (!s.quitSignalled) return std::nullopt;
    if (s.quitHandedOver) EndForQuitSignal();
    s.quitHandedOver = true;
    return ShellEvent{ShellEventKind::MenuCommand, AppQuitItem};
}

}  // namespace

ShellEvent NextWindowEvent() {
    Backend& s = State();
    if (const std::optional<ShellEvent> quit = TakeQuitSignal()) return *quit;
    if (!s.program.empty()) {
        const ShellEvent event = s.program.front();
        s.program.pop_front();
        return event;
    }
    bool menuHeld = false;
    if (s.app != nullptr) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        menuHeld = QApplication::activePopupWidget() != nullptr;
        HoldWhileMenuOpen();
        KeepKeyboardOnView();
    }
    ReadControllers(menuHeld);
    if (const std::optional<ShellEvent> quit = TakeQuitSignal()) return *quit;
    if (s.raw.empty()) return s.controllers.HandOver(s.keys, GameWindowIsKey());

    const RawEvent raw = s.raw.front();
    s.raw.pop_front();
    switch (raw.kind) {
        case RawKind::KeyDown:
            s.keys.Press(raw.key);
            return {};
        case RawKind::KeyUp:
            s.keys.Release(raw.key);
            return {};
        case RawKind::ReleaseKeys:
            ReleaseAllKeys();
            return {};
        case RawKind::Menu:
            return {ShellEventKind::MenuCommand, raw.item};
        case RawKind::Close:
            return {ShellEventKind::CloseRequested, 0};
        // Keys released while another window was key never reach the game:
        // a focus loss lets every key go (held and remembered alike), so
        // nothing stays stuck and no release edge comes from a press that
        // ended elsewhere.
        case RawKind::FocusLost:
            ReleaseAllKeys();
            return {ShellEventKind::FocusLost, 0};
        case RawKind::Minimise:
            ReleaseAllKeys();
            return {ShellEventKind::Minimised, 0};
    }
    return {};
}

void PostMenuCommand(int identifier) {
    State().program.push_back({ShellEventKind::MenuCommand, identifier});
}

// ---------------------------------------------------------------- keyboard

void StartKeyboard() {
    ReleaseAllKeys();
    State().controllers.Start();
}

bool IsKeyHeld(Key key) { return GameWindowIsKey() && State().keys.Held(key); }

bool WasKeyReleased(Key key) { return GameWindowIsKey() && State().keys.TakeRelease(key); }

// ---------------------------------------------------------------- system

void OpenWithSystem(const std::string& address) {
    const QUrl url(QString::fromUtf8(address), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) return;
    QDesktopServices::openUrl(url);
}

}  // namespace qtbackend::service
