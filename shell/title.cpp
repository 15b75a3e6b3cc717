// The title and instructions screen, with its own loop and menu handling.
#include "game/session.h"
#include "platform/platform.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "platform/pixels.h"
#include "records/records.h"
#include "sound/effects.h"

#include <array>
#include <cstdint>
#include <vector>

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

// One pass of a title screen: its prompt's pulse, and when it began.
struct TitlePass {
    int promptBrightness = 0;
    int promptDirection = 0;
    std::int64_t start = 0;
};

// A title screen begins: its tune, and the prompt dark.
TitlePass BeginTitleScreen() {
    SynthesizeEffect(EffectTitle);
    PlayEffect(EffectTitle);
    return TitlePass{};
}

// The rest of a pass after its event: the pulse, the title's colour, the
// frame, pacing from the pass's start. True when Return is held.
bool FinishPass(TitlePass& pass) {
    // The prompt pulses 0, 3, ... 255, 252, ... 0 over 170 passes.
    const int v = pass.promptBrightness + 3 * pass.promptDirection;
    if (v <= 0) {
        pass.promptBrightness = 0;
        pass.promptDirection = 1;
    } else {
        pass.promptBrightness = v;
        if (v >= 255) {
            pass.promptBrightness = 255;
            pass.promptDirection = -1;
        }
    }

    // The title changes colour on every 11th pass.
    if (titleFrameCounter >= 10) {
        titleColourIndex = (titleColourIndex + 1) % static_cast<int>(TitleColours.size());
        titleFrameCounter = 0;
    } else {
        ++titleFrameCounter;
    }

    DrawTitle(pass.promptBrightness);
    PresentFrame();
    const std::int64_t elapsed = NowMs() - pass.start;
    if (elapsed <= FrameInterval - 1) SleepMs(FrameInterval - elapsed);

    PollKeyboard();
    return IsKeyHeld(Key::Return);
}

}  // namespace

// A restart chosen on a title screen (New Game, a difficulty) runs a title
// screen of its own inside the pass that fetched it; when that one ends, a
// new game starts and the interrupted pass goes on. The interrupted passes
// wait on a stack of their own rather than on the call stack, so no number
// of such restarts can exhaust it.
void RunTitleScreen() {
    std::vector<TitlePass> interrupted;
    TitlePass pass = BeginTitleScreen();
    for (;;) {
        pass.start = NowMs();
        const ShellEvent event = NextWindowEvent();
        if (event.kind == ShellEventKind::MenuCommand) {
            if (ActOnMenuCommand(event.item, false) == Outcome::Restart) {
                ClearGameOverMarks();
                interrupted.push_back(pass);
                pass = BeginTitleScreen();
                continue;
            }
        } else if (event.kind == ShellEventKind::CloseRequested) {
            EndProgram();
        }
        while (FinishPass(pass)) {
            if (interrupted.empty()) return;
            StartNewGame();
            pass = interrupted.back();
            interrupted.pop_back();
        }
    }
}
