// Shared state of the Qt backend's source files. Not for the program.
#pragma once

#include "platform/common/key_table.h"
#include "platform/pads/controllers.h"
#include "platform/platform.h"
#include "platform/qt/draw_list.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/text_cache.h"

#include <QAction>
#include <QByteArray>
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
class QDialog;
class QMenu;
class QMenuBar;
class QSocketNotifier;
class QTimer;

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

// The content under the menu bar: shows the field (scaled, between bars),
// takes the keys.
class GameView : public QWidget {
public:
    explicit GameView(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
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

// The application menu's title and its About item, whose text is also the
// About box's window title.
inline constexpr char ApplicationMenuTitle[] = "ZORVANDER";
inline constexpr char AboutItemText[] = "About ZORVANDER";

// A prepared font and what every text in it needs: its serial (a new one
// at every PrepareFont, so that what was kept of a font is never taken for
// another's), its height and ascent.
struct FontEntry {
    QFont font;
    std::uint64_t serial = 0;
    double height = 0.0;
    double ascent = 0.0;
    int face = -1;  // FaceChanges
};

// What the drawing keeps from frame to frame (drawing.cpp), and what of it
// the window has been shown (screen.cpp).
struct Frames {
    // Off: every call is painted as it comes and nothing is kept.
    bool cache = true;
    DrawList recording;       // the calls since the last frame ended
    std::size_t painted = 0;  // how many of them are painted
    bool intact = true;       // no reshape since the recording began
    DrawList last;            // the calls of the last frame
    bool holdsLast = false;   // the back buffer holds what they paint, and only that, but in overlaid
    // Passes since the last frame that did not begin by covering the back
    // buffer (the watching's caption over each frame) painted inside these.
    Damage overlaid;
    TextMeasures measures;
    TextImages images;
    MovedTexts moved;
    std::size_t imagesBudget = 0;  // SetTextImagesBudget; 0: by the buffer's size
    FaceChanges faces;
    DrawnPlaces places;
    int emojiFace = -2;                 // -2: not looked up yet
    QObject* widgetPaints = nullptr;    // notes the other widgets' paints
    // The window shows the back buffer but for the pixels in unshown.
    bool windowCurrent = false;
    Damage unshown;
    bool presenting = false;  // PresentFrame is repainting the view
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
    std::vector<QAction*> titleOpeners;  // on the window: Alt and a title's letter while the bar is hidden
    std::vector<MenuItem> items;

    // events
    std::deque<RawEvent> raw;
    std::deque<ShellEvent> program;
    // SIGTERM, SIGINT or SIGHUP came; the Quit command it gives was handed over.
    QSocketNotifier* quitSignals = nullptr;
    bool quitSignalled = false;
    bool quitHandedOver = false;

    // keyboard and controllers
    KeyTable keys;
    pads::Controllers controllers;
    // the watching's keys (NoteWatchKeys), and where its window opens
    bool noteWatchKeys = false;
    std::deque<WatchKey> watchKeys;
    QByteArray placement;

    // showing (screen.cpp): the area the field is shown in, in device
    // pixels, and the field inside it; the rest of the area is black bars.
    QSize shownOverride;  // SetShownSize; empty while the view decides
    QSize shown;
    QRect field;
    // Device pixels per surface pixel: the one value the drawing reads.
    double scale = 1.0;
    // OpenGameScreen was called: the back buffer follows the shown size.
    bool screenOpen = false;
    // The back buffer no longer matches shown (it changed during a pass).
    bool reshapePending = false;
    // Full screen, asked for before the window opens, then as it is.
    bool wantFullScreen = false;
    QTimer* pointerTimer = nullptr;  // hides the still pointer in full screen

    // drawing: the back buffer holds the field, at the scale.
    QImage backBuffer;
    bool inPass = false;  // between BeginDrawing and EndDrawing
    bool textTransparent = false;
    std::map<int, FontEntry> fonts;
    std::uint64_t fontSerials = 0;
    int currentFont = -1;
    std::vector<DrawnText> texts;  // of the current pass
    Frames frames;
};

Backend& State();
void PushRaw(const RawEvent& event);
// Builds the bar and its application menu on the window.
void CreateMenuBar();
// ---------------------------------------------------------------- drawing
// (drawing.cpp)

// The font of texts whose font was never prepared, and a font's entry.
QFont DefaultFont();
FontEntry MakeFontEntry(const QFont& font, std::uint64_t serial);
// Paints the calls recorded and not painted yet, as they are. Whatever
// reads or reshapes the back buffer calls it first: the present, the
// view's paint, ShapeBackBuffer, the inspection.
void PaintPending();
// The back buffer no longer holds what the last frame's calls paint, at
// the scale the kept texts were drawn at (ShapeBackBuffer): the next frame
// is painted whole, and shown whole.
void ForgetFrames();

// ---------------------------------------------------------------- showing
// (screen.cpp)

// Paints the shown area as the window shows it (bars and field, device
// pixel for device pixel), with its top-left at the painter's origin; ratio
// is the painter's device pixel ratio. The view's paint event and
// PaintShownFrame.
void PaintShown(QPainter& painter, qreal ratio);
// Makes the back buffer the field of the shown size at its scale, keeping
// the last frame (scaled) until the next one is drawn. The one place that
// sets the back buffer's size and scale: OpenGameScreen, a change of the
// shown size outside a pass, and BeginDrawing after one during a pass.
void ShapeBackBuffer();
// The view's size (or its screen's pixel ratio) changed, or full screen
// came or went.
void FollowShownSize();
// The part of the view the field covers (logical pixels).
QRect FieldInView();
// Where the back buffer's top-left shows in the window, in the window's
// device pixels, at a whole device pixel ratio (x_window.cpp).
QPoint FieldOriginInWindow(int ratio);
// Shows the frame in the view: the part of it the frames since the last
// call changed (the whole field when the window may show something else),
// put straight on the X window when it can be (x_window.h), else repainted;
// nothing when no pixel changed. PresentFrame.
void ShowFrame();
// Keys of the window rather than the game: F11 (full screen) and F10.
// True when the key was taken.
bool TakeWindowKey(const QKeyEvent& event);
// Opens a menu of the bar from the keyboard, given its title's action.
void OpenBarMenu(QAction* title);
// The bar was shown or hidden: the openers of its menus (menus.cpp) take
// Alt and the titles' letters while it is hidden, the bar itself otherwise.
void FollowBarShown();
// The window's state changed (full screen by F11 or the window manager):
// the bar and the pointer follow.
void FollowWindowState();
// The pointer moved over the view: shown again, hidden after a while in
// full screen.
void PointerMoved();
// In full screen the bar shows only while a menu is open; called when the
// menus have closed.
void HideBarInFullScreen();
// The window's size at opening: 800 x 600 content, or less to fit a small
// screen; and its place, centred. Called by OpenGameWindow before it shows
// the window.
void PlaceGameWindow();
// Called by OpenGameWindow once the window is shown: moved to a screen of
// another pixel ratio, the back buffer follows.
void FollowScreenChanges();
// The game window becomes the key window again (after a dialog).
void ReactivateGameWindow();

// Reads the game controllers (NextWindowEvent); menuHeld: a menu of the
// bar held the program since the last read, so the presses made meanwhile
// count for nothing.
void ReadControllers(bool menuHeld);
// Runs the modal dialog, reading the controllers meanwhile: a control
// that stands for Return presses Return in the dialog (dialogs.cpp).
int ExecWithControllers(QDialog& dialog);

// The fonts made ready on a thread of their own while the application
// starts (font_warm_up.cpp): started by SetUpApplication before it
// makes the application object, told once the object is made (or that none
// will be), and joined by ShutDownWindow before the object goes.
void StartFontWarmUp();
void FontWarmUpMayUseApplication(bool made);
void FinishFontWarmUp();

// Turns SIGTERM, SIGINT and SIGHUP into quit requests from now on (with
// the application made).
void WatchQuitSignals();
// Ends the process for a quit signal that the program cannot act on, as
// EndProgram does: sound stopped, status 0.
[[noreturn]] void EndForQuitSignal();
// A quit request of the platform other than a signal (the session
// manager's, Qt's quit event): the Quit command is queued, and a dialog
// open then closes as closed without OK, as for a signal.
void RequestQuit();
// A quit has been asked for (a signal, Ctrl+Q, the platform's request): a
// menu's hold ends, a dialog does not open.
bool QuitAsked();
// While a menu of the bar is open, lets Qt run (sleeping between events)
// until it closes; a quit asked for meanwhile (a signal, Ctrl+Q, the
// platform's request) closes it. The program stands still meanwhile, as
// behind a modal dialog.
void HoldWhileMenuOpen();
// Gives the keyboard back to the game view when the window is key and
// neither a menu nor the bar has a reason to hold it.
void KeepKeyboardOnView();

}  // namespace qtbackend
