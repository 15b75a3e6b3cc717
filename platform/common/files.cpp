// Text files and the home folder (POSIX), shared by both backends.
//
// One file is open at a time, for reading or for writing. Lines are read as
// UTF-8; anything that is not well-formed UTF-8 reads as "?", so a line
// handed to the program is always valid UTF-8:
// - a byte that cannot begin a sequence (80-BF, C0, C1, F5-FF) is one "?";
// - a lead byte whose sequence is cut short (a byte that cannot continue it,
//   overlong forms and surrogates included, or the end of the file) gives one
//   "?" for the bytes taken so far; the byte that broke the sequence is then
//   read afresh, so a line end right after a broken sequence still ends the
//   line.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Mode { None, Reading, Writing };

std::FILE* file = nullptr;
Mode mode = Mode::None;

// Opens path with flags, keeping it only if it is a regular file. The open
// does not block on a FIFO or device.
std::FILE* OpenRegular(const std::string& path, int flags, const char* fmode) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    int fl = ::fcntl(fd, F_GETFL);
    if (fl != -1) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, fmode);
    if (!f) ::close(fd);
    return f;
}

bool Open(const std::string& path, int flags, const char* fmode, Mode newMode) {
    CloseTextFile();
    file = OpenRegular(path, flags, fmode);
    if (!file) return false;
    mode = newMode;
    return true;
}

bool IsContinuation(int b) { return b >= 0x80 && b <= 0xBF; }

}  // namespace

std::string HomeFolder() {
    std::string home;
    const char* env = std::getenv("HOME");
    if (env && *env) {
        home = env;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        home = pw->pw_dir;
    }
    if (!home.empty() && home.back() != '/') home += '/';
    return home;
}

std::int64_t QueryFileLength(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    if (S_ISDIR(st.st_mode)) return -2;
    return static_cast<std::int64_t>(st.st_size);
}

bool OpenForReading(const std::string& path) { return Open(path, O_RDONLY, "rb", Mode::Reading); }

bool OpenForWriting(const std::string& path) {
    // For update from the first byte: never truncated, created when missing.
    return Open(path, O_WRONLY | O_CREAT, "wb", Mode::Writing);
}

bool AtEndOfFile() {
    if (mode != Mode::Reading) return true;
    int c = std::getc(file);
    if (c == EOF) return true;
    std::ungetc(c, file);
    return false;
}

std::string ReadTextLine() {
    std::string line;
    if (mode != Mode::Reading) return line;
    for (;;) {
        int b = std::getc(file);
        if (b == EOF || b == '\n' || b == '\0') break;
        if (b == '\r') {
            int next = std::getc(file);
            if (next != '\n' && next != EOF) std::ungetc(next, file);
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
        std::string seq(1, static_cast<char>(b));
        bool whole = true;
        for (int i = 0; i < more; ++i) {
            int c = std::getc(file);
            bool ok = i == 0 ? (c >= low && c <= high) : IsContinuation(c);
            if (!ok) {
                if (c != EOF) std::ungetc(c, file);
                whole = false;
                break;
            }
            seq += static_cast<char>(c);
        }
        line += whole ? seq : std::string("?");
    }
    return line;
}

void WriteTextLine(const std::string& text) {
    if (mode != Mode::Writing) return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputc('\n', file);
}

void CloseTextFile() {
    if (file) std::fclose(file);
    file = nullptr;
    mode = Mode::None;
}
