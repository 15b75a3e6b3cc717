// libFuzzer target for the leaderboard file and the score conversion, fed
// from memory: no file is touched, so it runs many times faster than the
// target through the file services (leaderboard_file_fuzz.cpp). The loader
// reads the input through the same line reader and row loop as a file.
//
// Each input is used twice:
// - as a score line: the conversion must not misbehave (UBSan watches the
//   arithmetic) and must agree with the C library wherever the number fits;
// - as the leaderboard file: loading gives names that are valid UTF-8
//   without line breaks, and the bytes a save of that table writes over the
//   input load back as the same table.
#include "records/leaderboard.h"
#include "tests/fuzz/leaderboard_checks.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzz::CheckConversion(input);

    fuzz::FillSentinels("BEFORE", 11);
    LoadLeaderboardFromBytes(input);
    fuzz::CheckNamesClean();
    const Leaderboard loaded = gLeaderboard;

    fuzz::FillSentinels("AFTER", -22);
    LoadLeaderboardFromBytes(fuzz::SavedBytes(loaded, input));
    fuzz::Check(fuzz::SameTable(gLeaderboard, loaded), "a table changed through save and load");
    return 0;
}
