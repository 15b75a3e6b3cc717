// Level completion: the ammo bonus, the summary screen and the set-up of
// the next level.
#include "game/game.h"

#include "shell/shell.h"
#include "shell/text.h"
#include "sound/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr Colour Black = PackColour(0, 0, 0);
constexpr Colour Yellow = PackColour(255, 255, 0);
constexpr Colour LightGrey = PackColour(200, 200, 200);

// The summary answers only the window's close button.
void HandleSummaryEvent() {
    if (NextWindowEvent().kind == ShellEventKind::CloseRequested) {
        EndProgram();
    }
}

void DrawSummary(const std::string& accuracy, const std::string& timeTaken, std::int64_t bonus) {
    ClearFrame(Black);
    if (!BeginDrawing()) {
        return;
    }
    FillRect(0, 0, 800, 600, Black);
    DrawCentredText("LEVEL COMPLETED", 1, Yellow, Black, 100);
    UseFont(3);
    DrawString("Accuracy: " + accuracy + "%", 250, 240, LightGrey);
    DrawString("Time Taken: " + timeTaken, 250, 260, LightGrey);
    DrawString("Ammo Bonus: " + std::to_string(bonus) + " points", 250, 280, LightGrey);
    DrawCentredText("Press Return to Continue", 3, Yellow, Black, 500);
    EndDrawing();
}

// Decimal digits of a non-negative number, most significant first, times a
// small factor, in place.
void MultiplyDigits(std::string& digits, int factor) {
    int carry = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        const int d = (*it - '0') * factor + carry;
        *it = static_cast<char>('0' + d % 10);
        carry = d / 10;
    }
    while (carry > 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
        carry /= 10;
    }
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
    if (!std::isfinite(accuracy)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(accuracy));
        return buffer;
    }
    // A float is m * 2^e exactly, m a 24-bit integer. Write that value out
    // in full as decimal digits (m * 5^k / 10^k for e = -k), then round at
    // the second decimal looking at every digit after it, so that only an
    // exact tie goes to the even digit.
    const bool negative = std::signbit(accuracy);
    int exponent = 0;
    const float fraction = std::frexp(std::fabs(accuracy), &exponent);
    auto mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
    exponent -= 24;
    std::string digits = std::to_string(mantissa);
    std::size_t decimals = 0;
    if (exponent >= 0) {
        for (int i = 0; i < exponent; ++i) {
            MultiplyDigits(digits, 2);
        }
    } else {
        for (int i = 0; i < -exponent; ++i) {
            MultiplyDigits(digits, 5);
        }
        decimals = static_cast<std::size_t>(-exponent);
    }
    // Pad so there are at least two decimals and one integer digit.
    if (decimals < 2) {
        digits.append(2 - decimals, '0');
        decimals = 2;
    }
    if (digits.size() < decimals + 1) {
        digits.insert(0, decimals + 1 - digits.size(), '0');
    }
    const std::size_t cut = digits.size() - (decimals - 2);
    std::string kept = digits.substr(0, cut);
    const std::string rest = digits.substr(cut);
    bool roundUp = false;
    if (!rest.empty()) {
        if (rest[0] > '5') {
            roundUp = true;
        } else if (rest[0] == '5') {
            const bool beyond = rest.find_first_not_of('0', 1) != std::string::npos;
            roundUp = beyond || ((kept.back() - '0') % 2 == 1);
        }
    }
    if (roundUp) {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') {
            kept[--i] = '0';
        }
        if (i == 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[i - 1];
        }
    }
    const std::size_t firstNonZero = kept.find_first_not_of('0');
    const std::size_t integerDigits = kept.size() - 2;
    const std::size_t start = std::min(firstNonZero, integerDigits - 1);
    std::string text = kept.substr(start, integerDigits - start) + "." + kept.substr(integerDigits);
    if (negative && text != "0.00") {
        text.insert(text.begin(), '-');
    }
    return text;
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

void CompleteLevel() {
    GameSession& s = gSession;

    for (DepthCharge& c : gTables.charges) {
        c.active = 0;
    }

    const std::int64_t elapsed = NowMs() - s.levelStartTime;
    // The ratio is formed in double and kept as the nearest 32-bit float.
    float accuracy = 0.0f;
    if (s.chargesDropped > 0) {
        accuracy = static_cast<float>(static_cast<double>(s.subsDestroyed) /
                                      static_cast<double>(s.chargesDropped) * 100.0);
    }
    const std::int64_t bonus = s.depthCharges * 20;
    s.score += bonus;

    SynthesizeEffect(EffectLevelCleared);
    PlayEffect(EffectLevelCleared);

    for (Mine& m : gTables.mines) {
        m.active = 0;
    }
    for (DepthCharge& c : gTables.charges) {
        c.active = 0;
    }
    for (Submarine& sub : gTables.submarines) {
        sub.active = 0;
    }

    HandleSummaryEvent();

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
        HandleSummaryEvent();
    }

    if (SlotHasSound(EffectSlot)) {
        ReleaseSound(EffectSlot);
    }

    s.level += 1;
    if (s.level % 10 == 0 && s.lives <= 5) {
        s.lives += 1;
        SynthesizeEffect(EffectExtraLife);
        PlayEffect(EffectExtraLife);
    }

    s.levelGrace = true;
    s.levelGraceStart = NowMs();
    // 1 + 0.02 L held as the nearest 32-bit float.
    s.spawnSpeedBase = static_cast<float>(1.0 + 0.02 * static_cast<double>(s.level));

    StartLevel();

    s.depthCharges = s.level == 1 ? 20 : s.level + 20;
    s.chargesDropped = 0;
    s.subsDestroyed = 0;
    s.levelStartTime = NowMs();
}
