/*
 * Sets HOME for the process and cleans up afterwards: Enter notes a folder in own_ only when it
 * made it, and the destructor removes just that one.
 */
#include "tools/replay/home.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace replay {

RunHome::~RunHome() {
    if (own_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(own_, ignored);
}

bool RunHome::Enter(const std::string& asked) {
    std::string home = asked;
    if (home.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zv-replay-XXXXXX";
        // mkdtemp replaces the X's in place, so pattern then holds the real path.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "zv-replay: cannot create a home folder under %s\n", pattern.c_str());
            return false;
        }
        home = own_ = pattern;
    }
    if (home.back() != '/') home += '/';
    setenv("HOME", home.c_str(), 1);
    return true;
}

}  // namespace replay
