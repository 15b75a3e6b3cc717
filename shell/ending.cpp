// The one way out of the program: every quit, close and Escape ends here.
#include "platform/platform.h"
#include "shell/shell.h"

void EndProgram() {
    StopSoundOutput();
    ShutDownWindow();
    ExitProcess(0);
}
