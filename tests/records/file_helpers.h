// Temporary folders and raw file access for the leaderboard tests.
#pragma once

#include "records/leaderboard.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace records_test {

using test_support::TempFolder;

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// The names in a folder, sorted.
inline std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the check as an unprivileged user when the tests run as the
// superuser, whom file permissions do not bind: in a child process that
// gives the folder and everything in it to nobody, then becomes nobody, so
// the permission bits bind it as they bind an owner. True when the check
// held.
inline bool HoldsWithoutPrivileges(const std::string& folder, const std::function<bool()>& check) {
    if (geteuid() != 0) return check();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const uid_t nobody = 65534;
        bool given = chown(folder.c_str(), nobody, nobody) == 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            given = given && lchown(entry.path().c_str(), nobody, nobody) == 0;
        }
        const bool dropped = given && setgid(nobody) == 0 && setuid(nobody) == 0;
        _exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The file's bytes as a save of the table writes them.
inline std::string FileImage(const Leaderboard& table) {
    std::string image;
    for (const LeaderboardEntry& row : table) image += row.name + "\n" + std::to_string(row.score) + "\n";
    return image;
}

inline Leaderboard Rows(std::initializer_list<LeaderboardEntry> rows) {
    Leaderboard table;
    std::size_t i = 0;
    for (const LeaderboardEntry& row : rows) table.at(i++) = row;
    return table;
}

inline std::string Describe(const Leaderboard& table) {
    std::ostringstream out;
    for (const LeaderboardEntry& row : table) out << "[" << row.name << "|" << row.score << "]";
    return out.str();
}

}  // namespace records_test
