// DrawWorld on the headless backend, checked call by call.
#include "game/game.h"
#include "platform/headless/headless.h"
#include "shell/settings.h"
#include "sound/random.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using headless::DrawCall;
using headless::Op;


// Gives the packed colour as eight lower-case hex digits, padded with zeros, so equal colours give
// equal text. The buffer holds the eight digits and the terminator with room to spare.
std::string Hex(Colour c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08x", static_cast<unsigned>(c));
    return buffer;
}

// One recorded call as a line of text, so a mismatch reads plainly.
std::string Describe(const DrawCall& c) {
    const std::string xywh = " " + std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.w) +
                             " " + std::to_string(c.h) + " " + Hex(c.colour);
    // The expected strings in the tests depend on this exact spelling, so a change here has to be
    // made there too. A Circle prints w as its radius and leaves h out, and a Text prints its
    // background when the box is filled and "nobox" otherwise. Fields that an operation leaves out
    // are not compared by any test that goes through this text.
    switch (c.op) {
        case Op::Begin: return "Begin";
        case Op::End: return "End";
        case Op::Present: return "Present";
        case Op::Clear: return "Clear " + Hex(c.colour);
        case Op::Rect: return "Rect" + xywh;
        case Op::Line: return "Line" + xywh;
        case Op::Circle:
            return "Circle " + std::to_string(c.x) + " " + std::to_string(c.y) + " r" + std::to_string(c.w) + " " +
                   Hex(c.colour);
        case Op::Text:
            return "Text '" + c.text + "' " + std::to_string(c.x) + " " + std::to_string(c.y) + " " + Hex(c.colour) +
                   (c.boxFilled ? " box " + Hex(c.background) : " nobox") + " font" + std::to_string(c.font);
        case Op::Transparent: return "Transparent";
        case Op::Font: return "Font " + std::to_string(c.font);
    }
    // Reached when op holds none of the values above. With no default label in the switch,
    // compilers can still warn about an enumerator that has no case.
    return "?";
}

std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (const DrawCall& c : headless::Recording()) out.push_back(Describe(c));
    return out;
}

// Returns copies in recording order, so the result stays usable after a later Draw has cleared the
// recording.
std::vector<DrawCall> CallsOf(Op op) {
    std::vector<DrawCall> out;
    for (const DrawCall& c : headless::Recording()) {
        if (c.op == op) out.push_back(c);
    }
    return out;
}

// Matches a whole line exactly, not a part of it. A line expected to be absent also passes when it
// is merely misspelled, so the tests pair such a check with a positive one of the same spelling.
bool Has(const std::string& line) {
    for (const std::string& c : Calls()) {
        if (c == line) return true;
    }
    return false;
}

// Puts the global session and tables into a known state before each test: level 1, three lives, 20
// charges, the ship at 360 and no entities. Tests change these globals directly, call Draw, then
// read the recording through the helpers above.
class DrawWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        PrepareGameFonts();
        gSession = GameSession{};
        gTables = EntityTables{};
        gSession.level = 1;
        gSession.lives = 3;
        gSession.depthCharges = 20;
        gSession.shipX = 360;
        gSession.levelGrace = false;
        // 5000 ms. With levelGrace off the ship is shown whatever the clock says, so only tests
        // that switch the grace period on need to set a time of their own.
        headless::SetClockMicros(5'000'000);
    }

    // Clears first, so that the recording holds the calls of one DrawWorld alone. The tests that
    // draw several times in a loop rely on this when they count calls or check that a line is
    // absent.
    void Draw() {
        headless::ClearRecording();
        DrawWorld();
    }

    // The width of 75 matters to the expectations: labels are centred at x + 37.5, and a submarine
    // is just out of view once x falls below -75. Designated initializers must keep the order in
    // which the members are declared.
    static Submarine Sub(float x, float y, SubmarineType type, std::int64_t direction) {
        return {.x = x, .y = y, .speed = 1, .direction = direction, .hitPoints = 1, .type = type, .active = 1,
                .width = 75};
    }

    // Submarines are packed from slot 0 and counted, so the first one added is submarines[0]. The
    // other tables have no count here: tests write to a slot directly and mark it active.
    static void AddSub(const Submarine& s) {
        gTables.submarines[static_cast<std::size_t>(gTables.submarineCount++)] = s;
    }
};

// Compares the complete call list, so an extra, missing or reordered call fails, which also fixes
// what is painted over what. The charge, mine and text sit in slots 1, 2 and 3 with empty slots
// before them, so drawing must not stop at the first inactive slot. Fractional positions show the
// rounding of halves to even: the charge at 135.5, 120.5 is drawn at 136, 120.
TEST_F(DrawWorldTest, PaintsOneFrameCallByCall) {
    gSession.shipX = 100.25f;
    gSession.score = 1230;
    AddSub(Sub(200.5f, 300, Standard, +1));
    AddSub(Sub(400, 250.5f, Heavy, -1));
    gTables.charges[1] = DepthCharge{135.5f, 120.5f, 1};
    gTables.mines[2] = Mine{500, 400, 1};
    FloatingText t;
    t.x = 140.4f;
    t.y = 40.6f;
    t.text = "Reloading!";
    t.alpha = 100;
    t.active = 1;
    t.colour = Black;
    gTables.texts[3] = t;

    Draw();

    const std::string navy = Hex(PackColour(0, 0, 128));
    const std::string red = Hex(PackColour(255, 0, 0));
    const std::string white = Hex(White);
    const std::vector<std::string> expected = {
        "Clear 00000000",
        "Begin",
        "Rect 0 0 800 600 00000000",
        "Rect 0 0 800 75 " + Hex(PackColour(135, 206, 250)),
        "Rect 0 80 800 600 " + Hex(PackColour(0, 105, 148)),
        // Ship at 100.25: hull, bridge, funnel.
        "Rect 100 54 80 20 " + white,
        "Rect 125 44 30 10 " + white,
        "Rect 135 34 10 10 " + white,
        // Standard moving right at (200.5, 300): halves go to the even pixel.
        "Rect 210 300 55 20 " + navy,
        "Circle 266 310 r9 " + navy,
        "Rect 200 304 10 7 " + navy,
        "Rect 200 310 10 7 " + navy,
        "Rect 256 290 10 10 " + navy,
        "Font 5",
        // 200.5 + 37.5 - 12/2 = 232; 300 + 10 - 15/2 = 302.5 -> 302.
        "Text '50' 232 302 " + white + " box 00000000 font5",
        // Heavy moving left at (400, 250.5).
        "Rect 410 250 55 20 " + red,
        "Circle 410 260 r9 " + red,
        "Rect 465 254 10 7 " + red,
        "Rect 465 261 10 7 " + red,
        "Rect 420 240 10 10 " + red,
        "Font 5",
        // 400 + 37.5 - 18/2 = 428.5 -> 428; 250.5 + 10 - 7.5 = 253.
        "Text '200' 428 253 " + white + " box 00000000 font5",
        "Rect 136 120 10 8 " + Hex(PackColour(255, 255, 0)),
        "Circle 505 405 r5 " + Hex(PackColour(0, 255, 255)),
        "Line 498 398 14 14 " + Hex(PackColour(0, 255, 255)),
        "Line 512 398 -14 14 " + Hex(PackColour(0, 255, 255)),
        "Rect 0 560 800 40 " + Hex(PackColour(50, 50, 50)),
        "Font 4",
        "Transparent",
        "Text 'Score: 1230' 10 570 " + white + " nobox font4",
        "Text 'Level: 1' 160 570 " + white + " nobox font4",
        "Rect 610 570 180 10 " + Hex(PackColour(80, 80, 80)),
        "Text 'Lives:' 284 570 " + white + " nobox font4",
        "Rect 610 570 171 10 " + Hex(PackColour(0, 255, 0)),
        "Font 5",
        "Text 'Depth Charges: 20' 610 582 " + white + " nobox font5",
        "Rect 330 574 10 10 " + white,
        "Rect 345 574 10 10 " + white,
        "Rect 360 574 10 10 " + white,
        // Aged a second time: y 39.6, alpha 95.
        "Font 4",
        "Text 'Reloading!' 140 40 " + Hex(PackColourAlpha(0, 0, 0, 95)) + " nobox font4",
        "End",
    };
    EXPECT_EQ(Calls(), expected);
    // Ageing moves the text up by 1 and takes 5 off its alpha. The table keeps the fraction, 40.6
    // - 1 = 39.6, and rounding to pixel 40 happens for the drawing alone.
    EXPECT_FLOAT_EQ(gTables.texts[3].y, 39.6f);
    EXPECT_FLOAT_EQ(gTables.texts[3].alpha, 95.0f);
}

// A full gauge is 180 pixels wide and stands for 20 + level charges. The width is cut down to
// whole pixels, not rounded: 10 of 21 gives 85.7 and is drawn as 85. The colour is green from half
// the stock up, orange from a quarter up and red below that.
TEST_F(DrawWorldTest, GaugeWidthAndColourFollowTheLevelsStock) {
    struct Case {
        std::int64_t level, charges;
        int width;
        Colour colour;
    };
    const Colour red = PackColour(255, 0, 0), orange = PackColour(255, 165, 0), green = PackColour(0, 255, 0);
    const Case cases[] = {
        {1, 20, 171, green},  // a full level-1 stock is 20 of 21
        {2, 22, 180, green},
        {1, 11, 94, green},
        {1, 10, 85, orange},  // 10 is below 10.5
        {1, 6, 51, orange},
        {1, 5, 42, red},  // 5 is below 5.25
        {1, 0, 0, red},
        {10, 21, 126, green},  // 21 of 30 is exactly 126 pixels, not 125
        {16, 23, 115, green},  // 23 of 36 is exactly 115
        {20, 10, 45, orange},  // exactly a quarter is not below it
        {20, 9, 40, red},
        {20, 20, 90, green},  // exactly half is not below it
        {20, 19, 85, orange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.charges) + " charges");
        gSession.level = c.level;
        gSession.depthCharges = c.charges;
        Draw();
        // The gauge is the rectangle drawn after "Lives:".
        const auto& calls = headless::Recording();
        const DrawCall* gauge = nullptr;
        // The gauge is found by its place after the label, because its grey background has the
        // same corner and height. Writing the bound as i + 1 < size keeps calls[i + 1] inside the
        // list and, unlike size - 1, does not wrap around when the list is empty.
        for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
            if (calls[i].op == Op::Text && calls[i].text == "Lives:") gauge = &calls[i + 1];
        }
        // An ASSERT leaves the test at once, so the pointer is not dereferenced below when no
        // label was found.
        ASSERT_NE(gauge, nullptr);
        DrawCall want;
        want.op = Op::Rect;
        want.x = 610;
        want.y = 570;
        want.w = c.width;
        want.h = 10;
        want.colour = c.colour;
        EXPECT_EQ(Describe(*gauge), Describe(want));
    }
}

// Squares start at x = 330 and follow every 15 pixels, so the sixth is at 330 + 5 * 15 = 405. Zero
// or negative lives must give no square at all.
TEST_F(DrawWorldTest, OneLivesSquarePerLife) {
    struct Case {
        std::int64_t lives;
        std::vector<int> xs;
    };
    const Case cases[] = {
        {6, {330, 345, 360, 375, 390, 405}},  // the last one covers 405..414
        {1, {330}},
        {0, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("lives " + std::to_string(c.lives));
        gSession.lives = c.lives;
        Draw();
        std::vector<int> xs;
        for (const DrawCall& r : CallsOf(Op::Rect)) {
            // The squares are recognised by their top edge: the other rectangles of the status bar
            // start at 560 or 570.
            if (r.y == 574) {
                EXPECT_EQ(r.w, 10);
                EXPECT_EQ(r.h, 10);
                EXPECT_EQ(r.colour, White);
                xs.push_back(r.x);
            }
        }
        EXPECT_EQ(xs, c.xs);
    }
}

// With x = 300, the nose is at x + 65 facing right and x + 10 facing left, the fins at x and x +
// 65, and the tower at x + 55 and x + 20. The hull rectangle stays at x + 10 either way.
TEST_F(DrawWorldTest, SubmarineFacesItsCurrentDirection) {
    AddSub(Sub(300, 200, Standard, +1));
    Draw();
    const std::string navy = Hex(PackColour(0, 0, 128));
    EXPECT_TRUE(Has("Circle 365 210 r9 " + navy));  // nose on the right
    EXPECT_TRUE(Has("Rect 355 190 10 10 " + navy));
    EXPECT_TRUE(Has("Rect 300 204 10 7 " + navy));  // fins on the left

    // Reversed in this frame (as the movement step does): drawn the other way.
    gTables.submarines[0].direction = -1;
    Draw();
    EXPECT_TRUE(Has("Circle 310 210 r9 " + navy));
    EXPECT_TRUE(Has("Rect 320 190 10 10 " + navy));
    EXPECT_TRUE(Has("Rect 365 204 10 7 " + navy));
    // The nose of the first drawing must be gone, which also depends on Draw having cleared the
    // recording.
    EXPECT_FALSE(Has("Circle 365 210 r9 " + navy));
}

// Colour and label follow the type alone; hit points vary between cases to show that they have no
// influence.
TEST_F(DrawWorldTest, BodyColourAndLabelByKind) {
    struct Case {
        SubmarineType type;
        std::int64_t hitPoints;
        Colour body;
        std::string label;
        int labelX;
    };
    // Labels are centred on the hull: 100 + 37.5 - (6 px per digit) / 2,
    // halves to even (131.5 -> 132, 128.5 -> 128).
    const Case cases[] = {
        {Standard, 1, PackColour(0, 0, 128), "50", 132},
        {Fast, 1, PackColour(255, 165, 0), "100", 128},
        {Armoured, 2, PackColour(128, 0, 128), "150", 128},
        {Armoured, 1, PackColour(128, 0, 128), "150", 128},
        {Rammer, 1, PackColour(0, 0, 0), "250", 128},
        {Heavy, 3, PackColour(255, 0, 0), "200", 128},
        {Heavy, 1, PackColour(255, 0, 0), "200", 128},  // damage does not change the label
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", hit points " + std::to_string(c.hitPoints));
        // Empties the tables so that the submarine of the previous case is not drawn as well and
        // the new one lands in slot 0.
        gTables = EntityTables{};
        Submarine s = Sub(100, 300, c.type, +1);
        s.hitPoints = c.hitPoints;
        AddSub(s);
        Draw();
        EXPECT_TRUE(Has("Rect 110 300 55 20 " + Hex(c.body)));
        EXPECT_TRUE(Has("Circle 165 310 r9 " + Hex(c.body)));
        // Submarine labels are drawn before the status bar's texts, so with one submarine the
        // first Text is its label. Its y is 300 + 10 - 7.5 = 302.5, which rounds to the even 302.
        const auto texts = CallsOf(Op::Text);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(Describe(texts[0]),
                  "Text '" + c.label + "' " + std::to_string(c.labelX) + " 302 " + Hex(White) + " box 00000000 font5");
    }
}

// The limits themselves still count as visible: x from -75 to 800 and y from -20 to 600 for a
// submarine, and from -10 to 800 and -10 to 600 for a mine. The unrounded position is what counts:
// 800.5 would round to 800 and wrongly pass.
TEST_F(DrawWorldTest, OnlyVisibleSubmarinesAndMinesAreDrawn) {
    struct Case {
        bool mine;  // else a submarine
        float x, y;
        bool drawn;
    };
    const Case cases[] = {
        {false, -75, 300, true}, {false, -75.5f, 300, false}, {false, 800, 300, true}, {false, 800.5f, 300, false},
        {false, 100, -20, true}, {false, 100, -20.5f, false}, {false, 100, 600, true}, {false, 100, 600.5f, false},
        {true, -10, 300, true},  {true, -10.5f, 300, false},  {true, 800, 300, true},  {true, 800.5f, 300, false},
        {true, 300, -10, true},  {true, 300, -10.5f, false},  {true, 300, 600, true},  {true, 300, 600.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.mine ? "mine at " : "submarine at ") + std::to_string(c.x) + ", " + std::to_string(c.y));
        gTables = EntityTables{};
        if (c.mine) {
            gTables.mines[0] = Mine{c.x, c.y, 1};
        } else {
            AddSub(Sub(c.x, c.y, Standard, +1));
        }
        Draw();
        // A submarine has one circle, its nose, and a mine has one, its body. Nothing else in this
        // scene draws circles, so the count tells whether the entity was drawn.
        EXPECT_EQ(CallsOf(Op::Circle).size(), c.drawn ? 1u : 0u);
        if (c.mine) {
            EXPECT_EQ(CallsOf(Op::Line).size(), c.drawn ? 2u : 0u);
        }
    }
}

// During grace the ship is hidden and shown in turns of 200 ms, and is shown when ms / 200, cut to
// a whole number, is odd: 399 gives 1 and is shown, 400 gives 2 and is hidden. Without grace the
// clock has no effect.
TEST_F(DrawWorldTest, ShipBlinksDuringTheGracePeriod) {
    struct Case {
        bool grace;
        std::int64_t ms;
        bool shown;
    };
    const Case cases[] = {
        {true, 0, false},    {true, 199, false}, {true, 200, true},    {true, 399, true},
        {true, 400, false},  {true, 1000, true},  {true, 1600, false}, {true, 1999, true},
        {false, 0, true},
        {false, 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.grace ? "grace" : "no grace") + " at " + std::to_string(c.ms) + " ms");
        gSession.levelGrace = c.grace;
        headless::SetClockMicros(c.ms * 1000);
        Draw();
        // Hull and funnel are both checked, as the parts of the ship must blink together.
        EXPECT_EQ(Has("Rect 360 54 80 20 " + Hex(White)), c.shown);
        EXPECT_EQ(Has("Rect 395 34 10 10 " + Hex(White)), c.shown);
    }
}

// While sinking, the 80 pixel hull is replaced by two halves of 40 by 20, each placed by its own
// point and not by shipX. Halves round to even here too: 356.5, 62.5 becomes 356, 62.
TEST_F(DrawWorldTest, SinkingShipIsDrawnAsItsWreck) {
    gSession.sinking = true;
    gSession.wreckLeft = Point2f{356.5f, 62.5f};
    gSession.wreckRight = Point2f{404.5f, 66};
    Draw();
    EXPECT_TRUE(Has("Rect 356 62 40 20 " + Hex(White)));
    EXPECT_TRUE(Has("Rect 404 66 40 20 " + Hex(White)));
    EXPECT_FALSE(Has("Rect 360 54 80 20 " + Hex(White)));

    // The wreck blinks with the ship during a grace period.
    gSession.levelGrace = true;
    // 400 / 200 = 2 is even, so this moment falls in a hidden turn of the blinking.
    headless::SetClockMicros(400'000);
    Draw();
    EXPECT_FALSE(Has("Rect 356 62 40 20 " + Hex(White)));
}

TEST_F(DrawWorldTest, ParticlesTakeThreeRandomDrawsEach) {
    seedGenerator(gRandom, 12345);
    // A copy of the seeded generator, which replays below the same numbers that DrawWorld takes
    // from gRandom. It must be copied before Draw advances the original.
    RandomGenerator expected = gRandom;

    gTables.particles[4] = {.x = 300.5f, .y = 200, .radius = 6.5f, .alpha = 200.5f, .life = 10, .active = 1};
    gTables.particles[9] = {.x = 100, .y = 200, .radius = 3, .alpha = 17, .life = 10, .active = 1};
    Draw();

    const auto circles = CallsOf(Op::Circle);
    ASSERT_EQ(circles.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // The draws must come in this order, blue, green, red, with these limits, and in slot
        // order of the particles. They are separate statements because C++ does not fix the order
        // in which function arguments are evaluated.
        const int blue = static_cast<int>(drawRandom(expected, 128));
        const int green = static_cast<int>(drawRandom(expected, 255));
        const int red = static_cast<int>(drawRandom(expected, 255));
        const int alpha = i == 0 ? 200 : 17;
        EXPECT_EQ(circles[static_cast<std::size_t>(i)].colour, PackColourAlpha(red, green, blue, alpha));
    }
    // The first 17 characters cover the centre and the radius and leave out the random colour,
    // checked above. The radius of 6.5 rounds to the even 6.
    EXPECT_EQ(Describe(circles[0]).substr(0, 17), "Circle 300 200 r6");
    EXPECT_EQ(Describe(circles[1]).substr(0, 17), "Circle 100 200 r3");
    // Nothing else was drawn from the generator.
    EXPECT_EQ(drawRandom(gRandom, 1000000), drawRandom(expected, 1000000));
}

// A particle that just touches the edge is still drawn: at x = -8 with radius 8, r is 4, u is -4
// and u + r is 0. At -9 the sum is -1 and it is skipped. The last case depends on 2.5 rounding to
// 2: with 3, the sum at x = -5 would be 1 and the particle would be drawn.
TEST_F(DrawWorldTest, ParticlesOffScreenAreSkippedWithoutDraws) {
    struct Case {
        float x, y, radius;
        bool drawn;
    };
    // r = radius / 2 rounded; u = x + r and v = y + r rounded; skipped when
    // u + r < 0, u - r > 800, v + r < 0 or v - r > 600.
    const Case cases[] = {
        {-8, 300, 8, true},   {-9, 300, 8, false},  {797, 300, 8, true},  {801, 300, 8, false},
        {300, -8, 8, true},   {300, -9, 8, false},  {300, 600, 8, true},  {300, 601, 8, false},
        {-16, 300, 16, true}, {-17, 300, 16, false},
        {-4, 300, 5, true},   {-5, 300, 5, false},  // r = 2.5 rounds to 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("particle at " + std::to_string(c.x) + ", " + std::to_string(c.y) + " radius " +
                     std::to_string(c.radius));
        gTables = EntityTables{};
        Particle p;
        p.x = c.x;
        p.y = c.y;
        p.radius = c.radius;
        p.alpha = 100;
        p.life = 5;
        p.active = 1;
        gTables.particles[0] = p;
        seedGenerator(gRandom, 99);
        RandomGenerator before = gRandom;
        Draw();
        EXPECT_EQ(CallsOf(Op::Circle).size(), c.drawn ? 1u : 0u);
        if (!c.drawn) {
            // Equal next numbers show that the skipped particle took nothing from the generator. A
            // draw made for it would shift the colours of the particles after it.
            EXPECT_EQ(drawRandom(gRandom, 1000000), drawRandom(before, 1000000));
        }
    }
}

// When drawing cannot begin, the frame must have no side effects: floating texts are not aged, so
// they lose no display time to frames that nobody saw.
TEST_F(DrawWorldTest, FailedBeginDrawsNothingAndLeavesTextsAlone) {
    FloatingText t;
    t.x = 10;
    t.y = 50;
    t.text = "Reloading!";
    t.alpha = 100;
    t.active = 1;
    gTables.texts[0] = t;
    headless::FailDrawing(true);
    Draw();
    for (const DrawCall& c : headless::Recording()) {
        // Clear is allowed because it comes before Begin in a frame.
        EXPECT_EQ(c.op, Op::Clear) << Describe(c);
    }
    EXPECT_FLOAT_EQ(gTables.texts[0].y, 50);
    EXPECT_FLOAT_EQ(gTables.texts[0].alpha, 100);
}

// The one variable t fills all three slots, so y = 30, the colour and the active flag carry over
// from "first". The alpha of 99 in that colour is replaced by the text's own alpha when it is
// drawn.
TEST_F(DrawWorldTest, FloatingTextsAreAgedThenDrawnInSlotOrder) {
    FloatingText t;
    t.text = "first";
    t.x = 10.5f;
    t.y = 30;
    t.alpha = 12.5f;
    t.active = 1;
    t.colour = PackColourAlpha(10, 20, 30, 99);
    gTables.texts[2] = t;
    t.text = "fading";
    t.alpha = 5;  // reaches 0 with this ageing and is not drawn
    gTables.texts[5] = t;
    t.text = "second";
    t.x = 11.5f;
    t.alpha = 255;
    gTables.texts[7] = t;
    Draw();
    const auto texts = CallsOf(Op::Text);
    std::vector<std::string> floating;
    for (const DrawCall& c : texts) {
        // Keeps the floating texts at y = 29 and drops those of the status bar, which start at
        // 570. There are no submarines here, so no labels get in between.
        if (c.y < 560) floating.push_back(Describe(c));
    }
    const std::vector<std::string> expected = {
        // alpha 7.5 rounds to 8, 10.5 to 10, 11.5 to 12.
        "Text 'first' 10 29 " + Hex(PackColourAlpha(10, 20, 30, 8)) + " nobox font4",
        "Text 'second' 12 29 " + Hex(PackColourAlpha(10, 20, 30, 250)) + " nobox font4",
    };
    EXPECT_EQ(floating, expected);
    // Reaching alpha 0 also frees the slot, beyond just not drawing the text.
    EXPECT_EQ(gTables.texts[5].active, 0);
}

}  // namespace
