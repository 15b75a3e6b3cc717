// One frame of play drawn by the game's own DrawWorld on the Qt backend:
// the pixels of the sky, the sea, the status bar, the ship and a submarine.
#include "game/game.h"
#include "game/session.h"
#include "tests/qt/qt_fixture.h"

namespace {

class WorldPixels : public QtBackendTest {};

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

TEST_F(WorldPixels, OneFrameOfPlay) {
    PrepareFont(4, "", 14, false);
    PrepareFont(5, "", 12, false);
    InitGameState();
    // Assigning a whole session puts every field not named here at its default, so nothing
    // InitGameState left in the session reaches the picture. It has to come after that call, or
    // the call could overwrite these values.
    gSession = {.shipX = 360, .level = 1, .lives = 3, .depthCharges = 20};
    gTables.submarineCount = 1;
    // The submarine spans x 100 to 175 (100 + 75). Facing right puts the bow at the high end,
    // which is why the probes look for the tower at x 160 and for bare sea at x 112. With
    // direction reversed, those two would no longer hold.
    gTables.submarines[0] = {.x = 100, .y = 300, .direction = 1, .hitPoints = 1, .type = Standard, .active = 1,
                             .width = 75};
    gTables.charges[0] = DepthCharge{500, 200, 1};

    DrawWorld();

    struct Probe {
        const char* what;
        int x, y;
        QColor colour;
    };
    // Each point lies inside one flat-coloured shape, or just beside it to show where the shape
    // ends.
    const Probe probes[] = {
        {"sky", 10, 10, Rgb(135, 206, 250)},
        {"sky's last row", 10, 74, Rgb(135, 206, 250)},
        {"black line under the sky", 10, 77, Rgb(0, 0, 0)},
        {"sea", 10, 300, Rgb(0, 105, 148)},
        {"sea's last row", 790, 559, Rgb(0, 105, 148)},
        {"status bar", 795, 595, Rgb(50, 50, 50)},
        {"ship's hull", 365, 60, Rgb(255, 255, 255)},
        {"ship's funnel", 400, 36, Rgb(255, 255, 255)},
        {"sky beside the funnel", 380, 36, Rgb(135, 206, 250)},
        {"submarine body", 115, 302, Rgb(0, 0, 128)},
        {"submarine nose (facing right)", 172, 310, Rgb(0, 0, 128)},
        {"submarine tail fin", 103, 305, Rgb(0, 0, 128)},
        {"conning tower over the bow", 160, 292, Rgb(0, 0, 128)},
        {"sea above the stern", 112, 292, Rgb(0, 105, 148)},
        {"depth charge", 505, 204, Rgb(255, 255, 0)},
        {"full gauge (green)", 615, 575, Rgb(0, 255, 0)},
        {"gauge background past 20 of 21", 785, 575, Rgb(80, 80, 80)},
        {"first life square", 335, 579, Rgb(255, 255, 255)},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.what << " at (" << p.x << ", " << p.y << ")";
    }
}

}  // namespace
