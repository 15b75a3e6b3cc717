// A seeded player of the whole program for the soak: frame by frame it
// decides the raw input of a run (keys held and tapped, menu items, the
// window's close button, focus and minimise), hands it to the headless
// backend and writes it as a line of a replay script, so any run can be
// played again by zv-replay. Its dialog answers, hostile texts among them,
// are written up front.
#pragma once

#include "platform/headless/headless.h"
#include "tests/support/screens.h"
#include "tools/replay/run.h"
#include "tools/replay/script.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace soak {

// The screen a presented frame shows, from what it drew.
using test_support::Screen;
using test_support::ScreenName;
Screen ScreenOf(const replay::Presented& frame);

// Texts typed into the name box: empty, 300 characters, bytes that are not
// UTF-8, control characters, emoji, right-to-left marks, format directives,
// names at the length limit and beside it.
const std::vector<std::string>& HostileTexts();

// splitmix64: the same numbers for a seed on every machine and library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    // A number from 0 to n - 1 (n > 0).
    std::int64_t Below(std::int64_t n) { return static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(n)); }
    // low .. high, both included.
    std::int64_t Between(std::int64_t low, std::int64_t high) { return low + Below(high - low + 1); }
    // True once in `in` draws on average.
    bool OneIn(std::int64_t in) { return Below(in) == 0; }
    // An index into weights, each chosen in proportion to its weight.
    std::size_t Pick(const std::vector<int>& weights);
    // Any element of a table that is not empty.
    template <typename Table>
    const auto& Choose(const Table& table) {
        return table[static_cast<std::size_t>(Below(static_cast<std::int64_t>(table.size())))];
    }

private:
    std::uint64_t state_;
};

class Player {
public:
    // Called with every line the player decides, in order (a line of the
    // script, without its end of line).
    using Writer = std::function<void(const std::string& line)>;

    Player(std::uint64_t seed, Writer write);

    // The dialog answers of the run: added to the script and written.
    void WriteAnswers(replay::Script& script);
    // The input decided after the frame just presented, pushed to the
    // headless backend at the current time or later, and written.
    void OnFrame(const replay::Presented& frame);
    // The run's last input, the close button, has been sent: the time it
    // became pending; -1 before.
    std::int64_t ClosedAtMs() const { return closedAtMs_; }

private:
    enum class Mood { Hunt, Chaos, Idle, Storm };

    void Send(std::int64_t atMs, const headless::RawEvent& event, std::int64_t holdMs = -1);
    void SendKey(headless::RawKind kind, Key key, std::int64_t holdMs, bool held);
    void Down(Key key);
    void Up(Key key);
    void Tap(Key key, std::int64_t holdMs);
    void Menu(int item);
    void Window(headless::RawKind kind);
    void ReleaseAll();

    void Rare(std::int64_t now);
    void OnWaitingScreen(Screen screen, std::int64_t now);
    void OnPlay(std::int64_t now);
    void Hunt(std::int64_t now);
    void Chaos(std::int64_t now);
    void RandomMenu();
    void ChooseMood(std::int64_t now);

    Random random_;
    Writer write_;
    std::int64_t endAtMs_ = 0;  // the close button at this time
    std::int64_t closedAtMs_ = -1;
    bool campaign_ = false;  // mostly hunting: the run goes deep
    int difficulty_ = 0;     // chosen in the first game
    bool difficultyChosen_ = false;
    Screen screen_ = Screen::Other;
    std::int64_t actAtMs_ = 0;  // the next action on a waiting screen
    Mood mood_ = Mood::Hunt;
    std::int64_t moodUntilMs_ = 0;
    std::int64_t nextChaosMs_ = 0;
    std::int64_t nextMoveMs_ = 0;  // the hunter changes keys no faster
    std::int64_t lastFireMs_ = -1000;
    std::int64_t focusBackAtMs_ = -1;  // focus gained due then
    std::size_t dialogsSeen_ = 0;
    std::array<bool, KeyCount> held_{};            // by Key: down sent, up not yet
    std::array<std::int64_t, KeyCount> upAtMs_{};  // a held key's planned release; 0 none
};

}  // namespace soak
