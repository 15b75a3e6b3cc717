// Shared state of the Qt backend's source files. Not for the program.
#pragma once

#include "platform/common/key_table.h"
#include "platform/platform.h"
#include "platform/qt/qt_backend.h"

#include <QAction>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QWidget>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QMenu;
class QMenuBar;
class QSocketNotifier;

// The Qt backend's own definitions of the services of platform.h (its
// table, BackendServices, points at them; the file and sound services come
// from common/ and audio/).
namespace qtbackend::service {

#define ZV_OWN_SERVICES_backend
#include "platform/own_services.h"

}  // namespace qtbackend::service

namespace qtbackend {

// What Qt delivered, waiting for NextWindowEvent to hand it over.
enum class RawKind { KeyDown, KeyUp, ReleaseKeys, Menu, Close, FocusLost, Minimise };

struct RawEvent {
    RawKind kind = RawKind::KeyDown;
    Key key = Key::Return;
    int item = 0;
};

// The 800 x 600 content: paints the back buffer, takes the keys.
class GameView : public QWidget {
public:
    explicit GameView(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The top-level window: close requests, deactivation and minimising
// become raw events; the close button never closes it.
class GameWindow : public QMainWindow {
public:
    GameWindow();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
};

struct MenuItem {
    int identifier = 0;
    QAction* action = nullptr;
    bool checked = false;  // the state the program set
};

struct Backend {
    QApplication* app = nullptr;
    QObject* quitFilter = nullptr;
    GameWindow* window = nullptr;
    GameView* view = nullptr;

    // menus
    QMenuBar* menuBar = nullptr;
    QAction* aboutAction = nullptr;
    QAction* quitAction = nullptr;
    std::vector<QMenu*> menus;  // the application menu first
    std::vector<MenuItem> items;

    // events
    std::deque<RawEvent> raw;
    std::deque<ShellEvent> program;
    // SIGTERM or SIGINT came; the Quit command it gives was handed over.
    QSocketNotifier* quitSignals = nullptr;
    bool quitSignalled = false;
    bool quitHandedOver = false;

    // keyboard
    KeyTable keys;

    // drawing
    QImage backBuffer;
    std::unique_ptr<QPainter> pass;
    bool textTransparent = false;
    std::map<int, QFont> fonts;
    int currentFont = -1;
    std::vector<DrawnText> texts;  // of the current pass
};

Backend& State();
void PushRaw(const RawEvent& event);
// Builds the bar and its application menu on the window.
void CreateMenuBar();
// Paints the back buffer into the view (called by its paint event).
void PaintBackBuffer(QPainter& painter);
// The game window becomes the key window again (after a dialog).
void ReactivateGameWindow();

// Turns SIGTERM and SIGINT into quit requests from now on (with the
// application made).
void WatchQuitSignals();
// Ends the process for a quit signal that the program cannot act on, as
// EndProgram does: sound stopped, status 0.
[[noreturn]] void EndForQuitSignal();
// While a menu of the bar is open, lets Qt run (sleeping between events)
// until it closes; a quit signal closes it. The program stands still
// meanwhile, as behind a modal dialog.
void HoldWhileMenuOpen();
// Gives the keyboard back to the game view when the window is key and
// neither a menu nor the bar has a reason to hold it.
void KeepKeyboardOnView();

}  // namespace qtbackend
