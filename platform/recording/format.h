// The recording file: a versioned, line-based text file holding every
// result the program received from the platform's services, one line per
// presented frame, with a digest of the game state at each present. The
// recording layer writes it (recorder.h), the playback layer answers from
// it (playback.h). README.md ("Recorded games") describes the format for
// people; this is its one definition in code.
//
//   ZORVANDER recording 1           format version
//   game 1.02                       the game's version
//   date 2026-12-16T10:20:30Z       when the recording started (UTC)
//   difficulty Easy                 the difficulty at start
//   digest frameStart paused ...    the state fields the digest covers
//   <frame line>                    one per PresentFrame
//   ...
//   ~<clock> <results>              what came after the last present
//   .end exit 0 1234 20592 [in NextWindowEvent 1]
//
// A frame line is its digest (DigestChars(n) characters for n fields; none
// without fields) followed at once by its clock readings, then its other
// results as space-separated tokens; "-" for a line with neither digest
// nor readings. The end line says how the recording ended: "exit" with the
// status given to ExitProcess (and the service in progress, if any), or
// "cut" with the reason the owner stopped it; then the frames, and the
// backend's clock at the end. A recording with no end line ends early (a
// crash).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recording {

inline constexpr int FormatVersion = 1;
inline constexpr std::string_view Magic = "ZORVANDER recording";

// The services of platform.h, for the per-call counts of the layers and for
// naming the call in progress when the process ended.
enum class Service : int {
#define ZV_SERVICE(field, Function, where) Function,
#include "platform/service_list.h"
    Count
};
inline constexpr std::size_t ServiceCount = static_cast<std::size_t>(Service::Count);
const char* ServiceName(Service service);
std::optional<Service> ServiceNamed(std::string_view name);
// The service whose answers a token's code letter (see code::) gives.
std::optional<Service> ServiceOfCode(char code);

// The first letter of a result token: which service answered.
//
// Given at every call, in the order of the calls (the value follows the
// letter): bool 0/1, an integer, or a text (escaped, see Escape).
namespace code {
inline constexpr char SetUpApplication = 'A';
inline constexpr char OpenGameWindow = 'W';
inline constexpr char PrepareDrawingSystem = 'D';
inline constexpr char OpenGameScreen = 'G';
inline constexpr char BuildMenuBar = 'M';
inline constexpr char StartSoundOutput = 'O';
inline constexpr char OpenForReading = 'R';
inline constexpr char OpenForWriting = 'V';
inline constexpr char AtEndOfFile = 'Z';
inline constexpr char CreateFolders = 'F';
inline constexpr char AskYesNo = 'Y';
inline constexpr char QueryFileLength = 'Q';   // integer
inline constexpr char ShowAlert = 'X';         // integer
inline constexpr char HomeFolder = 'H';        // text
inline constexpr char ReadTextLine = 'L';      // text
inline constexpr char AskForText = 'T';        // text
// Written only when the answer changes: the new answer, and "@N" when it
// comes at the call N (0-based) of the frame rather than its first. The
// answer before any token: true for BeginDrawing, LoadSoundFromImage and
// SlotHasSound; false for every key.
inline constexpr char BeginDrawing = 'b';        // b0, b1@3
inline constexpr char LoadSoundFromImage = 'l';
inline constexpr char SlotHasSound = 's';
inline constexpr char IsKeyHeld = 'h';           // h<key><0|1>[@N], key 0..7 as in enum Key
// Written only for the calls that answer something else than nothing:
inline constexpr char WasKeyReleased = 'r';      // r<key>[@N]: true at that call
inline constexpr char NextWindowEvent = 'e';     // e<kind>[item][@N]
// Written at the first call for a (font, text) since the font was prepared;
// later calls take the same answer: w<font>:<value>:<text>.
inline constexpr char MeasureTextWidth = 'w';
inline constexpr char MeasureTextHeight = 'v';
// No service's answer: the backend's clock right after the previous
// present, as ms after the last reading before that present (k<ms>);
// written when the line's first reading is not that clock (the tools show
// it with the frame; watching keeps the pace by it).
inline constexpr char ShownClock = 'k';
}  // namespace code

// Event kinds of NextWindowEvent's tokens: m<item> MenuCommand, c
// CloseRequested, f FocusLost, n Minimised, o Other.
char EventLetter(int kind);
std::optional<int> EventKindOf(char letter);

struct Header {
    int format = FormatVersion;
    std::string game;                       // "1.02"
    std::string date;                       // "2026-12-16T10:20:30Z"
    std::string difficulty;                 // "Easy"
    std::vector<std::string> digestFields;  // empty: frames carry no digest
};

// One token of results.
struct Result {
    char code = 0;
    int key = 0;              // h, r
    std::int64_t at = 0;      // the call's number in the frame (b, l, s, h, r, e)
    std::int64_t value = 0;   // bool 0/1, integer, event kind, font number (w, v), ms (k)
    std::int64_t item = 0;    // e: MenuCommand's item
    double real = 0;          // w, v
    std::string text;         // H, L, T, w, v (unescaped)
};

struct Frame {
    std::string digest;               // DigestChars characters, or empty
    std::vector<std::int64_t> clock;  // the readings, absolute milliseconds
    std::vector<Result> results;      // in the order they came
    std::size_t line = 0;             // its line in the file (1-based)
};

struct End {
    bool exited = true;         // ExitProcess; false when the owner cut the recording short
    int status = 0;             // exited: the status given
    std::string reason;         // cut: why ("frames", "signal", ...)
    std::int64_t presents = 0;  // frames presented (frame lines)
    std::int64_t clock = 0;     // the backend's clock when the recording ended
    // exited inside another service (a quit signal while a dialog or
    // NextWindowEvent ran): that service and its call number since the
    // last present (1-based); none otherwise.
    std::optional<Service> within;
    std::int64_t withinCall = 0;
};

struct Recording {
    Header header;
    std::vector<Frame> frames;
    Frame tail;                // results after the last present (with the end)
    std::optional<End> end;    // none: the recording ends early
};

// What the reader expects of a recording it is to play.
struct Expectations {
    std::string game;                       // the game's version
    std::vector<std::string> digestFields;  // the player's fields; empty accepts any
};

// Reads and checks a whole recording. False with one line in error (no
// trailing newline) for a file that is not a recording, is of a newer
// format or another game version, was recorded with other state fields, or
// is damaged or truncated anywhere.
bool ReadRecording(std::string_view bytes, const Expectations& expected, Recording& recording,
                   std::string& error);

// ---------------------------------------------------------------- writing

// The header's lines.
std::string HeaderText(const Header& header);

// Clock readings as written: a digit d (1..9, 0 for ten) is d readings equal
// to the previous one; a..z and A..Z a reading 1..26 and 27..52 ms later;
// "(N)" a reading N ms later for any other N. The first reading follows 0.
void AppendClock(std::string& out, const std::vector<std::int64_t>& readings, std::int64_t previous);
// Parses such text after `previous`; false when it is not well formed or a
// reading leaves the 64-bit range.
bool ParseClock(std::string_view text, std::int64_t previous, std::vector<std::int64_t>& readings);

// Texts in tokens: bytes outside '!'..'~' and '%' as %XX (hex, upper case).
void AppendEscaped(std::string& out, std::string_view text);
bool Unescape(std::string_view text, std::string& out);

// The digest characters for n state fields: the least k with k(k-1)/2 >= n.
// Field i sits on the i-th pair (a, b) of characters (pairs in the order
// (0,1), (0,2), ..., (1,2), ...): six bits of its hash go into a, six other
// bits into b. A single field that differs changes both of its characters
// (missed only when both six-bit parts collide, 1 in 4096), and the pair
// of characters that differ names it.
std::size_t DigestChars(std::size_t fields);
std::string DigestText(const std::vector<std::uint64_t>& hashes);
// Fills one hash per digest field, in the order of the field names; given
// by the top level (app/, tools/), which knows the game state.
using DigestFunction = void (*)(std::uint64_t* hashes);
// The fields whose difference explains the characters where two digests
// differ: the smallest set of fields whose pairs cover exactly those
// characters when it is unique, else every field whose pair lies among
// them. Empty when the digests are equal or nothing explains them.
std::vector<std::size_t> DifferingFields(std::string_view recorded, std::string_view computed,
                                         std::size_t fields);

}  // namespace recording
