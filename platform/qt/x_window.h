// Showing a frame's changed pixels straight on the game window's X window,
// over Qt's own connection to the X server, instead of through the view's
// repaint.
//
// Qt's X backing store shares its image with the server, and before it
// paints over pixels it sent it waits for the server to answer a request
// (so the server has read them): one round trip per present, which wakes
// Qt's X thread and the game's thread each frame and costs more than
// sending a few hundred kilobytes of pixels through the connection. So a
// present that changes little is sent as plain images, which the server
// copies as it reads them; a large one (a whole frame at a large size)
// still goes through Qt.
//
// Qt's backing store then no longer holds every pixel the window shows.
// Qt shows the store's pixels unpainted only when the window system
// exposes the window, so on X an exposure first marks the view for
// painting: Qt paints it from the back buffer before it shows it.
#pragma once

#include <QRect>

#include <cstddef>
#include <vector>

namespace qtbackend {

// Past this many bytes of changed pixels a present goes through Qt: in
// a bare window under Xvfb, sending more cost the client and the X server
// about as much as Qt's repaint with its wait, or more
// (scripts/cpu-share.sh --present-cost).
inline constexpr std::size_t MostPutBytes = std::size_t{512} << 10;

// Puts the device rectangles of the back buffer (each inside it, at most
// MostPutBytes in all) in the window where the view shows them, and sends
// them to the server; true when done. False, having sent nothing, when
// that cannot be done now: not on X, a window of another pixel format, a
// device pixel ratio that is not whole (where Qt's rounding decides which
// pixels show), full screen with the menu bar over the field, too many
// bytes. ShowFrame, for the frame's changes since the last present.
bool PutOnXWindow(const std::vector<QRect>& rects);

// Frees what PutOnXWindow made on the server (ShutDownWindow, before the
// window goes).
void ForgetXWindow();

}  // namespace qtbackend
