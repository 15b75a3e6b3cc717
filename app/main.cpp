#include "shell/shell.h"

int main() { RunProgram(); }
