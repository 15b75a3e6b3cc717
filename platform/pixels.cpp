#include "platform/pixels.h"

void DrawCentredText(const std::string& text, int font, Colour colour, Colour background, int centreY) {
    UseFont(font);
    const std::int64_t w = RoundHalfEven(MeasureTextWidth(text));
    const std::int64_t h = RoundHalfEven(MeasureTextHeight("Wg"));
    // Both measures are whole pixels; the halving is integer division.
    DrawString(text, static_cast<int>(ScreenWidth / 2 - w / 2), static_cast<int>(centreY - h), colour, background);
}
