// Folder creation, shared by both backends.
#include "platform/common/files.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates one folder unless something is already there; true when a folder
// stands at the path afterwards.
bool MakeOneFolder(const std::string& path) {
    if (IsFolder(path)) return true;
    if (mkdir(path.c_str(), 0700) == 0) return true;
    // Another process may have made it meanwhile.
    return errno == EEXIST && IsFolder(path);
}

}  // namespace

namespace common {

bool CreateFolders(const std::string& path) {
    if (path.empty()) return true;  // the current folder
    // Each prefix that ends a name, from the top down: "a", "a/b", "a/b/c".
    std::size_t pos = 0;
    while (pos < path.size()) {
        const std::size_t slash = path.find('/', pos);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > pos) {
            const std::string prefix = path.substr(0, end);
            if (!MakeOneFolder(prefix)) return false;
        }
        pos = end + 1;
    }
    return IsFolder(path);
}

}  // namespace common
