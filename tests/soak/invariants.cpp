/*
 * Checks the program's global state after each presented frame and puts the first broken rule into
 * words, or an empty string when all hold. AfterFrame drives it: entity tables first, then, once
 * play has been seen, the session and the leaderboard in memory, and last the leaderboard file if
 * it or the dialog count has changed. Each check reads the globals directly and gathers its answer
 * in a Report. The file check alone writes a global: it loads over gLeaderboard and then puts the
 * old rows back.
 */
#include "tests/soak/invariants.h"

#include "game/field.h"
#include "game/session.h"
#include "platform/headless/headless.h"
#include "records/leaderboard.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <sys/stat.h>

namespace soak {

namespace {

// The most lives a game can hold: three to start with, and an extra one on
// reaching each tenth level while holding five or fewer.
constexpr std::int64_t MostLives = 6;
// Every hit of a frame costs a life, so a game can end below 0: at worst
// every mine and every submarine hits the ship in the last frame.
constexpr std::int64_t FewestLives = 1 - (MineSlots + MaxSubmarines);
constexpr std::int64_t FewestSubmarines = 5;
constexpr std::int64_t LevelCap = 35;

// Positions stay on the field or near it (a wreck drifts out, a text
// rises); anything further away has gone astray.
constexpr float FarX = 2 * field::Width;
constexpr float FarY = 2 * field::Height;

// An empty text_ means nothing has failed, so the order of the calls decides which failure is
// named. Later checks still run but cannot replace the first message.
class Report {
public:
    // Records the first failure only.
    template <typename... Parts>
    void Fail(const Parts&... parts) {
        if (!text_.empty()) return;
        std::ostringstream out;
        (out << ... << parts);
        text_ = out.str();
    }
    bool Failed() const { return !text_.empty(); }
    std::string Text() const { return text_; }

    void Flag(const std::string& what, std::int64_t value) {
        if (value != 0 && value != 1) Fail(what, " is ", value, ", not 0 or 1");
    }
    void Position(const std::string& what, float x, float y) {
        // NaN compares false with everything, so the distance test alone would let it pass;
        // finiteness has to be tested first.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            Fail(what, " at (", x, ", ", y, ")");
        } else if (std::fabs(x) > FarX || std::fabs(y) > FarY) {
            Fail(what, " at (", x, ", ", y, "), far off the field");
        }
    }
    void Finite(const std::string& what, float value) {
        if (!std::isfinite(value)) Fail(what, " is ", value);
    }
    // Both ends are allowed: level 36 against 1..35 gives "level is 36, outside 1..35", while 35
    // passes.
    void Within(const std::string& what, std::int64_t value, std::int64_t low, std::int64_t high) {
        if (value < low || value > high) Fail(what, " is ", value, ", outside ", low, "..", high);
    }

private:
    std::string text_;
};

std::string Slot(const char* table, std::size_t i) { return std::string(table) + " slot " + std::to_string(i); }

}  // namespace

std::string CheckTables() {
    Report r;
    const EntityTables& t = gTables;
    // Zero is accepted here because this check also runs before the first game; CheckSession later
    // demands at least FewestSubmarines.
    r.Within("submarineCount", t.submarineCount, 0, MaxSubmarines);
    for (std::size_t i = 0; i < t.submarines.size(); ++i) {
        const Submarine& sub = t.submarines[i];
        const std::string name = Slot("submarine", i);
        r.Flag(name + " active", sub.active);
        // The fields of an inactive slot are not judged. A flag such as 2 also stops here, having
        // just been reported.
        if (sub.active != 1) continue;
        // Slots below the count may be inactive, but none at or above it may be active: with a
        // count of 5, slot 5 is the first that must be empty.
        if (static_cast<std::int64_t>(i) >= t.submarineCount) {
            r.Fail(name, " is active beyond submarineCount ", t.submarineCount);
        }
        r.Within(name + " type", sub.type, Standard, Heavy);
        if (sub.direction != -1 && sub.direction != 1) r.Fail(name, " direction is ", sub.direction);
        r.Within(name + " hitPoints", sub.hitPoints, 1, std::numeric_limits<std::int64_t>::max());
        r.Flag(name + " attacking", sub.attacking);
        r.Position(name, sub.x, sub.y);
        r.Finite(name + " speed", sub.speed);
        r.Finite(name + " width", sub.width);
    }
    for (std::size_t i = 0; i < t.charges.size(); ++i) {
        const DepthCharge& c = t.charges[i];
        r.Flag(Slot("charge", i) + " active", c.active);
        if (c.active != 1) continue;
        r.Position(Slot("charge", i), c.x, c.y);
        // The range is half open: a charge exactly at ShipBottom passes, one exactly at SeaFloor
        // must already be inactive.
        if (c.y < field::ShipBottom || c.y >= field::SeaFloor) r.Fail(Slot("charge", i), " at depth ", c.y);
    }
    for (std::size_t i = 0; i < t.mines.size(); ++i) {
        const Mine& m = t.mines[i];
        r.Flag(Slot("mine", i) + " active", m.active);
        if (m.active != 1) continue;
        r.Position(Slot("mine", i), m.x, m.y);
        if (m.y <= field::MineSurface) r.Fail(Slot("mine", i), " active at the surface, y ", m.y);
    }
    for (std::size_t i = 0; i < t.particles.size(); ++i) {
        const Particle& p = t.particles[i];
        r.Flag(Slot("particle", i) + " active", p.active);
        if (p.active != 1) continue;
        r.Position(Slot("particle", i), p.x, p.y);
        r.Within(Slot("particle", i) + " life", p.life, 1, 15);
        // Written as a negated range so that NaN fails too. An alpha of 0 also fails: a particle
        // faded out completely must have given up its slot.
        if (!(p.alpha > 0 && p.alpha <= 255)) r.Fail(Slot("particle", i), " alpha is ", p.alpha);
        if (!(p.radius >= 0 && std::isfinite(p.radius))) r.Fail(Slot("particle", i), " radius is ", p.radius);
    }
    for (std::size_t i = 0; i < t.texts.size(); ++i) {
        const FloatingText& text = t.texts[i];
        r.Flag(Slot("text", i) + " active", text.active);
        if (text.active != 1) continue;
        r.Position(Slot("text", i), text.x, text.y);
        if (!(text.alpha > 0 && text.alpha <= 255)) r.Fail(Slot("text", i), " alpha is ", text.alpha);
    }
    return r.Text();
}

std::string CheckSession() {
    Report r;
    const GameSession& s = gSession;
    r.Within("difficulty", s.difficulty, Easy, Hard);
    r.Within("level", s.level, 1, LevelCap);
    r.Within("lives", s.lives, FewestLives, MostLives);
    // Checked both ways: game over with 2 lives fails, and so does 0 lives without game over.
    if (s.gameOver != (s.lives <= 0)) r.Fail("gameOver is ", s.gameOver, " with lives ", s.lives);
    r.Within("submarineCount", gTables.submarineCount, FewestSubmarines, MaxSubmarines);
    // The limit grows with the level: 21 charges at level 1, so 22 fails there, and 55 at level
    // 35.
    r.Within("depthCharges", s.depthCharges, 0, s.level + 20);
    r.Within("score", s.score, 0, std::numeric_limits<std::int64_t>::max());
    r.Within("chargesDropped", s.chargesDropped, 0, std::numeric_limits<std::int64_t>::max());
    r.Within("subsDestroyed", s.subsDestroyed, 0, std::numeric_limits<std::int64_t>::max());
    if (!(s.shipX >= 0 && s.shipX <= field::ShipMaxX)) r.Fail("shipX is ", s.shipX);
    r.Position("wreckLeft", s.wreckLeft.x, s.wreckLeft.y);
    r.Position("wreckRight", s.wreckRight.x, s.wreckRight.y);
    r.Finite("depthChargeSinkSpeed", s.depthChargeSinkSpeed);
    r.Finite("spawnSpeedBase", s.spawnSpeedBase);
    r.Finite("mineRiseSpeed", s.mineRiseSpeed);
    return r.Text();
}

std::string CheckLeaderboardTable() {
    Report r;
    for (std::size_t i = 0; i < gLeaderboard.size(); ++i) {
        const LeaderboardEntry& row = gLeaderboard[i];
        bool printable = !row.name.empty() && row.name.size() <= 16;
        // Bytes from 0x80 up fail whether char is signed or not: they are either below 32 or above
        // 126.
        for (const char c : row.name) printable = printable && c >= 32 && c <= 126;
        if (!printable) r.Fail("leaderboard row ", i + 1, " name \"", row.name, "\"");
        if (row.score < 0) r.Fail("leaderboard row ", i + 1, " score ", row.score);
        // Equal scores may stand next to each other; only a rise from one row to the next is
        // wrong.
        if (i > 0 && row.score > gLeaderboard[i - 1].score) {
            r.Fail("leaderboard row ", i + 1, " score ", row.score, " above row ", i, "'s ", gLeaderboard[i - 1].score);
        }
    }
    return r.Text();
}

std::string CheckLeaderboardFile() {
    // LoadLeaderboard fills the global table, so the rows are copied out first and put back before
    // anything is compared.
    const Leaderboard inMemory = gLeaderboard;
    // Rows the load leaves alone show up as these.
    for (LeaderboardEntry& row : gLeaderboard) {
        row.name = "(not read)";
        // The score makes the mismatch certain: "(not read)" could be a player's name, but
        // CheckLeaderboardTable refuses negative scores.
        row.score = std::numeric_limits<std::int64_t>::min();
    }
    LoadLeaderboard();
    const Leaderboard fromFile = gLeaderboard;
    gLeaderboard = inMemory;

    Report r;
    for (std::size_t i = 0; i < inMemory.size(); ++i) {
        if (fromFile[i].name != inMemory[i].name || fromFile[i].score != inMemory[i].score) {
            r.Fail("leaderboard file row ", i + 1, " loads as \"", fromFile[i].name, "\" ", fromFile[i].score,
                   ", the table holds \"", inMemory[i].name, "\" ", inMemory[i].score, " (", leaderboardPath, ")");
        }
    }
    return r.Text();
}

std::string Invariants::AfterFrame(const replay::Presented& frame) {
    // Stays set for the rest of the run, so title screens after the first game get the full checks
    // as well.
    if (frame.play) started_ = true;
    if (std::string broken = CheckTables(); !broken.empty()) return broken;
    // The table is loaded when the first game is set up.
    if (started_) {
        if (std::string broken = CheckSession(); !broken.empty()) return broken;
        if (std::string broken = CheckLeaderboardTable(); !broken.empty()) return broken;
    }

    Stamp now;
    struct stat info {};
    // When stat fails, the stamp keeps its defaults. A missing file therefore matches the initial
    // stamp_, while a file that disappears later counts as a change.
    if (!leaderboardPath.empty() && stat(leaderboardPath.c_str(), &info) == 0) {
        now.inode = info.st_ino;
        now.size = info.st_size;
        now.changedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    const std::size_t dialogs = headless::Dialogs().size();
    const bool saved = !(now == stamp_);
    const bool asked = dialogs != dialogs_;
    // Both are stored before the file is checked, so each change is examined once. An early return
    // above skips this, leaving the change to be noticed at the next call.
    stamp_ = now;
    dialogs_ = dialogs;
    // A changed file is checked even before the first game; a dialog counts only once the table
    // has been loaded.
    if (saved || (asked && started_)) return CheckLeaderboardFile();
    return {};
}

}  // namespace soak
