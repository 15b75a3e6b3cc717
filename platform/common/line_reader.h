// The line splitting of the text-file services: a reader over a buffer of
// bytes that asks its source for more when the buffer is used up. A file
// and an image in memory are read by the same code, so they give the same
// lines.
//
// Lines are read as UTF-8; anything that is not well-formed UTF-8 reads as
// "?", so a line handed out is always valid UTF-8:
// - a byte that cannot begin a sequence (80-BF, C0, C1, F5-FF) is one "?";
// - a lead byte whose sequence is cut short (a byte that cannot continue it,
//   overlong forms and surrogates included, or the end of the bytes) gives
//   one "?" for the bytes taken so far; the byte that broke the sequence is
//   then read afresh, so a line end right after a broken sequence still ends
//   the line.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace line_bytes {

// What a byte does at the start of a character: plain ASCII, ends the
// line, a CR, begins a sequence of `more` further bytes (the first of
// them in low..high), or cannot begin one.
enum Kind : unsigned char { Plain, Ends, Cr, Lead, Stray };
struct ByteClass {
    Kind kind = Plain;
    unsigned char more = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};
constexpr std::array<ByteClass, 256> MakeClasses() {
    std::array<ByteClass, 256> classes{};
    classes['\n'].kind = classes['\0'].kind = Ends;
    classes['\r'].kind = Cr;
    for (int b = 0x80; b < 0x100; ++b) {
        ByteClass& c = classes[static_cast<std::size_t>(b)];
        c.kind = Lead;
        if (b >= 0xC2 && b <= 0xDF) c.more = 1;
        else if (b >= 0xE0 && b <= 0xEF) c.more = 2;
        else if (b >= 0xF0 && b <= 0xF4) c.more = 3;
        else c.kind = Stray;
    }
    classes[0xE0].low = 0xA0;  // no overlong form
    classes[0xED].high = 0x9F; // no surrogate
    classes[0xF0].low = 0x90;  // no overlong form
    classes[0xF4].high = 0x8F; // nothing above U+10FFFF
    return classes;
}
inline constexpr std::array<ByteClass, 256> Classes = MakeClasses();

}  // namespace line_bytes

class LineReader {
public:
    // Writes at most `room` bytes to `out` and answers how many; 0 at the end
    // (and on an error).
    using Source = std::function<std::size_t(char* out, std::size_t room)>;

    LineReader() = default;
    // Reads `bytes`, then what `source` gives until it answers 0.
    explicit LineReader(std::string bytes, Source source = nullptr)
        : buffer_(std::move(bytes)), source_(std::move(source)) {}

    bool AtEnd() { return Peek() < 0; }

    // The next line without its terminator (LF, CR LF, lone CR, NUL or the
    // end); "" at the end.
    std::string ReadLine() {
        std::string line;
        for (;;) {
            if (pos_ == buffer_.size() && !Refill()) break;
            // A run of plain ASCII is taken whole.
            const char* data = buffer_.data();
            const std::size_t size = buffer_.size();
            std::size_t end = pos_;
            while (end != size && line_bytes::Classes[static_cast<unsigned char>(data[end])].kind == line_bytes::Plain) ++end;
            line.append(data + pos_, end - pos_);
            pos_ = end;
            if (end == size) continue;
            const char lead = data[pos_++];
            const line_bytes::ByteClass c = line_bytes::Classes[static_cast<unsigned char>(lead)];
            switch (c.kind) {
                case line_bytes::Ends: return line;
                case line_bytes::Cr:
                    if (Peek() == '\n') ++pos_;
                    return line;
                case line_bytes::Stray: line += '?'; continue;
                default: break;
            }
            const std::size_t kept = line.size();
            line += lead;
            for (int i = 0; i < c.more; ++i) {
                const int next = Peek();
                const bool continues = i == 0 ? (next >= c.low && next <= c.high) : (next >= 0x80 && next <= 0xBF);
                if (!continues) {
                    line.resize(kept);
                    line += '?';
                    break;
                }
                ++pos_;
                line += static_cast<char>(next);
            }
        }
        return line;
    }

private:
    static constexpr std::size_t Chunk = 64 * 1024;

    // The next byte (0-255) without taking it; -1 at the end.
    int Peek() {
        if (pos_ == buffer_.size() && !Refill()) return -1;
        return static_cast<unsigned char>(buffer_[pos_]);
    }
    // Replaces the used-up buffer with the source's next bytes. The source is
    // dropped at its end, so the end stays the end.
    bool Refill() {
        if (!source_) return false;
        buffer_.resize(Chunk);
        const std::size_t got = source_(buffer_.data(), buffer_.size());
        buffer_.resize(got <= Chunk ? got : 0);
        pos_ = 0;
        if (buffer_.empty()) source_ = nullptr;
        return !buffer_.empty();
    }

    std::string buffer_;
    std::size_t pos_ = 0;
    Source source_;
};
