// Start-up, the main loop with its state steps, and the restart from the title.
#include "game/play.h"
#include "game/session.h"
#include "platform/platform.h"
#include "records/leaderboard.h"
#include "records/records.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "sound/effects.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void SetControlFields() {
    gSession.showLeaderboard = false;
    gSession.paused = false;
    gSession.gameOver = false;
    SetSoundOn(true);
    gSession.difficulty = Easy;
    gSession.frameStart = 0;
}

void HandleEvent(const ShellEvent& event) {
    switch (event.kind) {
        case ShellEventKind::MenuCommand:
            // The title screen runs to its end inside this call, so the rest of the pass already
            // belongs to the new game.
            if (ActOnMenuCommand(event.item, true) == Outcome::Restart) RestartFromTitle();
            break;
        // Relies on EndProgram not returning; otherwise control would run on into the pause below.
        case ShellEventKind::CloseRequested: EndProgram();
        case ShellEventKind::FocusLost:
        case ShellEventKind::Minimised:
            // Also when already paused; never over the game-over screen.
            if (!gSession.gameOver) {
                // Set, not toggled: losing the focus and then being minimised are two events, and
                // a toggle would resume the game on the second.
                gSession.paused = true;
                PlayPauseEffect();
            }
            break;
        default: break;
    }
}

void PlayStep() {
    if (WasKeyReleased(Key::P)) {
        // The pause takes hold on the next pass; this one still plays and presents its frame.
        gSession.paused = !gSession.paused;
        PlayPauseEffect();
    }
    if (WasKeyReleased(Key::Q)) RestartFromTitle();
    if (WasKeyReleased(Key::S)) ToggleSound();
    if (PlayFrame() == Outcome::Quit) EndProgram();
    PresentFrame();
}

// What the game-over screen asked for.
void ActOn(Outcome outcome) {
    if (outcome == Outcome::Restart) RestartFromTitle();
    if (outcome == Outcome::Quit) EndProgram();
}

// Pads the iteration to FrameInterval from its start, sleeping.
void PaceFrame() {
    const std::int64_t elapsed = NowMs() - gSession.frameStart;
    // A pass that took 5 ms sleeps 11; one of 16 ms or more does not sleep, and the excess is not
    // made up later.
    if (elapsed < FrameInterval) SleepMs(FrameInterval - elapsed);
}

[[noreturn]] void MainLoop() {
    for (;;) {
        gSession.frameStart = NowMs();
        HandleEvent(NextWindowEvent());
        // Tested first, so the leaderboard covers a paused or finished game and leaves that state
        // as it was when Return closes it.
        if (gSession.showLeaderboard) {
            if (LeaderboardStep() == Outcome::GoOn) gSession.showLeaderboard = false;
        } else if (gSession.paused) {
            PauseStep();
            PaceFrame();
        } else {
            PollKeyboard();
            if (gSession.gameOver) {
                ActOn(GameOverStep(gSession.score));
            } else {
                PlayStep();
                PaceFrame();
            }
        }
        // Whichever branch ran has polled the keyboard by now, so Escape also quits from the pause
        // and leaderboard screens.
        if (IsKeyHeld(Key::Escape)) EndProgram();
    }
}

}  // namespace

void RunProgram() {
    if (!SetUpApplication()) ExitProcess(0);
    InitGameState();
    SetControlFields();
    InitLeaderboardPath();
    ActivateApplication();
    // A failure here ends the program before the sound output has started, so the calls in
    // EndProgram must cope with that.
    if (!OpenGameWindow(GameTitle) || !PrepareDrawingSystem() || !OpenGameScreen()) EndProgram();
    StartSoundOutput();
    StartEffectMemo();
    StartKeyboard();
    BuildGameMenus();
    SetSoundItemText();
    PrepareGameFonts();
    RunTitleScreen();
    // The first game is Easy whatever gSession.difficulty holds after the title screen;
    // RestartFromTitle keeps the value instead.
    gSession.difficulty = Easy;
    SetDifficultyChecks(Easy);
    ChangeWindowTitle(std::string(GameTitlePrefix) + DifficultyNames[Easy] + ")");
    StartNewGame();
    MainLoop();
}

void RestartFromTitle() {
    ClearGameOverMarks();
    RunTitleScreen();
    StartNewGame();
}
