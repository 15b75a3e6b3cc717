// The play field's geometry, in pixels of the drawing surface (origin at the
// top left, y downwards). Every position test and every drawing of play
// measures against these.
#pragma once

#include "platform/platform.h"

namespace field {

constexpr int Width = ScreenWidth;    // 800
constexpr int Height = ScreenHeight;  // 600

// The ship's hull lies on the surface band from ShipTop to ShipBottom.
constexpr int ShipTop = 54;
constexpr int ShipBottom = 74;
constexpr int ShipWidth = 80;
constexpr int ShipStartX = 360;
constexpr int ShipMaxX = Width - ShipWidth;  // 720
// A depth charge leaves the ship this far right of the hull's left end.
constexpr int ChargeDropOffset = 35;

// A submarine's hull is 20 high; it never rises above SubmarineCeiling.
constexpr int SubmarineHeight = 20;
constexpr int SubmarineCeiling = 4;
// Where a submarine found in the ship's band, or below the floor, is put.
constexpr int UnderShipBand = 94;
constexpr int JustUnderShipBand = 84;
constexpr int AboveSeaFloor = 510;

// Charges sink to the sea floor; mines rise to the surface line.
constexpr int SeaFloor = 540;
constexpr int MineSurface = 64;
// Mines and depth charges are tested as boxes of this side.
constexpr int BoxSide = 10;

// The bands drawn from the top: sky, a black line, sea; the status bar at
// the foot.
constexpr int SkyHeight = 75;
constexpr int SeaTop = 80;
constexpr int StatusBarTop = 560;
constexpr int StatusBarHeight = Height - StatusBarTop;

}  // namespace field
