// zv-tour: how the pieces of the game fit, in one sitting. It runs the whole
// program on the headless backend, plays it like a player, and prints what
// the game state holds every few seconds. Read it top to bottom:
//
//   platform/  the one door to the machine (platform.h). The desktop game
//              links the Qt backend; this tour links the headless one: a
//              virtual clock, keys from a queue, drawing kept in memory.
//   sound/     every effect synthesised from a seed and a mutation count,
//              drawing from the one shared random generator.
//   game/      the state (session.h), a new game and a frame of play
//              (play.h), the submarine kinds (kinds.h), the field (field.h).
//   records/   the leaderboard file, the game-over and leaderboard screens.
//   shell/     start-up, the main loop, the menus, title and pause screens:
//              RunProgram, which never returns.
//
// Each room calls only the rooms listed before it. Nothing here reaches
// into the program: it only queues what a player would do and watches.
#include "game/session.h"
#include "platform/headless/headless.h"
#include "shell/shell.h"
#include "tools/replay/home.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr std::int64_t Second = 1000;
constexpr std::int64_t PlayFor = 90 * Second;

// The player, queued up front with the times the keys go down and up: Return
// on the title screen, Space held to keep dropping charges, the ship swept
// left and right, Return now and then for the level summaries and the
// game-over screen, and Escape at the end.
void QueuePlayer() {
    headless::PushKeyPress(1 * Second, Key::Return, 100);
    headless::PushKey(2 * Second, Key::Space, true);
    for (std::int64_t at = 2 * Second; at < PlayFor; at += 6 * Second) {
        headless::PushKeyPress(at, Key::Left, 2 * Second);
        headless::PushKeyPress(at + 3 * Second, Key::Right, 2 * Second);
    }
    for (std::int64_t at = 5 * Second; at < PlayFor; at += 5 * Second) {
        headless::PushKeyPress(at, Key::Return, 200);
    }
    headless::PushKey(PlayFor, Key::Escape, true);
    // The name a high score asks for, should the game be lost.
    headless::AnswerText("TOURIST");
}

int ActiveSubmarines() {
    int count = 0;
    for (const Submarine& sub : gTables.submarines) count += sub.active != 0;
    return count;
}

// Every third second of the clock, after a frame has been presented.
void Report() {
    constexpr std::int64_t Every = 3 * Second;
    static std::int64_t next = 0;
    const std::int64_t now = headless::ClockMicros() / 1000;
    if (now < next) return;
    next = now / Every * Every + Every;
    std::printf("%3llds  level %lld  score %6lld  lives %lld  charges %2lld  submarines %2d%s\n",
                static_cast<long long>(now / Second), static_cast<long long>(gSession.level),
                static_cast<long long>(gSession.score), static_cast<long long>(gSession.lives),
                static_cast<long long>(gSession.depthCharges), ActiveSubmarines(),
                gSession.gameOver ? "  GAME OVER" : "");
}

}  // namespace

int main() {
    // A throw-away home, so the tour never writes the player's leaderboard.
    replay::RunHome home;
    if (!home.Enter("")) return 1;

    headless::Reset();
    headless::LimitRecording(4096);  // drawing calls kept: the last few frames
    QueuePlayer();
    std::size_t lastFrameCalls = 0;
    headless::OnPresent([&](const std::vector<headless::DrawCall>& frame) {
        lastFrameCalls = frame.size();
        Report();
    });

    int status = -1;
    try {
        RunProgram();
    } catch (const headless::ProgramExit& exit) {
        status = exit.status;
    }

    std::printf("\nthe program ended with status %d after %lld frames; the last was drawn in %zu calls\n",
                status, static_cast<long long>(headless::PresentCount()), lastFrameCalls);
    return status == 0 ? 0 : 1;
}
