// The pause screen and the About box.
#include "game/session.h"
#include "platform/platform.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "shell/text.h"

void PauseStep() {
    if (BeginDrawing()) {
        const Colour black = PackColour(0, 0, 0);
        ClearFrame(black);
        DrawCentredText(PausedText, 1, PackColour(255, 255, 0), black, 200);
        DrawCentredText(ResumeText, 3, PackColour(255, 255, 255), black, 320);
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
