// The leaderboard table and its file. Uses only the file services of the
// platform layer, so it builds on its own (the fuzz targets link it alone).
#include "records/leaderboard.h"

#include "platform/platform.h"

Leaderboard gLeaderboard;
std::string leaderboardPath;

namespace {

const char* const LeaderboardFile = "Library/Preferences/.leaderboard.txt";

void FillRows(const std::string& name) {
    for (LeaderboardEntry& row : gLeaderboard) {
        row.name = name;
        row.score = 0;
    }
}

// The row loop over the text open for reading, then closed.
void ReadRows() {
    if (!AtEndOfFile()) {
        for (LeaderboardEntry& row : gLeaderboard) {
            row.name = ReadTextLine();
            row.score = ConvertScoreLine(ReadTextLine());
            if (AtEndOfFile()) break;
        }
    }
    CloseTextFile();
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

}  // namespace

void InitLeaderboardPath() { leaderboardPath = HomeFolder() + LeaderboardFile; }

std::int64_t ConvertScoreLine(const std::string& line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i < line.size() && line[i] == '$') {
        base = 16;
        ++i;
    } else if (i < line.size() && line[i] == '%') {
        base = 2;
        ++i;
    }
    // Unsigned arithmetic wraps modulo 2^64, so an oversized number cannot
    // overflow; the result keeps its low 64 bits.
    std::uint64_t value = 0;
    for (; i < line.size(); ++i) {
        const int digit = DigitValue(line[i]);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
        value = value * base + static_cast<unsigned>(digit);
    }
    if (negative) value = 0 - value;
    return static_cast<std::int64_t>(value);
}

void LoadLeaderboard() {
    const std::int64_t length = QueryFileLength(leaderboardPath);
    if (length == -1 || length == -2 || length == 0) {
        FillRows("PLAYER");
        return;
    }
    if (!OpenForReading(leaderboardPath)) return;
    ReadRows();
}

void LoadLeaderboardFromBytes(const std::string& bytes) {
    if (bytes.empty()) {
        FillRows("PLAYER");
        return;
    }
    OpenTextInMemory(bytes);
    ReadRows();
}

void SaveLeaderboard() {
    // The folder above the file does not exist on a fresh system; without it
    // every save would fail and every score would be lost.
    const std::size_t slash = leaderboardPath.rfind('/');
    if (slash != std::string::npos) CreateFolders(leaderboardPath.substr(0, slash));
    if (!OpenForWriting(leaderboardPath)) return;
    for (const LeaderboardEntry& row : gLeaderboard) {
        WriteTextLine(row.name);
        WriteTextLine(std::to_string(row.score));
    }
    CloseTextFile();
}

bool QualifiesForLeaderboard(std::int64_t finalScore) {
    return gLeaderboard[0].score == 0 || finalScore > gLeaderboard[4].score;
}

void InsertLeaderboardEntry(const LeaderboardEntry& entry) {
    for (std::size_t r = 0; r < gLeaderboard.size(); ++r) {
        if (gLeaderboard[r].score < entry.score) {
            for (std::size_t k = gLeaderboard.size() - 1; k > r; --k) gLeaderboard[k] = gLeaderboard[k - 1];
            gLeaderboard[r] = entry;
            return;
        }
    }
}
