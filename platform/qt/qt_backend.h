// What the Qt backend offers beyond platform.h: how the surface is shown
// (full screen, the shown size, the scale) for the game binary, the tools
// and the benchmarks, and inspection for its tests. The program never
// includes this header.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMainWindow;
class QMenuBar;
class QWidget;

namespace qtbackend {

QMainWindow* GameWindowWidget();
QWidget* GameViewWidget();
QMenuBar* MenuBarWidget();
QAction* AboutAction();
QAction* QuitAction();
// The first action with this program identifier, or null.
QAction* FindMenuAction(int identifier);

// ---------------------------------------------------------------- showing
//
// The 800 x 600 surface is painted at the size it is shown, 4:3 kept, with
// black bars where the shown area is wider or taller: shapes and text are
// painted at that scale, never a small image blown up.

// Full screen on or off: F11 in the window, and the game binary's
// --fullscreen before the window opens (it then opens in full screen).
// Leaving it gives the window back its size and place.
void SetFullScreen(bool on);
bool IsFullScreen();

// Shows the surface at width x height device pixels from now on, exactly
// as full screen at that size shows it (the same field, bars and scale),
// without any window or window manager: the window's size no longer
// counts. 0 x 0 gives the say back to the window. For rendering recorded
// games to a file and for the benchmarks; call it outside a drawing pass.
void SetShownSize(int width, int height);
// The area the field is shown in, in device pixels: the game view (the
// window's content, or the whole screen in full screen), or what
// SetShownSize set.
QSize ShownSize();
// The field of that area, in device pixels; the rest shows black bars.
QRect FieldRect();
// The field for any shown size: the largest 4:3 rectangle, centred.
QRect FieldRectFor(const QSize& shown);
// Device pixels per surface pixel: what the drawing scales by. Anything
// kept from one frame to the next at device resolution (a cache of drawn
// text, say) must be keyed on it.
double Scale();
// Paints the whole shown area, bars and field, as the window shows it,
// into frame (made the shown size, device pixel ratio 1, when it is not).
// The view's paint takes the same path.
void PaintShownFrame(QImage& frame);

// The surface the drawing operations paint: the field at the scale (its
// device pixel ratio is the scale), with every call made so far painted.
const QImage& BackBuffer();

// The drawing cache, on unless turned off: a frame is painted only where
// its calls differ from the last frame's, a text drawn again over the
// pixels it was drawn over before is copied from that drawing, text
// measures are remembered, and the window is repainted only where the
// frame changed. It changes no pixel of any frame. Off, every call is
// painted as it comes and the whole field is presented. For the tests
// (frames with and without it) and the benchmarks. Either way everything
// kept is forgotten.
void SetDrawingCache(bool on);
// Forgets what the cache kept of frames and texts, as a new scale does
// (the text measures stay): the next frame is painted and shown whole,
// every text drawn afresh.
void ForgetDrawingCache();
// The bytes the kept texts may take, beyond which the least recently used
// are forgotten; 0 gives back the budget that follows the back buffer's
// size. For the tests.
void SetTextImagesBudget(std::size_t bytes);
// The device pixels of the back buffer that DrawString(text, x, y) may
// change, in the font in use, its box aside.
QRect TextReach(const std::string& text, int x, int y);
// The font PrepareFont made for this number (a default font when none).
QFont PreparedFont(int number);

// A text DrawString drew and its box on the surface (the measured width
// and height at the given top-left).
struct DrawnText {
    std::string text;
    QRectF box;
};
// The texts drawn since the last BeginDrawing, in order.
const std::vector<DrawnText>& DrawnTexts();
// The family of the user-interface font: Inter when installed, else the
// desktop's.
QString InterfaceFontFamily();

// Raw window-system events delivered by Qt but not yet handed over by
// NextWindowEvent.
std::size_t PendingRawEvents();

// Display refreshes per second that PresentFrame waits for.
double RefreshRate();

// ---------------------------------------------------------------- watching
//
// For the game binary watching a recorded game: the viewer's keys, which
// are not the game's (platform.h's Key), and the window's placement, so a
// watching started over in a new process opens where the old one was.

enum class WatchKey { Space, Left, Right, Home };

// From now on (or no more), the presses of the watch keys in the game view
// are noted, in order (at most 32 waiting); an auto-repeat is no press.
// The game's keys among them still reach the key table as before.
void NoteWatchKeys(bool on);
// The first press noted and not taken yet, or none.
std::optional<WatchKey> TakeWatchKey();
// The window's size, place and full screen as one line of text; "" while
// no window is open.
std::string WindowPlacement();
// The window opens with that placement instead of centred at its usual
// size (called before it opens; text that is not a placement is ignored).
void PlaceWindowAs(const std::string& placement);

// ---------------------------------------------------------------- sound

// From now on StartSoundOutput starts the sound engine without any output
// device: it then mixes only when asked (audio::ReadMixedFrames). For
// rendering recorded games to a file; call it before the program starts.
void UseSoundWithoutDevice();

}  // namespace qtbackend
