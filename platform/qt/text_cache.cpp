/*
 * Answers repeated text drawing from hash tables that each have a size limit. For a call at one
 * place, TextImages::Find only notes the first sighting and hands out the image from the second
 * on; TakeBefore, the drawing, TakeAfter and Kept then fill it, in that order. Later calls ask
 * DrawnOver whether the pixels underneath still match, and only then use CopyTo. MovedTexts runs
 * the same images under a key without the place, with a shift. Hashes only find an entry: the
 * image compares the call itself before it is used.
 */
#include "platform/qt/text_cache.h"

#include <algorithm>
#include <cstring>

namespace qtbackend {

namespace {

// Measures kept before all are forgotten (the game shows a few dozen
// texts; a score counting up makes new ones).
constexpr std::size_t MostMeasures = 4096;
// Images kept, most of them mere sightings.
constexpr std::size_t MostImages = 2048;
// Places of drawn texts remembered (moving labels make new ones).
constexpr std::size_t MostPlaces = 8192;
// Unchanged pixels this few between two changed ones are kept with them:
// fewer, longer runs (writing an unchanged pixel again changes nothing).
constexpr int RunGap = 6;
// Moved texts kept before all are forgotten (labels, floating texts).
constexpr std::size_t MostMoved = 256;

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

std::uint64_t TextKeyOf(const DrawOp& op) {
    std::uint64_t h = std::hash<std::string_view>{}(op.text);
    h = Mix(h, op.font);
    return Mix(h, op.colour);
}

// The coordinates go through 32 bits first, so a negative one is not sign-extended: -1 enters the
// hash as 0xFFFFFFFF. Different calls can still share a key, which is why TextImages::Find also
// asks Of.
std::uint64_t KeyOf(const DrawOp& op) {
    const std::uint64_t h = Mix(TextKeyOf(op), static_cast<std::uint32_t>(op.x));
    return Mix(h, static_cast<std::uint32_t>(op.y));
}

bool IsGrey(QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); }

const QRgb* Row(const QImage& image, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); }

// Every pixel of the row is the colour (written to vectorise: no early exit).
bool AllAre(const QRgb* pixels, int count, QRgb colour) {
    // XOR leaves bits only where a pixel differs from the colour, and OR gathers them, so zero at
    // the end means that all matched.
    QRgb differ = 0;
    for (int i = 0; i < count; ++i) differ |= pixels[i] ^ colour;
    return differ == 0;
}

}  // namespace

// ---------------------------------------------------------------- measures

std::string_view TextMeasures::KeyOf(std::uint64_t font, std::string_view text, std::string& scratch) {
    // The font's bytes come first and have a fixed length, so no separator is needed before the
    // text. The returned view points into scratch and holds only until scratch is next written.
    scratch.assign(reinterpret_cast<const char*>(&font), sizeof font);
    scratch.append(text);
    return scratch;
}

const TextMeasure* TextMeasures::Find(std::uint64_t font, std::string_view text) const {
    const auto found = measures_.find(KeyOf(font, text, scratch_));
    return found != measures_.end() ? &found->second : nullptr;
}

void TextMeasures::Keep(std::uint64_t font, std::string_view text, const TextMeasure& measure) {
    // The bound is tested before the key is looked up, so at the limit even replacing a known
    // measure empties the table. Pointers from Find dangle after that.
    if (measures_.size() >= MostMeasures) measures_.clear();
    measures_.insert_or_assign(std::string(KeyOf(font, text, scratch_)), measure);
}

// ---------------------------------------------------------------- faces

int FaceChanges::FaceOf(const QFont& font) {
    const QString key = font.family() + (font.bold() ? QStringLiteral("|bold") : QStringLiteral("|regular"));
    // A new face is numbered with the current length of changes_, and its zero counter is pushed
    // right after: the first face is 0, the next 1. The two containers must grow together for the
    // number to stay an index.
    const auto [found, added] = ids_.try_emplace(key, static_cast<int>(changes_.size()));
    if (added) changes_.push_back(0);
    return found->second;
}

void FaceChanges::Note(int face) {
    if (face >= 0) ++changes_[static_cast<std::size_t>(face)];
}

void FaceChanges::NoteAll() {
    for (std::uint64_t& n : changes_) ++n;
}

std::uint64_t FaceChanges::Of(int face) const {
    return face >= 0 ? changes_[static_cast<std::size_t>(face)] : 0;
}

// ---------------------------------------------------------------- places

bool DrawnPlaces::First(const DrawOp& op) {
    scratch_.assign(reinterpret_cast<const char*>(&op.font), sizeof op.font);
    scratch_.append(reinterpret_cast<const char*>(&op.x), sizeof op.x);
    scratch_.append(reinterpret_cast<const char*>(&op.y), sizeof op.y);
    scratch_.append(op.text);
    // Looked up before the bound is applied, so a known place does not empty a full table. After
    // emptying, old places count as new again.
    if (places_.find(std::string_view(scratch_)) != places_.end()) return false;
    if (places_.size() >= MostPlaces) places_.clear();
    places_.insert(scratch_);
    return true;
}

// ---------------------------------------------------------------- one image

bool TextImage::Of(const DrawOp& op) const { return x_ == op.x && y_ == op.y && SameText(op); }

bool TextImage::SameText(const DrawOp& op) const {
    return font_ == op.font && colour_ == op.colour && text_ == op.text;
}

// The reach and the colour underneath stay stale here, which kept_ = false guards until TakeBefore
// and TakeAfter have run. lastUse, counted and stamp belong to the owner and are left alone.
void TextImage::Become(const DrawOp& op) {
    text_ = op.text;
    font_ = op.font;
    colour_ = op.colour;
    x_ = op.x;
    y_ = op.y;
    kept_ = false;
    grey_ = false;
    before_ = {};
    runs_ = {};
    pixels_ = {};
}

bool TextImage::DrawnOver(const QImage& buffer, const QRect& area, QPoint shift) const {
    const QRect reach = reach_.translated(shift);
    // The area must lie within the moved reach, or the index into before_ below would leave the
    // kept pixels.
    if (!kept_ || !reach.contains(area)) return false;
    const int width = area.width();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* row = Row(buffer, y) + area.left();
        if (uniform_) {
            if (!AllAre(row, width, under_)) return false;
        } else {
            // before_ holds the reach row by row. With a reach 5 wide from (10, 20), the pixel at
            // (12, 22) is number 2 * 5 + 2 = 12.
            const QRgb* kept = before_.data() + std::size_t(y - reach.top()) * reach.width() + (area.left() - reach.left());
            if (std::memcmp(row, kept, sizeof(QRgb) * std::size_t(width)) != 0) return false;
        }
    }
    return true;
}

void TextImage::CopyTo(QImage& buffer, const QRect& area, QPoint shift) const {
    for (const Run& run : runs_) {
        // A run's row counts from the top of the reach, but its left is a device column already,
        // so only the row needs the reach added.
        const int y = reach_.top() + run.row + shift.y();
        if (y < area.top() || y > area.bottom()) continue;
        const int left = run.left + shift.x();
        const int from = std::max(left, area.left());
        // QRect's right edge is inclusive, hence the + 1. A run over columns 10 to 17 in an area
        // from 12 to 15 gives from 12 and to 16: four pixels, read from two past the run's offset.
        const int to = std::min(left + run.length, area.right() + 1);
        if (from >= to) continue;
        auto* row = reinterpret_cast<QRgb*>(buffer.scanLine(y));
        std::memcpy(row + from, pixels_.data() + run.offset + (from - left), sizeof(QRgb) * std::size_t(to - from));
    }
}

void TextImage::TakeBefore(const QImage& buffer, const QRect& reach) {
    reach_ = reach;
    kept_ = false;
    runs_.clear();
    pixels_.clear();
    // The top-left pixel is the candidate for the single colour, so the reach must be non-empty
    // and inside the buffer. When every row matches it, before_ stays empty and under_ stands for
    // all of it.
    under_ = Row(buffer, reach.top())[reach.left()];
    uniform_ = true;
    for (int y = reach.top(); y <= reach.bottom() && uniform_; ++y) {
        uniform_ = AllAre(Row(buffer, y) + reach.left(), reach.width(), under_);
    }
    before_.clear();
    if (uniform_) {
        before_.shrink_to_fit();
        return;
    }
    before_.resize(std::size_t(reach.width()) * reach.height());
    for (int y = reach.top(); y <= reach.bottom(); ++y) {
        std::memcpy(before_.data() + std::size_t(y - reach.top()) * reach.width(), Row(buffer, y) + reach.left(),
                    sizeof(QRgb) * std::size_t(reach.width()));
    }
}

void TextImage::TakeAfter(const QImage& buffer) {
    const int width = reach_.width();
    bool partial = false;
    bool coloured = false;
    for (int y = reach_.top(); y <= reach_.bottom(); ++y) {
        const QRgb* row = Row(buffer, y) + reach_.left();
        const QRgb* under = uniform_ ? nullptr : before_.data() + std::size_t(y - reach_.top()) * width;
        auto changed = [&](int i) { return row[i] != (under != nullptr ? under[i] : under_); };
        for (int i = 0; i < width; ++i) {
            // Only changed pixels over grey ones are judged: over a coloured pixel, a coloured
            // result says nothing about how the text was drawn.
            if (!changed(i) || !IsGrey(under != nullptr ? under[i] : under_)) continue;
            coloured = coloured || !IsGrey(row[i]);
            partial = partial || row[i] != colour_;
        }
        for (int i = 0; i < width;) {
            if (!changed(i)) {
                ++i;
                continue;
            }
            int end = i + 1;
            // The gap counts unchanged pixels since the last changed one. With changes at 3 and
            // 10, the six between are bridged into one run of 8. With changes at 3 and 11, the
            // seventh unchanged pixel ends the loop, the trim below takes end back to 4, and the
            // next run starts at 11. The trim stops at i at the latest, since that pixel changed.
            for (int gap = 0; end < width && gap <= RunGap; ++end) gap = changed(end) ? 0 : gap + 1;
            while (!changed(end - 1)) --end;
            // The offset is the size of pixels_ before this run's pixels are appended, so the run
            // must be pushed first.
            runs_.push_back({y - reach_.top(), reach_.left() + i, end - i, pixels_.size()});
            pixels_.insert(pixels_.end(), row + i, row + end);
            i = end;
        }
    }
    runs_.shrink_to_fit();
    pixels_.shrink_to_fit();
    kept_ = true;
    grey_ = IsGrey(colour_) && partial && !coloured;
}

std::size_t TextImage::Bytes() const {
    return sizeof(TextImage) + text_.capacity() + before_.capacity() * sizeof(QRgb) + runs_.capacity() * sizeof(Run) +
           pixels_.capacity() * sizeof(QRgb);
}

// ---------------------------------------------------------------- images

TextImage* TextImages::Find(const DrawOp& op) {
    const std::uint64_t key = KeyOf(op);
    const auto found = images_.find(key);
    if (found != images_.end() && found->second.Of(op)) {
        found->second.lastUse = ++uses_;
        return &found->second;
    }
    // Room is made before the entry is created, so the reference taken below cannot be to an image
    // that Forget erases.
    if (found == images_.end() && images_.size() >= MostImages) Forget(nullptr);
    TextImage& image = images_[key];
    // A new entry has counted 0. One reused after a hash collision still carries the old text's
    // bytes, which must leave the total before they are counted anew.
    bytes_ -= image.counted;
    image.Become(op);
    image.counted = image.Bytes();
    bytes_ += image.counted;
    image.lastUse = ++uses_;
    return nullptr;
}

void TextImages::Kept(TextImage& image) {
    bytes_ = bytes_ - image.counted + image.Bytes();
    image.counted = image.Bytes();
    // The image just kept is spared, even when it alone exceeds the budget. Until SetBudget is
    // called the budget is 0, so each call here drops all the others.
    if (bytes_ > budget_) Forget(&image);
}

void TextImages::Clear() {
    images_.clear();
    bytes_ = 0;
}

// Forgets the least recently used images, spare aside, down to three
// quarters of the budget and of the number of images.
void TextImages::Forget(const TextImage* spare) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> byUse;  // last use, key
    byUse.reserve(images_.size());
    for (const auto& [key, image] : images_) {
        if (&image != spare) byUse.emplace_back(image.lastUse, key);
    }
    std::sort(byUse.begin(), byUse.end());
    // Going below the limits leaves room before the next sort: a budget of 1000 bytes is cut to
    // 750, and 2048 images to 1536. Both must be met before the loop stops.
    const std::size_t bytes = budget_ / 4 * 3;
    const std::size_t count = MostImages / 4 * 3;
    for (const auto& [use, key] : byUse) {
        if (bytes_ <= bytes && images_.size() <= count) break;
        const auto found = images_.find(key);
        bytes_ -= found->second.counted;
        images_.erase(found);
    }
}

// ---------------------------------------------------------------- moved texts

const TextImage* MovedTexts::Find(const DrawOp& op) const {
    const auto found = images_.find(TextKeyOf(op));
    return found != images_.end() && found->second.Kept() && found->second.SameText(op) ? &found->second : nullptr;
}

TextImage& MovedTexts::Slot(const DrawOp& op) {
    // Only a text not yet in the table empties a full one; replacing a text's last drawing does
    // not. Emptying invalidates earlier references and pointers into the table.
    if (images_.size() >= MostMoved && images_.find(TextKeyOf(op)) == images_.end()) images_.clear();
    TextImage& image = images_[TextKeyOf(op)];
    image.Become(op);
    return image;
}

}  // namespace qtbackend
