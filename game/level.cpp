// Level completion: the ammo bonus, the summary screen and the set-up of
// the next level.
#include "game/game.h"

#include "game/rules.h"
#include "platform/pixels.h"
#include "sound/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The summary answers only the window's close button; every other event
// is taken and dropped.
bool SummaryClosed() { return NextWindowEvent().kind == ShellEventKind::CloseRequested; }

void DrawSummary(const std::string& accuracy, const std::string& timeTaken, std::int64_t bonus) {
    ClearFrame(Black);
    if (!BeginDrawing()) {
        return;
    }
    FillRect(0, 0, field::Width, field::Height, Black);
    DrawCentredText("LEVEL COMPLETED", 1, Yellow, Black, 100);
    UseFont(3);
    DrawString("Accuracy: " + accuracy + "%", 250, 240, LightGrey);
    DrawString("Time Taken: " + timeTaken, 250, 260, LightGrey);
    DrawString("Ammo Bonus: " + std::to_string(bonus) + " points", 250, 280, LightGrey);
    DrawCentredText("Press Return to Continue", 3, Yellow, Black, 500);
    EndDrawing();
}

}  // namespace

bool LevelComplete() {
    const std::int64_t count = std::min<std::int64_t>(gTables.submarineCount, MaxSubmarines);
    for (std::int64_t i = 0; i < count; ++i) {
        if (gTables.submarines[static_cast<std::size_t>(i)].active) {
            return false;
        }
    }
    for (const DepthCharge& c : gTables.charges) {
        if (c.active) {
            return false;
        }
    }
    return true;
}

std::string FormatAccuracy(float accuracy) {
    // The C library prints the float's exact value rounded to two decimals,
    // an exact tie to even.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(accuracy));
    return buffer;
}

std::string FormatTimeTaken(std::int64_t elapsedMs) {
    const std::int64_t secs = elapsedMs / 1000;
    const std::int64_t hours = secs / 3600;
    const std::int64_t minutes = (secs % 3600) / 60;
    const std::int64_t seconds = secs % 60;
    if (elapsedMs <= 59999) {
        return std::to_string(secs) + " seconds";
    }
    if (secs <= 3599) {
        return std::to_string(minutes) + " minute(s), " + std::to_string(seconds) + " seconds";
    }
    return std::to_string(hours) + " hours, " + std::to_string(minutes) + " minutes, " +
           std::to_string(seconds) + " seconds";
}

Outcome CompleteLevel() {
    GameSession& s = gSession;

    const std::int64_t elapsed = NowMs() - s.levelStartTime;
    // The ratio is formed in double and kept as the nearest 32-bit float.
    float accuracy = 0.0f;
    if (s.chargesDropped > 0) {
        accuracy = static_cast<float>(static_cast<double>(s.subsDestroyed) /
                                      static_cast<double>(s.chargesDropped) * 100.0);
    }
    const std::int64_t bonus = s.depthCharges * 20;
    s.score += bonus;

    rules::Sound(EffectLevelCleared);
    ClearSea();

    if (SummaryClosed()) return Outcome::Quit;

    const std::string accuracyText = FormatAccuracy(accuracy);
    const std::string timeText = FormatTimeTaken(elapsed);

    // PresentFrame waits for the display refresh, so this loop runs at the
    // refresh rate without spinning.
    for (;;) {
        DrawSummary(accuracyText, timeText, bonus);
        PresentFrame();
        PollKeyboard();
        if (IsKeyHeld(Key::Return)) {
            break;
        }
        if (SummaryClosed()) return Outcome::Quit;
    }

    if (SlotHasSound(EffectSlot)) {
        ReleaseSound(EffectSlot);
    }

    s.level += 1;
    if (s.level % 10 == 0 && s.lives <= 5) {
        s.lives += 1;
        rules::Sound(EffectExtraLife);
    }

    s.levelGrace = true;
    s.levelGraceStart = NowMs();
    s.spawnSpeedBase = rules::SpawnSpeedFor(s.level);

    StartLevel();

    s.depthCharges = rules::StockSize(s.level);
    s.chargesDropped = 0;
    s.subsDestroyed = 0;
    s.levelStartTime = NowMs();
    return Outcome::GoOn;
}
