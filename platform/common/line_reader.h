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

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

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
            const int b = Take();
            if (b < 0 || b == '\n' || b == '\0') break;
            if (b == '\r') {
                if (Peek() == '\n') ++pos_;
                break;
            }
            if (b < 0x80) {
                line += static_cast<char>(b);
                continue;
            }
            // Length of the sequence and the range its second byte must lie in.
            int more = 0;
            int low = 0x80;
            int high = 0xBF;
            if (b >= 0xC2 && b <= 0xDF) {
                more = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                more = 2;
                if (b == 0xE0) low = 0xA0;
                if (b == 0xED) high = 0x9F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                more = 3;
                if (b == 0xF0) low = 0x90;
                if (b == 0xF4) high = 0x8F;
            } else {
                line += '?';
                continue;
            }
            const std::size_t start = line.size();
            line += static_cast<char>(b);
            for (int i = 0; i < more; ++i) {
                const int c = Peek();
                const bool continues = i == 0 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
                if (!continues) {
                    line.resize(start);
                    line += '?';
                    break;
                }
                ++pos_;
                line += static_cast<char>(c);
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
    int Take() {
        const int b = Peek();
        if (b >= 0) ++pos_;
        return b;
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
