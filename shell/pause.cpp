// The pause screen.
#include "game/session.h"
#include "platform/platform.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "platform/pixels.h"

// Shows one pass of the pause screen, then lets a release of P end the pause.
void PauseStep() {
    if (BeginDrawing()) {
        ClearFrame(Black);
        DrawCentredText(PausedText, 1, Yellow, Black, 200);
        DrawCentredText(ResumeText, 3, White, Black, 320);
        EndDrawing();
    }
    PresentFrame();
    // Polled even when drawing cannot begin, so P still resumes.
    PollKeyboard();
    if (WasKeyReleased(Key::P)) gSession.paused = false;
}
