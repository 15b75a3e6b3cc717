// Recorded games in the game binary: --record FILE and --watch FILE, set up
// before the program runs (see platform/recording/).
#pragma once

#include <string>

// Records the coming run into the file. When it cannot be created: one
// line on standard error and exit status 1.
void RecordInto(const std::string& path);

// Reads and checks the whole recording, then makes the coming run the
// watching of it in the game window. A file that cannot be read or is
// refused (damaged, truncated, not a recording, a newer format, another
// version of the game): one line on standard error and exit status 2,
// before anything is shown.
void WatchFrom(const std::string& path);
