// A tour of every screen of the game, drawn by the game's own code on the
// Qt backend frame after frame, with the program's clock and keys following
// a script (a layer around the backend's services), so that every run makes
// the same calls. Used by zv_qt_screen_tour, which runs it in a process of
// its own and writes the frames, and by the test that compares them.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tour {

// A frame kept exactly in little room: runs of equal pixels.
class KeptFrame {
public:
    KeptFrame() = default;
    explicit KeptFrame(const QImage& image);
    // Where other differs first (device pixels; -1,-1 for another size or
    // ratio), or nothing when it is the same frame.
    std::optional<QPoint> FirstDifference(const KeptFrame& other) const;
    QImage Image() const;

    QSize size;
    double ratio = 1.0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;  // pixel, count
};

struct Frame {
    std::string step;
    int index = 0;
    KeptFrame pixels;
};

// How the field is shown during a tour.
struct Scaling {
    QSize shown;     // SetShownSize; empty: the window's own size
    QSize reshaped;  // the other size the tour turns to for a while
};

// Opens the game window on Qt's offscreen platform with the game's fonts;
// false when it cannot.
bool OpenWindow();
// Runs the tour; after every present, frame is called with the step's name,
// the frame's number in it, and whether the field is shown whole in the
// window (no size of its own).
void Run(const Scaling& scaling,
         const std::function<void(const std::string& step, int index, bool inWindow)>& frame);
// The first device pixel where the window differs from the frame it
// should show (the shown area painted whole from the back buffer).
std::optional<QPoint> WindowDiffersFromFrame();

bool Write(const QString& path, const std::vector<Frame>& frames);
std::optional<std::vector<Frame>> Read(const QString& path);

}  // namespace tour
