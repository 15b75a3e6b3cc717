// Text files and the home folder (POSIX), shared by both backends.
//
// One file is open at a time, for reading or for writing. Lines are split by
// LineReader, for a file and for an image in memory alike.
//
// Writing is a save session: OpenForWriting makes a fresh temporary file
// beside the target and keeps the old file open for reading; the lines go
// to memory; CloseTextFile writes them, then the old content past them,
// into the temporary file, syncs it, renames it over the target and syncs
// the folder. Until that rename the target is untouched, so a save cut
// short by a full disk, a file-size limit or an I/O error loses nothing: the
// temporary file is removed and the old file keeps every byte. A process
// killed during the session can leave the temporary file behind, never a
// damaged target.
//
// The replaced file is a new inode: it keeps the old file's permission bits
// but not its hard links; it belongs to the user who saved.
#include "platform/common/files.h"

#include "platform/common/line_reader.h"
#include "platform/common/replacing.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using common::CreateTemporary;
using common::FolderOf;
using common::RenameOver;

// A write beyond the file-size limit fails with EFBIG, like a full disk,
// instead of ending the process with SIGXFSZ. Set once when the program
// starts, in every program that links the file services.
[[maybe_unused]] const bool fileSizeSignalIgnored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;

// A standard stream closed by whoever started the program keeps its number:
// otherwise the next file opened (a recording, a save) would take it, and
// whatever is printed on that stream would land in the file. /dev/null is
// opened the wrong way round, so the stream still fails as a closed one
// does (EBADF). Set once when the program starts, as above.
bool HoldClosedStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held < 0) return false;
        if (held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
    return true;
}
[[maybe_unused]] const bool closedStreamsHeld = HoldClosedStreams();

enum class Mode { None, Reading, Writing };

Mode mode = Mode::None;

// Reading.
int readFd = -1;
LineReader reader;

// Writing.
struct Save {
    std::string target;     // the file replaced, symbolic links resolved
    std::string temporary;  // the fresh file beside it
    int temporaryFd = -1;
    int oldFd = -1;         // the old file, -1 when there was none
    mode_t permissions = 0600;
    std::string lines;      // what WriteTextLine gave
};
Save save;

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Opens path with flags, keeping it only if it is a regular file. The open
// does not block on a FIFO or device.
int OpenRegular(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl != -1) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

// The path a chain of symbolic links leads to (the path itself when it is
// not a link, or when nothing is there yet); false for a loop or an
// unreadable link.
bool FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
        if (!S_ISLNK(st.st_mode)) return true;
        std::string link(4096, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return false;
        link.resize(static_cast<std::size_t>(n));
        target = link.front() == '/' ? link : FolderOf(target) + "/" + link;
    }
    return false;
}

// Copies the old file from `offset` to its end.
bool CopyTail(int from, off_t offset, int to) {
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::pread(from, chunk, sizeof chunk, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!common::WriteAll(to, chunk, static_cast<std::size_t>(n))) return false;
        offset += n;
    }
}

// The new bytes into the temporary file, which then replaces the target.
bool CommitSave(Save& s) {
    if (!common::WriteAll(s.temporaryFd, s.lines.data(), s.lines.size())) return false;
    if (s.oldFd >= 0 && !CopyTail(s.oldFd, static_cast<off_t>(s.lines.size()), s.temporaryFd)) return false;
    if (::fchmod(s.temporaryFd, s.permissions) != 0) return false;
    return RenameOver(s.temporaryFd, s.temporary, s.target);
}

// Ends a save session: committed, or abandoned with the temporary file
// removed.
void FinishSave(bool commit) {
    const bool saved = commit && CommitSave(save);
    CloseFd(save.temporaryFd);
    CloseFd(save.oldFd);
    if (!saved && !save.temporary.empty()) ::unlink(save.temporary.c_str());
    save = Save{};
}

bool StartSave(const std::string& path) {
    Save s;
    if (!FollowLinks(path, s.target)) return false;
    struct stat st {};
    if (::stat(s.target.c_str(), &st) == 0) {
        // Only a regular file that could be rewritten in place is replaced:
        // never a folder, FIFO or device, never a file without write
        // permission.
        if (!S_ISREG(st.st_mode)) return false;
        s.oldFd = OpenRegular(s.target, O_RDWR);
        if (s.oldFd < 0) return false;
        struct stat old {};
        if (::fstat(s.oldFd, &old) != 0) {
            CloseFd(s.oldFd);
            return false;
        }
        s.permissions = old.st_mode & 0777;
    } else if (errno != ENOENT) {
        return false;
    }
    std::string pattern = s.target + ".XXXXXX";
    s.temporaryFd = CreateTemporary(pattern);
    if (s.temporaryFd < 0) {
        CloseFd(s.oldFd);
        return false;
    }
    s.temporary = pattern;
    save = std::move(s);
    return true;
}

}  // namespace

namespace common {

std::string HomeFolder() {
    // Only an absolute path names a home: a relative one would move with
    // the current folder.
    const auto absolute = [](const char* path) { return path != nullptr && path[0] == '/'; };
    std::string home;
    const char* env = std::getenv("HOME");
    if (absolute(env)) {
        home = env;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && absolute(pw->pw_dir)) {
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

bool OpenForReading(const std::string& path) {
    CloseTextFile();
    readFd = OpenRegular(path, O_RDONLY);
    if (readFd < 0) return false;
    reader = LineReader({}, [fd = readFd](char* out, std::size_t room) -> std::size_t {
        for (;;) {
            const ssize_t n = ::read(fd, out, room);
            if (n < 0 && errno == EINTR) continue;
            return n > 0 ? static_cast<std::size_t>(n) : 0;
        }
    });
    mode = Mode::Reading;
    return true;
}

void OpenTextInMemory(std::string bytes) {
    CloseTextFile();
    reader = LineReader(std::move(bytes));
    mode = Mode::Reading;
}

bool OpenForWriting(const std::string& path) {
    CloseTextFile();
    if (!StartSave(path)) return false;
    mode = Mode::Writing;
    return true;
}

bool AtEndOfFile() { return mode != Mode::Reading || reader.AtEnd(); }

std::string ReadTextLine() { return mode == Mode::Reading ? reader.ReadLine() : std::string(); }

void WriteTextLine(const std::string& text) {
    if (mode != Mode::Writing) return;
    save.lines += text;
    save.lines += '\n';
}

void CloseTextFile() {
    if (mode == Mode::Writing) FinishSave(true);
    CloseFd(readFd);
    reader = LineReader();
    mode = Mode::None;
}

}  // namespace common
