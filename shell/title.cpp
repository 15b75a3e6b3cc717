// The title and instructions screen, with its own loop and menu handling.
#include "game/session.h"
#include "platform/platform.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "platform/pixels.h"
#include "sound/effects.h"

#include <array>
#include <cstdint>

int titleColourIndex = 0;
int titleFrameCounter = 0;

namespace {

constexpr std::array<Colour, 5> TitleColours = {Red, Orange, Yellow, Green, Cyan};

void DrawTitle(int promptBrightness) {
    if (!BeginDrawing()) return;
    ClearFrame(Black);
    FillRect(0, 0, ScreenWidth, ScreenHeight, Midnight);
    DrawCentredText(TitleText, 0, TitleColours[static_cast<std::size_t>(titleColourIndex)], Midnight, 160);
    DrawCentredText(TitleByline, 1, Yellow, Midnight, 240);
    DrawCentredText(TitleWebAddress, 3, Cyan, Midnight, 280);
    DrawCentredText(TitleKeysLine, 3, Yellow, Midnight, 340);
    DrawCentredText(TitleRestartLine, 3, Lime, Midnight, 380);
    DrawCentredText(TitlePauseLine, 3, Lime, Midnight, 410);
    DrawCentredText(TitleSoundLine, 3, Lime, Midnight, 440);
    const int b = promptBrightness;
    DrawCentredText(TitlePrompt, 1, PackColour(b, b, b), Midnight, 540);
    EndDrawing();
}

}  // namespace

void RunTitleScreen() {
    SynthesizeEffect(EffectTitle);
    PlayEffect(EffectTitle);
    int promptBrightness = 0;
    int promptDirection = 0;
    for (;;) {
        const std::int64_t t0 = NowMs();
        const ShellEvent event = NextWindowEvent();
        if (event.kind == ShellEventKind::MenuCommand) {
            ActOnMenuCommand(event.item, false);
        } else if (event.kind == ShellEventKind::CloseRequested) {
            EndProgram();
        }

        // The prompt pulses 0, 3, ... 255, 252, ... 0 over 170 passes.
        const int v = promptBrightness + 3 * promptDirection;
        if (v <= 0) {
            promptBrightness = 0;
            promptDirection = 1;
        } else {
            promptBrightness = v;
            if (v >= 255) {
                promptBrightness = 255;
                promptDirection = -1;
            }
        }

        // The title changes colour on every 11th pass.
        if (titleFrameCounter >= 10) {
            titleColourIndex = (titleColourIndex + 1) % static_cast<int>(TitleColours.size());
            titleFrameCounter = 0;
        } else {
            ++titleFrameCounter;
        }

        DrawTitle(promptBrightness);
        PresentFrame();
        const std::int64_t elapsed = NowMs() - t0;
        if (elapsed <= FrameInterval - 1) SleepMs(FrameInterval - elapsed);

        PollKeyboard();
        if (IsKeyHeld(Key::Return)) return;
    }
}
