// The drawing cache copies a text's last drawing to a new place a whole
// number of device pixels away, over the same pixels, instead of drawing it
// there (platform/qt/text_cache.h, MovedTexts). That is exact only because
// Qt draws a text from its glyph cache the same at every such place. Here
// every text is drawn afresh at many places and each drawing is compared
// with the first one over the same pixels.
#include "game/kinds.h"
#include "platform/platform.h"
#include "platform/qt/qt_backend.h"
#include "shell/settings.h"
#include "tests/qt/qt_fixture.h"

#include <QImage>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

class MovedText : public QtBackendTest {
protected:
    void TearDown() override {
        EndDrawing();
        qtbackend::SetShownSize(0, 0);
        qtbackend::SetDrawingCache(true);
    }
};

// The texts that move in play, in their fonts and colours: the
// submarines' labels, the floating text; and every printable ASCII
// character, a few at a time, in every font of the game.
struct Texts {
    int font;
    Colour colour;
    std::vector<std::string> texts;
};

std::vector<Texts> TextsToMove() {
    Texts labels{5, White, {}};
    for (const SubmarineKind& kind : SubmarineKinds) labels.texts.push_back(std::to_string(kind.points));
    std::vector<Texts> all = {labels, {4, Black, {"Reloading!"}}};
    std::vector<std::string> ascii(1);
    for (char c = ' '; c <= '~'; ++c) {
        if (ascii.back().size() == 8) ascii.emplace_back();
        ascii.back() += c;
    }
    for (int font = 0; font < static_cast<int>(FontSettings.size()); ++font) all.push_back({font, White, ascii});
    return all;
}

// What a text is drawn over, around its place (x, y) and its measured
// size: its box over a label's hull, or no box over plain colours or
// stripes.
struct Ground {
    const char* name;
    bool boxed;
    std::function<void(int x, int y, int w, int h)> paint;
};

std::vector<Ground> Grounds() {
    std::vector<Ground> grounds;
    for (const SubmarineKind& kind : SubmarineKinds) {
        grounds.push_back({kind.name, true, [colour = kind.colour](int x, int y, int w, int h) {
                               FillRect(x - 10, y - 5, w + 20, h + 10, colour);
                           }});
    }
    for (const Colour colour : {Midnight, SkyBlue, Grey}) {
        grounds.push_back({"plain", false, [colour](int x, int y, int w, int h) {
                               FillRect(x - 10, y - 5, w + 20, h + 10, colour);
                           }});
    }
    grounds.push_back({"stripes across", false, [](int x, int y, int w, int h) {
                           for (int i = 0; i < w + 20; ++i) FillRect(x - 10 + i, y - 5, 1, h + 10, i % 3 ? SeaBlue : Yellow);
                       }});
    grounds.push_back({"stripes down", false, [](int x, int y, int w, int h) {
                           for (int j = 0; j < h + 10; ++j) FillRect(x - 10, y - 5 + j, w + 20, 1, j % 2 ? Navy : LightGrey);
                       }});
    return grounds;
}

// Qt draws text of this pixel size at the scale from its glyph cache (the
// copies are made only for such texts).
bool FromGlyphCache(int pixelSize, int scale) { return pixelSize * scale <= 64; }

// Places covering every remainder of 16 surface pixels across and of 4
// down.
constexpr int Places = 64;

// Draws the text over the ground at Places places, as many to a frame as
// fit, each drawing kept (its reach, in device pixels); calls compare
// with each.
void DrawAtPlaces(const std::string& text, Colour colour, const Ground& ground,
                  const std::function<void(const QImage& drawn, const QRect& reach, QPoint place)>& compare) {
    const int w = static_cast<int>(std::ceil(MeasureTextWidth(text)));
    const int h = static_cast<int>(std::ceil(MeasureTextHeight(text)));
    const int cellWidth = w + 48, cellHeight = h + 20;
    const int columns = std::max(1, (ScreenWidth - 8) / cellWidth), rows = std::max(1, (ScreenHeight - 8) / cellHeight);
    for (int first = 0; first < Places; first += columns * rows) {
        ASSERT_TRUE(BeginDrawing());
        ClearFrame(Black);
        if (!ground.boxed) SetTextTransparent();
        std::vector<QPoint> places;
        for (int k = first; k < std::min(Places, first + columns * rows); ++k) {
            const int cell = k - first;
            const QPoint place(4 + (cell % columns) * cellWidth + 12 + k % 16, 4 + (cell / columns) * cellHeight + 6 + k / 16 % 4);
            ground.paint(place.x(), place.y(), w, h);
            DrawString(text, place.x(), place.y(), colour);
            places.push_back(place);
        }
        EndDrawing();
        for (const QPoint& place : places) {
            const QRect reach = qtbackend::TextReach(text, place.x(), place.y());
            compare(qtbackend::BackBuffer().copy(reach), reach, place);
        }
    }
}

TEST_F(MovedText, QtDrawsATextFromItsGlyphCacheTheSameAtEveryWholeDevicePixel) {
    PrepareGameFonts();
    qtbackend::SetDrawingCache(false);
    const std::vector<Ground> grounds = Grounds();
    for (const int scale : {1, 2, 3}) {
        EndDrawing();
        qtbackend::SetShownSize(ScreenWidth * scale, ScreenHeight * scale);
        ASSERT_EQ(qtbackend::Scale(), scale);
        for (const Texts& set : TextsToMove()) {
            if (!FromGlyphCache(FontSettings[static_cast<std::size_t>(set.font)].size, scale)) continue;
            UseFont(set.font);
            for (const std::string& text : set.texts) {
                for (const Ground& ground : grounds) {
                    QImage first;
                    QRect firstReach;
                    QPoint firstPlace;
                    DrawAtPlaces(text, set.colour, ground, [&](const QImage& drawn, const QRect& reach, QPoint place) {
                        if (first.isNull()) {
                            first = drawn;
                            firstReach = reach;
                            firstPlace = place;
                            return;
                        }
                        const QPoint shift = (place - firstPlace) * scale;
                        ASSERT_EQ(reach, firstReach.translated(shift)) << "\"" << text << "\" at scale " << scale;
                        EXPECT_TRUE(drawn == first)
                            << "\"" << text << "\" in font " << set.font << " at scale " << scale << " over "
                            << ground.name << ": drawn at " << place.x() << "," << place.y()
                            << " it differs from its drawing at " << firstPlace.x() << "," << firstPlace.y();
                    });
                }
            }
        }
    }
}

}  // namespace
