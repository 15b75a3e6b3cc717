// Placeholder until the shell lands.
#include "shell/shell.h"
#include "platform/platform.h"
// Satisfies the shell's interface without opening a window: both program calls exit at once with
// status 0.
void RunProgram() { ExitProcess(0); }
void EndProgram() { ExitProcess(0); }
void RestartFromTitle() {}
void RunTitleScreen() {}
int ShowAboutBox() { return 2; }
void SetSoundItemText() {}
void SetWindowTitleForDifficulty() {}
