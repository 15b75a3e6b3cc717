// Runs the backend through a start and an end, for the process tests:
//   probe setup       exit 10 when SetUpApplication succeeds, else 11
//   probe full        a window, a frame, shutdown, then exit 3
//   probe noshutdown  a window and a frame, then exit 4 without shutdown
#include "platform/platform.h"

#include <cstring>

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    const bool ok = SetUpApplication();
    if (std::strcmp(mode, "setup") == 0 || !ok) ExitProcess(ok ? 10 : 11);

    if (!OpenGameWindow("probe") || !PrepareDrawingSystem() || !OpenGameScreen()) ExitProcess(12);
    BuildMenuBar();
    AddMenu("Game");
    AddMenuItem(2, "New Game");
    PrepareFont(0, ".AppleSystemUIFont", 32, true);
    UseFont(0);
    if (BeginDrawing()) {
        ClearFrame(PackColour(0, 0, 0));
        DrawString("probe", 10, 10, PackColour(255, 255, 255));
        EndDrawing();
    }
    PresentFrame();
    NextWindowEvent();
    if (std::strcmp(mode, "noshutdown") == 0) ExitProcess(4);
    ShutDownWindow();
    ExitProcess(3);
}
