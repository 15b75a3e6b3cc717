// The whole program run on the headless backend until it ends, for the
// scenario tests that play it through.
#pragma once

#include "platform/headless/headless.h"
#include "shell/shell.h"

#include <unistd.h>

namespace test_support {

// Runs the program until it ends; its exit status. A hung loop ends the
// test process by SIGALRM after two minutes instead of stalling the whole
// run.
inline int RunProgramToEnd() {
    alarm(120);
    int status = -1;
    try {
        RunProgram();
    } catch (const headless::ProgramExit& exit) {
        status = exit.status;
    }
    alarm(0);
    return status;
}

}  // namespace test_support
