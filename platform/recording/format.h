// The recording file: a versioned, line-based text file holding every
// result the program received from the platform's services, one line per
// presented frame, with a digest of the game state at each present. The
// recording layer writes it (recorder.h), the playback layer answers from
// it (playback.h). README.md ("Recorded games") describes the format for
// people; this header and the list of services (platform/service_list.h,
// its columns letter, kept and played) are its definition in code.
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

#include "platform/platform.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace recording {

inline constexpr int FormatVersion = 1;
inline constexpr std::string_view Magic = "ZORVANDER recording";

// ---------------------------------------------------------------- the rules

// How a service's results are kept in the file (the list's `kept`). A
// result token is the service's letter, the key (a digit, for the services
// whose first parameter is a Key), the answer, and "@N" when it is not the
// first call (N from 0) of that service (and key) in the line.
enum class Kept : unsigned char {
    Nothing,           // no result
    EveryCall,         // every call's answer: 0/1, an integer or a text
    HomePath,          // the home folder: written as HomePlaceholder (an empty answer stays empty), never as the path
    ChangesFromTrue,   // the answer (0/1) when it differs from the one before, true at first
    ChangesFromFalse,  // the same, false at first
    Unusual,           // the answer when it is not the usual one (false, no event): r<key>, e<kind>[item]
    PerFontText,       // the first call for a text since its font was prepared: w<font>:<value>:<text>
    FontPrepared,      // no result: the font's texts are measured anew
    FontChosen,        // no result: the font of the texts measured next
    Clock,             // the readings, at the head of the line (AppendClock)
    Frame,             // ends the line
    End,               // writes the end line
};

// The rules that keep results under a letter, and those whose tokens are
// numbered ("@N") by the call.
constexpr bool KeepsResults(Kept kept) {
    return kept == Kept::EveryCall || kept == Kept::HomePath || kept == Kept::ChangesFromTrue ||
           kept == Kept::ChangesFromFalse || kept == Kept::Unusual || kept == Kept::PerFontText;
}
constexpr bool Numbered(Kept kept) {
    return kept == Kept::ChangesFromTrue || kept == Kept::ChangesFromFalse || kept == Kept::Unusual;
}

// What watching or replaying does with a call, besides answering it from
// the file (the list's `played`).
enum class Played : unsigned char {
    Shown,          // passed on to the wrapped backend: what is shown and played
    Withheld,       // not passed on: nothing asked, written, opened or slept
    ShownWhenTrue,  // passed on when the recorded answer is true
    ShownOrEnd,     // the same; when the backend then fails, nothing can be shown and the playback ends
    Titled,         // passed on with the watching's own window title in place of the program's; a
                    // start-up step (a bool answer) then as ShownOrEnd
    Asked,          // a dialog: withheld, and shown as a caption with its recorded answer while
                    // watching or exporting
};

// What the file holds for the home folder's path (Kept::HomePath): no path
// the backend gives (each ends with '/') can be it. Recordings of 1.02 hold
// the path itself; playback answers PlaybackHome for either.
inline constexpr std::string_view HomePlaceholder = "~";
// The home folder the program is given while a recording is played: one of
// its own that no one has (nothing is read or written there, every file
// answer comes from the recording), the same on every machine.
inline constexpr std::string_view PlaybackHome = "/nonexistent/";

// The answer of a service, by its type in platform.h.
enum class Answer : unsigned char { None, Bool, Int, Int64, Real, Text, Event };

template <typename R>
constexpr Answer AnswerOf() {
    if constexpr (std::is_same_v<R, bool>) return Answer::Bool;
    else if constexpr (std::is_same_v<R, int>) return Answer::Int;
    else if constexpr (std::is_same_v<R, std::int64_t>) return Answer::Int64;
    else if constexpr (std::is_same_v<R, double>) return Answer::Real;
    else if constexpr (std::is_same_v<R, std::string>) return Answer::Text;
    else if constexpr (std::is_same_v<R, ShellEvent>) return Answer::Event;
    else return Answer::None;
}

template <typename... A>
struct FirstIsKey : std::false_type {};
template <typename... A>
struct FirstIsKey<Key, A...> : std::true_type {};

// What the format needs of a service's function type.
template <typename F>
struct SignatureOf;
template <typename R, typename... A>
struct SignatureOf<R (*)(A...)> {
    static constexpr Answer answer = AnswerOf<R>();
    static constexpr bool keyed = FirstIsKey<A...>::value;
};

// The services of platform.h, in the order of the list.
enum class Service : int {
#define ZV_SERVICE(field, Function, ...) Function,
#include "platform/service_list.h"
    Count
};
inline constexpr std::size_t ServiceCount = static_cast<std::size_t>(Service::Count);

// One service's row of the list, as the format uses it.
struct ServiceRule {
    const char* name;
    char letter;  // 0: it has no results
    Kept kept;
    Played played;
    Answer answer;
    bool keyed;  // its first parameter is a Key
};

inline constexpr std::array<ServiceRule, ServiceCount> Rules = {{
#define ZV_SERVICE(field, Function, where, arity, letter, kept, played)                                   \
    {#Function, letter, Kept::kept, Played::played, SignatureOf<decltype(&::Function)>::answer, \
     SignatureOf<decltype(&::Function)>::keyed},
#include "platform/service_list.h"
}};

constexpr const ServiceRule& RuleOf(Service service) { return Rules[static_cast<std::size_t>(service)]; }
constexpr char LetterOf(Service service) { return RuleOf(service).letter; }
const char* ServiceName(Service service);
std::optional<Service> ServiceNamed(std::string_view name);
// The service whose results a token's first letter gives.
std::optional<Service> ServiceOfLetter(char letter);

// No service's answer: the backend's clock right after the previous
// present, as ms after the last reading before that present (k<ms>);
// written when the line's first reading is not that clock (the tools show
// it with the frame; watching keeps the pace by it).
inline constexpr char ShownClockLetter = 'k';

// The answers of the change-only results (Kept::ChangesFrom...) so far, by
// service and key: each starts as its rule says. The reader, the recorder
// and the playback keep one each.
class Answers {
public:
    Answers();
    bool& Of(Service service, std::size_t key) { return answers_[static_cast<std::size_t>(service) * KeyCount + key]; }
    // Takes the answer; false when it is the one before, which a change-only
    // result never writes.
    bool Change(Service service, std::size_t key, bool answer) {
        return std::exchange(Of(service, key), answer) != answer;
    }

private:
    std::array<bool, ServiceCount * KeyCount> answers_{};
};

// The number of a key as a token writes it; none for a value outside Key.
std::optional<std::size_t> KeyIndex(Key key);

// ---------------------------------------------------------------- a recording, read

struct Header {
    int format = FormatVersion;
    std::string game;                       // "1.02"
    std::string date;                       // "2026-12-16T10:20:30Z"
    std::string difficulty;                 // "Easy"
    std::vector<std::string> digestFields;  // empty: frames carry no digest
};

// One token of results.
struct Result {
    char code = 0;            // the letter
    int key = 0;              // keyed services
    std::int64_t at = 0;      // the call's number in the frame (change-only and unusual results)
    std::int64_t value = 0;   // bool 0/1, integer, event kind; a text metric's font; the shown clock's ms
    std::int64_t item = 0;    // an event's MenuCommand item
    double real = 0;          // a text metric
    std::string text;         // a text answer; the text measured (unescaped)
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

// The frame line of that number, the tail past the last.
const Frame& LineAt(const Recording& recording, std::size_t line);
// The line's shown clock (k<ms>), if it has one.
std::optional<std::int64_t> ShownClockOf(const Frame& line);
// The clock where no reading follows: the end line's, or for a recording
// that ends early the last reading there is (0 for none).
std::int64_t ClockAtTheEnd(const Recording& recording);

// What the reader expects of a recording it is to play.
struct Expectations {
    std::string game;                       // the game's version
    std::vector<std::string> digestFields;  // the player's fields; empty accepts any
};

// Reads and checks a whole recording (reader.cpp). False with one line in
// error (no trailing newline) for a file that is not a recording, is of a
// newer format or another game version, was recorded with other state
// fields, or is damaged or truncated anywhere.
bool ReadRecording(std::string_view bytes, const Expectations& expected, Recording& recording,
                   std::string& error);

// ---------------------------------------------------------------- each part, written and read

// The header's lines, each with its newline.
std::string HeaderText(const Header& header);
// Its lines after the first, in order: "<key> <value>".
struct HeaderLine {
    std::string_view key;
    std::string (*write)(const Header& header);
    bool (*read)(std::string_view value, Header& header);  // false: damaged
    const char* damage;
    bool mayBeEmpty;  // the value, and the space before it, may be missing
};
extern const std::span<const HeaderLine> HeaderLines;

// No clock value of a file (a reading, a shown clock, the end's clock) lies
// beyond this many ms either way (some 285,000 years), so the sum or the
// difference of two, which the game and the watching take, is in range.
inline constexpr std::int64_t MaxClockMs = std::int64_t{1} << 53;
constexpr bool InClockRange(std::int64_t ms) { return ms >= -MaxClockMs && ms <= MaxClockMs; }

// Clock readings as written: a digit d (1..9, 0 for ten) is d readings equal
// to the previous one; a..z and A..Z a reading 1..26 and 27..52 ms later;
// "(N)" a reading N ms later for any other N. The first reading follows 0.
void AppendClock(std::string& out, const std::vector<std::int64_t>& readings, std::int64_t previous);
// Parses such text after `previous`; false when it is not well formed or a
// reading leaves the clock's range.
bool ParseClock(std::string_view text, std::int64_t previous, std::vector<std::int64_t>& readings);

// A result token by its letter's rule: AppendToken writes ' ' and the
// token, ReadToken reads the token alone (false when it is not well
// formed). The answers Kept::Unusual does not write are false and no event.
void AppendToken(std::string& out, const Result& result);
bool ReadToken(std::string_view token, Result& result);
inline bool IsUsual(bool answer) { return !answer; }
inline bool IsUsual(const ShellEvent& answer) { return answer.kind == ShellEventKind::NoEvent; }
// Texts in tokens: bytes outside '!'..'~' and '%' as %XX (hex, upper case).
void AppendEscaped(std::string& out, std::string_view text);
bool Unescape(std::string_view text, std::string& out);

// The end line, with its newline; reading checks its words only.
//   .end exit <status> <frames> <clock> [in <service> <call>]
//   .end cut <reason> <frames> <clock>
std::string EndText(const End& end);
bool ReadEndLine(std::string_view line, End& end);

// The parts of text between the separators (one for text without any).
std::vector<std::string_view> SplitAt(std::string_view text, char separator);

// ---------------------------------------------------------------- the digest

// The digest characters for n state fields: the least k with k(k-1)/2 >= n.
// Field i sits on the i-th pair (a, b) of characters (pairs in the order
// (0,1), (0,2), ..., (1,2), ...): six bits of its hash go into a, six other
// bits into b. A single field that differs changes both of its characters
// (missed only when both six-bit parts collide, 1 in 4096), and the pair
// of characters that differ names it.
std::size_t DigestChars(std::size_t fields);
// One of the 64 characters a digest is written in.
bool IsDigestChar(char c);
std::string DigestText(const std::vector<std::uint64_t>& hashes);
// Fills one hash per digest field, in the order of the field names; given
// by the top level (app/, tools/), which knows the game state.
using DigestFunction = void (*)(std::uint64_t* hashes);
// The digest of the game state now, of that many fields.
std::string DigestOf(DigestFunction digest, std::size_t fields);
// The fields whose difference explains the characters where two digests
// differ: the smallest set of fields whose pairs cover exactly those
// characters when it is unique, else every field whose pair lies among
// them. Empty when the digests are equal or nothing explains them.
std::vector<std::size_t> DifferingFields(std::string_view recorded, std::string_view computed,
                                         std::size_t fields);

}  // namespace recording
