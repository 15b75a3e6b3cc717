#include "platform/common/replacing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace common {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string HiddenBeside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name) + "." + path.substr(name) + ".XXXXXX";
}

int CreateTemporary(std::string& pattern) { return ::mkostemp(pattern.data(), O_CLOEXEC); }

bool RenameOver(int fd, const std::string& temporary, const std::string& path) {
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
