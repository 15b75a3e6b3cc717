// Inspection of the Qt backend, for its tests. The program never includes
// this header.
#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>

#include <cstddef>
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

// The 800 x 600 surface the drawing operations paint (at the screen's
// device pixel ratio).
const QImage& BackBuffer();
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

}  // namespace qtbackend
