// The game-over screen with name entry, the leaderboard screen and the
// clearing of scores.
#include "records/records.h"

#include "game/session.h"
#include "platform/pixels.h"
#include "platform/platform.h"
#include "records/leaderboard.h"

#include <cstdint>

namespace {

// The current game over has had its first pass.
bool gameOverBegun = false;
// The name box has been handled for the current game over.
bool nameEntered = false;

constexpr std::size_t MaxNameUnits = 16;

// Decodes one UTF-8 character at text[i], advancing i. A byte that does not
// start a well-formed sequence stands for one character of its own
// (U+FFFD), so it is counted once and later dropped.
char32_t DecodeUtf8(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    }
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return code;
}

void DrawGameOverScreen(std::int64_t score) {
    if (!BeginDrawing()) return;
    ClearFrame(Black);
    FillRect(0, 0, ScreenWidth, ScreenHeight, Black);
    DrawCentredText("GAME OVER", 2, Red, Black, 110);
    DrawCentredText("Alas, brave captain, you have died!", 3, Yellow, Black, 160);
    DrawCentredText("\u26B0\uFE0F", 2, Grey, Black, 250);
    DrawCentredText("Final Score: " + std::to_string(score), 1, White, Black, 300);
    DrawCentredText("Press Return to Restart Game or ESC to Quit", 3, Yellow, Black, 520);
    EndDrawing();
}

void DrawLeaderboardScreen() {
    if (!BeginDrawing()) return;
    ClearFrame(Black);
    FillRect(0, 0, ScreenWidth, ScreenHeight, Black);
    DrawCentredText("GAME LEADERBOARD", 1, Yellow, Black, 100);
    DrawCentredText("Famous Zorvanders", 3, Orange, Black, 140);
    // Still in font 3.
    for (std::size_t i = 0; i < gLeaderboard.size(); ++i) {
        const std::string& name = gLeaderboard[i].name;
        const std::size_t first = name.find_first_not_of(' ');
        const std::string shown = first == std::string::npos ? std::string() : name.substr(first);
        DrawString(shown + ": " + std::to_string(gLeaderboard[i].score), 250, static_cast<int>(200 + 30 * i), White,
                   Black);
    }
    DrawCentredText("Press Return to go back to Game", 3, Yellow, Black, 550);
    EndDrawing();
}

}  // namespace

void ClearGameOverMarks() {
    gameOverBegun = false;
    nameEntered = false;
}

std::string CleanLeaderboardName(const std::string& text) {
    const std::string named = text.empty() ? std::string("ANONYMOUS") : text;
    // Cut to the first 16 UTF-16 code units. A character above U+FFFF
    // takes two; when the cut splits one, its remaining half is above 126
    // and would be dropped below anyway, so the whole character goes.
    std::u32string kept;
    std::size_t units = 0;
    for (std::size_t i = 0; i < named.size();) {
        const char32_t c = DecodeUtf8(named, i);
        units += c > 0xFFFF ? 2 : 1;
        if (units > MaxNameUnits) break;
        kept.push_back(c);
    }
    std::string cleaned;
    for (const char32_t c : kept) {
        if (c < 32 || c > 126) continue;
        char ascii = static_cast<char>(c);
        if (ascii >= 'a' && ascii <= 'z') ascii = static_cast<char>(ascii - 'a' + 'A');
        cleaned.push_back(ascii);
    }
    return cleaned.empty() ? std::string("Anonymous") : cleaned;
}

void EnterLeaderboardName(std::int64_t score) {
    const std::string typed = AskForText("High Score!", "Enter your name for the leaderboard:", "");
    LeaderboardEntry entry;
    entry.name = CleanLeaderboardName(typed);
    entry.score = score;
    InsertLeaderboardEntry(entry);
    SaveLeaderboard();
}

Outcome GameOverStep(std::int64_t score) {
    SleepMs(1);
    if (!gameOverBegun) {
        gameOverBegun = true;
        nameEntered = false;
    }
    // A score that does not qualify is tested again on the next pass: the
    // table may change meanwhile (scores cleared from the menu).
    if (!nameEntered && QualifiesForLeaderboard(score)) {
        EnterLeaderboardName(score);
        nameEntered = true;
    }
    DrawGameOverScreen(score);
    PresentFrame();
    PollKeyboard();
    if (IsKeyHeld(Key::Return)) {
        ClearSea();
        return Outcome::Restart;
    }
    if (IsKeyHeld(Key::Escape)) return Outcome::Quit;
    return Outcome::Stay;
}

Outcome LeaderboardStep() {
    DrawLeaderboardScreen();
    PresentFrame();
    PollKeyboard();
    return IsKeyHeld(Key::Return) ? Outcome::GoOn : Outcome::Stay;
}

void ClearHighScores() {
    if (!AskYesNo("Clear High Scores", "Are you sure you want to clear all high scores?")) return;
    for (LeaderboardEntry& row : gLeaderboard) {
        row.name = "Player";
        row.score = 0;
    }
    // The same bytes as a save, written the same way.
    SaveLeaderboard();
    ShowNotice("Clear High Scores", "High scores have been cleared!");
}
