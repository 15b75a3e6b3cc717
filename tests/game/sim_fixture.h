// Shared set-up for the gameplay simulation tests: a fresh headless
// platform, fresh game state, a seeded generator and helpers to place
// entities by hand.
#pragma once

#include "game/game.h"
#include "game/play.h"
#include "game/rules.h"
#include "game/session.h"
#include "platform/headless/headless.h"
#include "sound/effects.h"
#include "sound/random.h"

#include <gtest/gtest.h>

#include <cstdint>

class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        InitGameState();
        seedGenerator(20240611u);
        SetClockMs(100000);
    }

    static void SetClockMs(std::int64_t ms) { headless::SetClockMicros(ms * 1000); }
    static void AdvanceMs(std::int64_t ms) { SetClockMs(NowMs() + ms); }

    // Delivers a key change at the current time.
    static void SetKey(Key key, bool down) {
        headless::PushKey(NowMs(), key, down);
        while (headless::PendingRawEvents() > 0) NextWindowEvent();
    }

    static Submarine& Sub(std::int64_t i) { return gTables.submarines[static_cast<std::size_t>(i)]; }

    // An empty fleet of the given table size.
    static void EmptyFleet(std::int64_t count) {
        gTables.submarineCount = count;
        for (Submarine& s : gTables.submarines) s = Submarine{};
    }

    static Submarine& PlaceSub(std::int64_t slot, SubmarineType type, float x, float y,
                               float width = 75) {
        Submarine& s = Sub(slot);
        s = {.x = x, .y = y, .speed = 1, .direction = 1, .hitPoints = KindOf(type).hitPoints, .type = type,
             .active = 1, .width = width};
        return s;
    }

    static Mine& PlaceMine(std::size_t slot, float x, float y) {
        Mine& m = gTables.mines[slot];
        m = Mine{x, y, 1};
        return m;
    }

    static DepthCharge& PlaceCharge(std::size_t slot, float x, float y) {
        DepthCharge& c = gTables.charges[slot];
        c = DepthCharge{x, y, 1};
        return c;
    }

    template <typename Table>
    static int ActiveIn(const Table& table) {
        int n = 0;
        for (const auto& e : table) n += e.active ? 1 : 0;
        return n;
    }

    // A running level 1 on Easy past its grace period, the ship at 360.
    static void PlayingGame(int difficulty = Easy) {
        gSession.difficulty = difficulty;
        NewGame();
        AdvanceMs(rules::GracePeriodMs + 1);
        gSession.levelGrace = false;
    }
};
