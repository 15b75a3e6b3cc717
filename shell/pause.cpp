// The pause screen and the About box.
#include "game/session.h"
#include "platform/platform.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "platform/pixels.h"

void PauseStep() {
    if (BeginDrawing()) {
        ClearFrame(Black);
        DrawCentredText(PausedText, 1, Yellow, Black, 200);
        DrawCentredText(ResumeText, 3, White, Black, 320);
        EndDrawing();
    }
    PresentFrame();
    PollKeyboard();
    if (WasKeyReleased(Key::P)) gSession.paused = false;
}

int ShowAboutBox() {
    const int button = ShowAlert(AboutMessage, AboutDetails, {AboutOkButton, AboutAppsButton});
    // The first button ("Ok") gives 2, the second 1.
    return button == 1 ? 1 : 2;
}
