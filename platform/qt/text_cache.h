// What drawing the same texts again and again needs only once: their
// measures, and the pixels drawing a text changed.
//
// A text drawn again with the same string, font, colour and position, over
// exactly the pixels it was drawn over before, changes them exactly as it
// did then: each pixel it touches becomes a function of that pixel's value
// before, the text's coverage there and its colour. So the pixels it
// changed are kept with the pixels under it, and when those match, the kept
// ones are copied instead of drawing the text. Nothing is assumed about
// how Qt blends text; a text drawn over other pixels is drawn afresh.
//
// A text that moves (a submarine's label) is seldom drawn twice at one
// place. Qt draws a text from its glyph cache the same at any place a whole
// number of device pixels away, over the same pixels: its glyphs keep their
// sub-pixel positions, and each pixel is blended on its own. So the last
// drawing of such a text is also kept by string, font and colour alone, and
// copied to a new place over the same pixels (MovedTexts), which the
// test of moved texts shows to hold (tests/qt/moved_text_test.cpp).
#pragma once

#include "platform/qt/draw_list.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qtbackend {

// A text's measures in its font, in surface pixels: its width, and the
// rectangle its drawing may touch, relative to the top-left of its box
// (when measured: hasReach); whether it has runs in its font (plain) and
// runs of colour emoji.
struct TextMeasure {
    double width = 0.0;
    bool hasReach = false;
    QRectF reach;
    bool plain = false;
    bool emoji = false;
};

// Qt draws a text too large for its glyph cache (above 64 device pixels)
// as outlines, which FreeType loads with the sub-pixel offset of the last
// glyph it rendered in the same face: the same call can give other pixels
// once Qt has loaded other glyphs of that face, to measure a new text, to
// draw one at a new place or to paint a widget. So such a text is copied,
// or left as it was painted, only while nothing may have loaded glyphs of
// its faces since it was drawn. This counts those events, per face.
class FaceChanges {
public:
    // A number for the font's face (family and weight).
    int FaceOf(const QFont& font);
    // Glyphs of the face may have been loaded.
    void Note(int face);
    void NoteAll();
    // The events so far; 0 for no face (-1).
    std::uint64_t Of(int face) const;

private:
    std::map<QString, int> ids_;
    std::vector<std::uint64_t> changes_;
};

// Measures by font serial and text; forgets them all past a bound.
class TextMeasures {
public:
    const TextMeasure* Find(std::uint64_t font, std::string_view text) const;
    void Keep(std::uint64_t font, std::string_view text, const TextMeasure& measure);
    void Clear() { measures_.clear(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    static std::string_view KeyOf(std::uint64_t font, std::string_view text, std::string& scratch);
    mutable std::string scratch_;
    std::unordered_map<std::string, TextMeasure, Hash, std::equal_to<>> measures_;
};

// The places texts were drawn at whole (string, font, position), in any
// colour: Qt keeps the glyphs it rendered there, so drawing the same text
// there again loads none. Forgets them all past a bound.
class DrawnPlaces {
public:
    // Notes the place; true when it is new.
    bool First(const DrawOp& op);
    void Clear() { places_.clear(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::string scratch_;
    std::unordered_set<std::string, Hash, std::equal_to<>> places_;
};

// One text drawn once at its place: what it changed, over what.
class TextImage {
public:
    // This image is of that call (string, font, colour, place).
    bool Of(const DrawOp& op) const;
    // Of the same string, font and colour, at any place.
    bool SameText(const DrawOp& op) const;
    // Where the call was made (surface pixels), and the device pixels
    // kept around it.
    QPoint Place() const { return {x_, y_}; }
    const QRect& Reach() const { return reach_; }
    // Qt drew the kept text in grey levels, as the test of moved texts
    // draws them: its colour is grey, and every pixel it changed over a
    // grey pixel became grey, some of them between the two (where a text
    // drawn with sub-pixel colours gets colours of its own).
    bool Grey() const { return grey_; }
    // Becomes an image of that call, with no pixels kept.
    void Become(const DrawOp& op);
    bool Kept() const { return kept_; }
    // The pixels of area (inside the reach moved by shift, in device
    // pixels) are those the kept drawing was made over, moved by shift.
    bool DrawnOver(const QImage& buffer, const QRect& area, QPoint shift = {}) const;
    // Writes the kept drawing's pixels, moved by shift, inside area.
    void CopyTo(QImage& buffer, const QRect& area, QPoint shift = {}) const;
    // Before drawing the text over its whole reach, and after.
    void TakeBefore(const QImage& buffer, const QRect& reach);
    void TakeAfter(const QImage& buffer);
    std::size_t Bytes() const;

    std::uint64_t lastUse = 0;
    std::size_t counted = 0;  // bytes its owner counts for it
    std::uint64_t stamp = 0;  // its faces' changes when it was drawn

private:
    // The changed pixels of one row, from left.
    struct Run {
        int row = 0;
        int left = 0;
        int length = 0;
        std::size_t offset = 0;  // in pixels_
    };

    std::string text_;
    std::uint64_t font_ = 0;
    QRgb colour_ = 0;
    int x_ = 0, y_ = 0;
    bool kept_ = false;
    bool grey_ = false;
    QRect reach_;
    // Under the text: one colour (uniform_), or every pixel of the reach.
    bool uniform_ = false;
    QRgb under_ = 0;
    std::vector<QRgb> before_;
    std::vector<Run> runs_;
    std::vector<QRgb> pixels_;
};

// The text images, least recently used forgotten first past a byte budget
// and a number of images.
class TextImages {
public:
    // The image of this call, or null when this is the first time the call
    // is seen (it is noted: a text drawn once at one place is mostly never
    // drawn there again, and is not worth keeping).
    TextImage* Find(const DrawOp& op);
    // After TakeAfter: counts the image's bytes, forgets others if over.
    void Kept(TextImage& image);
    void Clear();
    void SetBudget(std::size_t bytes) { budget_ = bytes; }
    std::size_t Bytes() const { return bytes_; }
    std::size_t size() const { return images_.size(); }

private:
    void Forget(const TextImage* spare);

    std::unordered_map<std::uint64_t, TextImage> images_;
    std::size_t bytes_ = 0;
    std::size_t budget_ = 0;
    std::uint64_t uses_ = 0;
};

// The last drawing of each text (string, font, colour) at any place, kept
// whole; forgets them all past a bound.
class MovedTexts {
public:
    // The drawing of that text, or null.
    const TextImage* Find(const DrawOp& op) const;
    // The image to keep the call's drawing in, in place of the text's last.
    TextImage& Slot(const DrawOp& op);
    void Clear() { images_.clear(); }

private:
    std::unordered_map<std::uint64_t, TextImage> images_;
};

}  // namespace qtbackend
