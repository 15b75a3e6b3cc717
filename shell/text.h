// Text placement helpers shared by the screens.
#pragma once

#include "platform/platform.h"

#include <cmath>
#include <cstdint>
#include <string>

// Nearest integer, halves to even.
inline std::int64_t RoundHalfEven(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

// Centred screen text: left edge at 400 - w/2, top at Y - h, with w the
// text's width and h the height of "Wg" in the font, each rounded (halves to
// even). Selects the font.
void DrawCentredText(const std::string& text, int font, Colour colour, Colour background, int centreY);
