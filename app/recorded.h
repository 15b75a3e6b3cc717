// Recorded games in the game binary: --record FILE and --watch FILE, set up
// before the program runs (see platform/recording/).
#pragma once

#include <string>

// Records the coming run into the file, a new one unless replace. When
// the file exists and is not to be replaced: one line on standard error
// naming it and --force, and exit status 2; when it cannot be created or
// written: one line and exit status 1.
void RecordInto(const std::string& path, bool replace);

// Reads and checks the whole recording, then makes the coming run the
// watching of it in the game window, titled with the file's name, with
// the viewer's keys (Space, Left, Right, Home). A file that cannot be read
// or is refused (damaged, truncated, not a recording, a newer format,
// another version of the game): one line on standard error and exit
// status 2, before anything is shown. arguments: main's, to start the
// watching over (Home) by running the binary anew with them.
void WatchFrom(const std::string& path, char** arguments);
