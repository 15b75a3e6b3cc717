/*
 * The steps of replacing a file, in calling order: CreateBeside opens a temporary file, WriteAll
 * fills it and RenameOver puts it in place. The temporary file's descriptor stays the caller's to
 * close, and after a failed write or rename so does the file's removal.
 */
#include "platform/common/replacing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace common {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// "a/b.txt" gives "a/.b.txt.XXXXXX". Staying in the same folder keeps the later rename within one
// file system.
std::string HiddenBeside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name) + "." + path.substr(name) + ".XXXXXX";
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is supplied for the caller.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int CreateTemporary(std::string& pattern) { return ::mkostemp(pattern.data(), O_CLOEXEC); }

int CreateBeside(const std::string& path, mode_t mode, std::string& temporary) {
    struct stat existing {};
    // A rename cannot put a file over a folder, so this fails before anything is created.
    if (::stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    std::string name = HiddenBeside(path);
    const int fd = CreateTemporary(name);
    if (fd < 0) return -1;
    if (::fchmod(fd, mode) != 0) {
        // The temporary file's own bits (0600) stay: nothing is lost.
    }
    temporary = name;
    return fd;
}

bool RenameOver(int fd, const std::string& temporary, const std::string& path) {
    // The data is synced before the rename; otherwise a crash could leave the final name on
    // incomplete contents.
    if (::fsync(fd) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) return false;
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        if (::fsync(folder) != 0) {
            // The rename is done; the folder keeps it as the system does.
        }
        ::close(folder);
    }
    return true;
}

}  // namespace common
