// HOME pointed at a test's own folder for as long as the object lives, and
// given back afterwards (unset when it was unset or empty), for every test
// fixture that runs the program with a home folder of its own.
#pragma once

#include <cstdlib>
#include <string>

namespace test_support {

class ScopedHome {
public:
    explicit ScopedHome(const std::string& home) : previous_(std::getenv("HOME") ? std::getenv("HOME") : "") {
        setenv("HOME", home.c_str(), 1);
    }
    ~ScopedHome() {
        if (previous_.empty()) {
            unsetenv("HOME");
        } else {
            setenv("HOME", previous_.c_str(), 1);
        }
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    std::string previous_;
};

}  // namespace test_support
