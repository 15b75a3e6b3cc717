// Whole pixels: rounding halves to even, and text centred on the drawing
// surface, shared by every screen (play, level summary, title, pause, game
// over, leaderboard). Built only on the services of platform.h.
#pragma once

#include "platform/platform.h"

#include <cmath>
#include <cstdint>
#include <string>

// Nearest integer, halves to even (the default rounding mode).
inline std::int64_t RoundHalfEven(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }
// The same rounding, kept in float.
inline float RoundHalfEvenF(float v) { return std::nearbyint(v); }

// Centred screen text: left edge at 400 - w/2, top at Y - h, with w the
// text's width and h the height of "Wg" in the font, each rounded (halves to
// even). Selects the font. Called by every screen while it draws.
void DrawCentredText(const std::string& text, int font, Colour colour, Colour background, int centreY);
