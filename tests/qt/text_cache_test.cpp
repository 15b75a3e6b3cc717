// A kept text's pixels on small made-up buffers: whether the drawing was in
// grey levels, and the copy of a text to another place.
#include "platform/qt/text_cache.h"

#include <gtest/gtest.h>

#include <QImage>

#include <utility>
#include <vector>

namespace qtbackend {
namespace {

// A text "drawn" at surface (x, y) = device (x, y) over a 12 x 8 reach:
// the pixels it changes, set over the buffer.
struct Drawn {
    QPoint at;
    QRgb colour;
};

DrawOp TextCall(QRgb colour, int x, int y) {
    DrawOp op;
    op.kind = DrawKind::Text;
    op.text = "150";
    op.font = 7;
    op.colour = colour;
    op.x = x;
    op.y = y;
    op.reach = QRect(x, y, 12, 8);
    op.bounds = op.reach;
    return op;
}

QImage Buffer(QRgb ground) {
    QImage buffer(40, 24, QImage::Format_RGB32);
    buffer.fill(ground);
    return buffer;
}

// Keeps the call's drawing: the buffer before, then with the pixels set.
TextImage Keep(const DrawOp& op, QImage& buffer, const std::vector<Drawn>& pixels) {
    TextImage image;
    image.Become(op);
    image.TakeBefore(buffer, op.reach);
    for (const Drawn& p : pixels) buffer.setPixel(p.at, p.colour);
    image.TakeAfter(buffer);
    return image;
}

TEST(TextImageTest, AKeptTextIsGreyOnlyWhenItsPixelsOverGreyShowGreyLevels) {
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0), navy = qRgb(0, 0, 128);
    struct Case {
        const char* name;
        QRgb colour;
        QRgb ground;
        std::vector<Drawn> pixels;
        bool grey;
    };
    const Case cases[] = {
        {"grey levels at the edges over black", white, black,
         {{{3, 3}, white}, {{4, 3}, qRgb(140, 140, 140)}, {{5, 3}, qRgb(30, 30, 30)}}, true},
        {"a coloured edge (sub-pixel colours)", white, black,
         {{{3, 3}, white}, {{4, 3}, qRgb(140, 140, 140)}, {{5, 3}, qRgb(40, 30, 20)}}, false},
        {"a coloured text", qRgb(255, 255, 0), black, {{{3, 3}, qRgb(255, 255, 0)}, {{4, 3}, qRgb(120, 120, 0)}}, false},
        {"no edge: nothing between the ground and the colour", white, black, {{{3, 3}, white}, {{4, 3}, white}}, false},
        {"over a coloured ground alone: nothing to tell by", white, navy,
         {{{3, 3}, white}, {{4, 3}, qRgb(120, 120, 190)}}, false},
        {"a dark text over white", black, white, {{{3, 3}, black}, {{4, 4}, qRgb(90, 90, 90)}}, true},
    };
    for (const Case& c : cases) {
        QImage buffer = Buffer(c.ground);
        const TextImage image = Keep(TextCall(c.colour, 2, 2), buffer, c.pixels);
        EXPECT_EQ(image.Grey(), c.grey) << c.name;
    }
}

TEST(TextImageTest, AKeptTextCopiedToAnotherPlaceChangesThePixelsThereAsItDidWhereDrawn) {
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    const std::vector<Drawn> pixels = {{{3, 3}, white}, {{10, 3}, qRgb(90, 90, 90)}, {{6, 8}, white}};
    QImage drawn = Buffer(black);
    const DrawOp call = TextCall(white, 2, 2);
    const TextImage image = Keep(call, drawn, pixels);
    ASSERT_TRUE(image.Kept());
    EXPECT_EQ(image.Place(), QPoint(2, 2));
    EXPECT_EQ(image.Reach(), call.reach);

    struct Case {
        const char* name;
        QPoint shift;
        QRect area;  // relative to the moved reach's top-left, and its size
    };
    const Case cases[] = {
        {"whole, across and down", QPoint(17, 9), QRect(0, 0, 12, 8)},
        {"whole, up and back", QPoint(-1, -2), QRect(0, 0, 12, 8)},
        {"its right half", QPoint(20, 4), QRect(6, 0, 6, 8)},
        {"its top rows", QPoint(5, 11), QRect(0, 0, 12, 3)},
    };
    for (const Case& c : cases) {
        QImage buffer = Buffer(black);
        const QRect area = c.area.translated(call.reach.topLeft() + c.shift);
        ASSERT_TRUE(image.DrawnOver(buffer, area, c.shift)) << c.name;
        image.CopyTo(buffer, area, c.shift);
        QImage expected = Buffer(black);
        for (const Drawn& p : pixels) {
            if (area.contains(p.at + c.shift)) expected.setPixel(p.at + c.shift, p.colour);
        }
        EXPECT_TRUE(buffer == expected) << c.name;
        // Over other pixels it is not the same drawing.
        QImage other = Buffer(black);
        other.setPixel(area.center(), qRgb(1, 1, 1));
        EXPECT_FALSE(image.DrawnOver(other, area, c.shift)) << c.name;
        // Nor where the moved reach does not hold the area.
        EXPECT_FALSE(image.DrawnOver(buffer, area.translated(1, 0), c.shift + QPoint(0, 1))) << c.name;
    }
}

}  // namespace
}  // namespace qtbackend
