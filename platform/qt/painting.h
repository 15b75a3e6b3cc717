// What recording the drawing calls (drawing.cpp) and painting them onto
// the back buffer (painting.cpp) share. Inside the Qt backend only.
#pragma once

#include "platform/qt/internal.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace qtbackend {

inline std::int64_t Sign(std::int64_t v) { return (v > 0) - (v < 0); }

// The device pixel edge of a surface edge.
std::int64_t DeviceEdge(std::int64_t surface);
// Device pixels [left, right) x [top, bottom), clipped to the back buffer.
QRect InBuffer(double left, double top, double right, double bottom);
// The device pixels of the surface pixels [left, right) x [top, bottom),
// clipped to the surface; 64-bit so that any int arguments are safe.
QRect DeviceRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);

// The font a recorded text was drawn in: PrepareFont paints what was
// recorded before it changes a font.
const FontEntry& FontOf(const DrawOp& op);

// A character followed by the emoji presentation selector U+FE0F is
// shown from the desktop's colour emoji font when it is installed; the
// rest of the text in the selected font.
struct Run {
    QString text;
    bool emoji = false;
};


std::vector<Run> SplitRuns(const QString& text);
QFont RunFont(const Run& run, const QFont& font);

// The face of colour emoji runs; -1 without the emoji font.
int EmojiFace();
// Qt may have loaded glyphs of the faces of a text's runs: of face when
// plain, of the emoji face when emoji.
void NoteFaces(bool plain, int face, bool emoji);
// The changes of the faces of a text so far (FaceChanges).
std::uint64_t FaceChangesOf(const DrawOp& op);

// The frame's calls are all recorded (EndDrawing): painted, and kept to
// compare the next frame with.
void EndFrame();

}  // namespace qtbackend
