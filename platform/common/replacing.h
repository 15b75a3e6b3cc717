// A file that replaces another whole: written under a temporary name beside
// it, synced, then renamed over it, the folder synced. Until the rename the
// old file is untouched, and after it the new one is there whole: the
// leaderboard's saves, a recording that replaces another (--force) and an
// exported video all take this way. POSIX; errno says why a step failed.
#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

namespace common {

// The folder holding the path, without a trailing '/': "." for a bare
// name, "/" for a file at the root.
std::string FolderOf(const std::string& path);

// Writes every byte, again after a signal. False with errno when a write
// fails (ENOSPC for one that took nothing); some bytes may be written.
bool WriteAll(int fd, const char* data, std::size_t size);

// The pattern of a hidden temporary file beside the path, for
// CreateTemporary: "FOLDER/.NAME.XXXXXX".
std::string HiddenBeside(const std::string& path);

// A fresh file made from the pattern (ending in XXXXXX, which becomes its
// name): exclusive, mode 0600, closed on exec. Its descriptor, or -1.
int CreateTemporary(std::string& pattern);

// A fresh temporary file beside the path (HiddenBeside), for RenameOver,
// with those permission bits. Its descriptor, with its name in temporary,
// or -1 with errno: EISDIR when the path is a folder.
int CreateBeside(const std::string& path, mode_t mode, std::string& temporary);

// Syncs the file, renames it over the path and syncs the folder (a folder
// that cannot be synced keeps the rename as the system does). False when
// the sync or the rename fails: the temporary file is then still there and
// the path as it was.
bool RenameOver(int fd, const std::string& temporary, const std::string& path);

}  // namespace common
