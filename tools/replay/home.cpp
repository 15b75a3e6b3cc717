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
        if (mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "zv-replay: cannot create a home folder under %s\n", pattern.c_str());
            return false;
        }
        home = own_ = pattern;
    }
    // The program takes only an absolute HOME (a relative one names no
    // home), so a relative folder is taken from the current one here.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(home, error);
    if (error) {
        std::fprintf(stderr, "zv-replay: cannot use %s as the home folder: %s\n", home.c_str(), error.message().c_str());
        return false;
    }
    home = absolute.string();
    if (home.back() != '/') home += '/';
    setenv("HOME", home.c_str(), 1);
    return true;
}

}  // namespace replay
