// libFuzzer target for the leaderboard file through the real file services:
// each input is written to a file, loaded, saved (through the temporary
// file renamed over it) and loaded again. Slower than the in-memory target
// (leaderboard_fuzz.cpp), so it runs for a shorter time.
//
// Loading must leave the file alone and give the table that loading the
// same bytes from memory gives; the save must write the ten lines over the
// input, keep a longer input's tail and leave nothing else in the folder;
// loading the saved file must give the same table.
#include "platform/platform.h"
#include "records/leaderboard.h"
#include "tests/fuzz/leaderboard_checks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

const char* const FileName = ".leaderboard.txt";

// A private folder for the input file, made once and removed at exit. Held
// in a never-destroyed string so the exit handler can still read it.
const std::string& Folder() {
    static const std::string* folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zv-fuzz-XXXXXX";
        fuzz::Check(mkdtemp(pattern.data()) != nullptr, "cannot make a temporary folder");
        auto* made = new std::string(pattern);
        std::atexit([] {
            std::remove((Folder() + "/" + FileName).c_str());
            rmdir(Folder().c_str());
        });
        return made;
    }();
    return *folder;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    fuzz::Check(static_cast<bool>(out), "cannot write the input file");
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when the folder holds the leaderboard file and nothing else.
bool OnlyTheFile(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    int others = 0;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (name == FileName) found = true;
        else ++others;
    }
    closedir(dir);
    return found && others == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string file = Folder() + "/" + FileName;
    WriteBytes(file, input);
    leaderboardPath = file;

    fuzz::FillSentinels("BEFORE", 11);
    LoadLeaderboard();
    fuzz::Check(ReadBytes(file) == input, "loading changed the file");
    fuzz::CheckNamesClean();
    const Leaderboard loaded = gLeaderboard;
    fuzz::FillSentinels("BEFORE", 11);
    LoadLeaderboardFromBytes(input);
    fuzz::Check(fuzz::SameTable(gLeaderboard, loaded), "the file and the same bytes in memory load differently");

    gLeaderboard = loaded;
    SaveLeaderboard();
    fuzz::Check(ReadBytes(file) == fuzz::SavedBytes(loaded, input), "the save did not write the ten lines over the file");
    fuzz::Check(OnlyTheFile(Folder()), "the save left another file in the folder");

    fuzz::FillSentinels("AFTER", -22);
    LoadLeaderboard();
    fuzz::Check(fuzz::SameTable(gLeaderboard, loaded), "a table changed through save and load");
    return 0;
}
