// Recorded games at the top level, set up once for both programs that
// offer them: the game binary (app/recorded.cpp: --record, --watch) and the
// replay tool (tools/replay/run.cpp: --record, --recording). It knows the
// game (its version, its difficulty at start, its state digest) and hands
// it to the recording and playback layers of platform/recording/.
#pragma once

#include "platform/recording/format.h"
#include "platform/recording/playback.h"
#include "platform/recording/recorder.h"
#include "platform/watching/watching.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace recorded {

// Exit statuses of a playback that stops before the recorded game ends:
// the game differs from the recording, or the recording has no end (its
// game crashed).
inline constexpr int DivergedStatus = 4;
inline constexpr int EndsEarlyStatus = 5;

// The names of the state digest's fields (StateFieldNames), as a
// recording's header lists them.
const std::vector<std::string>& DigestFields();

// The exit status of a program asked to record onto an existing file
// without being told to replace it.
inline constexpr int RecordingExistsStatus = 2;

// Starts recording the coming run of the program into the file; an
// existing file is refused unless replace (the programs' --force), and
// then replaced atomically (recording::StartRecording). Otherwise one line
// on standard error: "<program>: <path> already exists; add --force to
// replace it" (Exists), or "<program>: cannot write the recording <path>:
// <why>" (Failed).
recording::Started StartRecordingInto(const std::string& path, const char* program, bool replace = false);

// Reads the bytes of a file as a recording of this game. False, with one
// line on standard error ("<program>: <path>: <why>"), when they are
// refused.
bool ReadGame(std::string_view bytes, const std::string& path, const char* program, recording::Recording& game);
// Reads the file at path as a recording of this game. False, with one line
// on standard error, when it cannot be read ("<program>: cannot read
// <path>: <why>", a folder or a file larger than any recording among them)
// or is refused (as ReadGame).
bool ReadGameFile(const std::string& path, const char* program, recording::Recording& game);
// The same for what an open descriptor gives (the replay tool's standard
// input), named path in the messages; fd is left open.
bool ReadGameFrom(int fd, const std::string& path, const char* program, recording::Recording& game);

// Makes the coming run a replay of the game (which must outlive it), its
// every frame checked against the game's digest.
void StartPlaying(const recording::Recording& game, std::function<int(const recording::PlaybackStop&)> onStop);
// Makes the coming run a watching or an export of the game, as StartPlaying,
// its dialogs described in the game's words (DescribeDialog); the rest as
// the setups say.
void StartWatching(const recording::Recording& game, recording::PlaybackSetup playback, watching::WatchSetup watch);

// A dialog of this game as its caption names it while watching or
// exporting: "Name: CAPTAIN NEMO" (the name as the leaderboard keeps it),
// "Clear High Scores: No", "High scores have been cleared!", "About
// ZORVANDER: Ok".
std::string DescribeDialog(const recording::DialogAnswered& dialog);

// The window's title while watching the file: "ZORVANDER v1.02 - watching
// game.zvr", the file by its name alone (its folders can hold the user's
// name, and a title is seen by anyone who sees the screen).
std::string WatchingTitle(const std::string& path);

// The exit status of a playback that stopped before its program ended: 0
// when the viewer ended it or the recording was cut short by its owner;
// when the game differs or the recording ends early, DivergedStatus or
// EndsEarlyStatus, with one line on standard error ("<program>: <path>:
// <what>").
int StatusOfStop(const recording::PlaybackStop& stop, const char* program, const std::string& path);

}  // namespace recorded
