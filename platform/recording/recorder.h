// The recording layer: a table of services wrapped around the active one
// (whichever backend runs). It forwards every call and writes every result
// the program receives to a recording file (format.h), one line per
// presented frame, written and flushed when the frame is presented, so a
// crash keeps every frame before it. ExitProcess finishes the file, however
// the program ends (its own way out, or the backend ending the process for
// a quit signal, which also goes through the active table).
//
// Started by the top level (app/ for --record, the replay tool for
// --record) before the program runs; the program cannot tell.
#pragma once

#include "platform/recording/format.h"

#include <string>
#include <vector>

namespace recording {

struct RecordingSetup {
    std::string program;     // prefixes the one line written when the file fails
    std::string game;        // the game's version
    std::string difficulty;  // the difficulty at start
    std::vector<std::string> digestFields;
    DigestFunction digest = nullptr;  // null: frames carry no digest
    // An existing file at the path is replaced rather than refused.
    bool replace = false;
};

enum class Started { Yes, Exists, Failed };

// Creates the file, writes its header and makes the recording layer the
// active table. An existing file is left as it is (Exists), unless the
// setup replaces it: then the header goes into a temporary file beside it,
// which is synced and renamed over it, so the path holds the old recording
// until it holds the new one (which a crash from then on leaves ending
// early, as any recording). Failed, with the reason, when the file cannot
// be created or written; nothing is changed then.
Started StartRecording(const std::string& path, const RecordingSetup& setup, std::string& error);

// Ends a recording that the program did not end (a frame limit, a signal
// of the replay tool): the end line says it was cut, for the reason given
// (lower-case letters). After ExitProcess it only gives the active table
// back. Either way the wrapped table is active again.
void StopRecording(const std::string& reason);

// When a write fails (a full disk, a file-size limit), the recording stops
// at the last whole frame, with one line on standard error; the program
// goes on. True from then on.
bool RecordingFailed();

}  // namespace recording
