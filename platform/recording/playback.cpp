#include "platform/recording/playback.h"

#include "platform/recording/layer.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace recording {

namespace {

struct State {
    const PlatformServices* inner = nullptr;
    const Recording* recording = nullptr;
    PlaybackSetup setup;

    // The line being answered: frames[line], or the tail past the last.
    std::size_t line = 0;
    std::size_t readings = 0;  // clock readings used in it
    std::vector<bool> used;    // its results used
    Ledger ledger;
    std::int64_t presents = 0;
    std::int64_t lastReading = 0;  // the last clock reading answered
    bool ended = false;            // the program ended, or the playback stopped

    // The playback or its presenter drives the backend itself (the
    // presenter looks at the window, the process ends): a call coming back
    // through the table is the backend's.
    bool looking = false;
};

State& Play() {
    static State state;
    return state;
}

// Back to a fresh state. Swapping with a fresh one, rather than assigning
// it, keeps GCC 12 from warning about the setup's function at -O2.
void Reset(State& s) {
    State fresh;
    std::swap(s, fresh);
}

const PlatformServices& Inner() { return *Play().inner; }

bool InTail() { return Play().line >= Play().recording->frames.size(); }

const Frame& Line() { return LineAt(*Play().recording, Play().line); }

std::string FrameName() { return "frame " + std::to_string(Play().presents + 1); }

// ---------------------------------------------------------------- stopping

// Ends the process through the wrapped backend with the status, after the
// steps of the program's way out it has not taken itself: stopping the
// sound, shutting the window. Nothing is answered from the file any more.
[[noreturn]] void EndProcess(int status, bool stopSound, bool shutWindow) {
    State& s = Play();
    s.looking = true;
    if (s.setup.presenter != nullptr) status = s.setup.presenter->Ending(status);
    if (stopSound) Inner().stopSoundOutput();
    if (shutWindow) Inner().shutDownWindow();
    Inner().exitProcess(status);
    std::abort();
}

// Ends the process: the owner is told why and gives the status; the
// wrapped backend stops the sound, shuts the window and exits with it.
[[noreturn]] void Stop(PlaybackStop::Kind kind, const std::string& message, const std::string& reason = {}) {
    State& s = Play();
    PlaybackStop stop;
    stop.kind = kind;
    stop.message = message;
    stop.presents = s.presents;
    stop.reason = reason;
    s.ended = true;
    EndProcess(s.setup.onStop ? s.setup.onStop(stop) : 1, true, true);
}

[[noreturn]] void Diverge(const std::string& what) { Stop(PlaybackStop::Diverged, FrameName() + ": " + what); }

// The program calls a service (what: its name, with the text measured) for
// an answer the line does not have.
[[noreturn]] void Missing(const std::string& what) {
    State& s = Play();
    if (InTail()) {
        const std::optional<End>& end = s.recording->end;
        if (!end) {
            Stop(PlaybackStop::EndsEarly, "the recording ends early, after frame " + std::to_string(s.presents) +
                                              ": the recorded game did not end cleanly");
        }
        if (!end->exited) Stop(PlaybackStop::Cut, {}, end->reason);
    }
    Diverge("the game calls " + what + " more often than recorded");
}

// A start-up step of the wrapped backend failed where the recorded one
// succeeded: nothing can be shown, and the playback ends as the program
// would (status 0; quietly without a display).
[[noreturn]] void CannotShow() { EndProcess(0, true, true); }

// A result of the line as the program's call would name it.
std::string Described(const Result& result) {
    const std::optional<Service> service = ServiceOfLetter(result.code);
    if (!service) return std::string("the record '") + result.code + "'";
    const ServiceRule& rule = RuleOf(*service);
    std::string name = rule.name;
    if (rule.keyed) name += std::string("(") + KeyNames[static_cast<std::size_t>(result.key)] + ")";
    if (rule.kept == Kept::PerFontText) name += "(\"" + result.text + "\")";
    return name;
}

// Every answer of the line must have been taken.
std::optional<std::string> Leftover() {
    const State& s = Play();
    const Frame& line = Line();
    if (s.readings < line.clock.size()) return std::string(ServiceName(Service::NowMs));
    for (std::size_t i = 0; i < line.results.size(); ++i) {
        if (!s.used[i] && line.results[i].code != ShownClockLetter) return Described(line.results[i]);
    }
    return std::nullopt;
}

// The program ends where the recorded one did: every answer of the line
// taken, with the recorded status. The sound is stopped when it ends
// inside a call.
[[noreturn]] void EndAsRecorded(int status, bool insideACall) {
    if (const auto leftover = Leftover()) {
        Diverge("the game ends before it calls " + *leftover + " as often as recorded");
    }
    const int recorded = Play().recording->end->status;
    if (status != recorded) {
        Diverge("the game ends with status " + std::to_string(status) + ", the recorded one with " +
                std::to_string(recorded));
    }
    Play().ended = true;
    EndProcess(status, insideACall, false);
}

// Counts a call of the program, and ends the playback where the recorded
// process ended inside it (a quit signal in a dialog).
class Call {
public:
    explicit Call(Service service) {
        State& s = Play();
        s.ledger.Count(service);
        if (!InTail() || s.looking) return;
        const std::optional<End>& end = s.recording->end;
        if (end && end->exited && end->within == service && end->withinCall == s.ledger.Calls(service)) {
            EndAsRecorded(end->status, true);
        }
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
};

// ---------------------------------------------------------------- answers

void NextLine() {
    State& s = Play();
    ++s.line;
    s.readings = 0;
    s.used.assign(Line().results.size(), false);
    s.ledger.NewLine();
}

// The next unused result of the letter (and key) in the line.
const Result* Next(char letter, std::size_t key = 0) {
    State& s = Play();
    const Frame& line = Line();
    for (std::size_t i = 0; i < line.results.size(); ++i) {
        const Result& r = line.results[i];
        if (!s.used[i] && r.code == letter && static_cast<std::size_t>(r.key) == key) return &r;
    }
    return nullptr;
}

void Use(const Result* result) { Play().used[static_cast<std::size_t>(result - Line().results.data())] = true; }

// The answer of a service kept at every call.
const Result& Listed(Service service) {
    const Result* result = Next(LetterOf(service));
    if (result == nullptr) Missing(ServiceName(service));
    Use(result);
    return *result;
}

// The result of the letter (and key) for the call of that number, if the
// line has one.
const Result* AtCall(char letter, std::size_t key, std::uint32_t number) {
    const Result* result = Next(letter, key);
    if (result == nullptr || result->at != number) return nullptr;
    Use(result);
    return result;
}

// The recorded answer of this call, as the service's rule keeps it.
template <Service Which, typename R>
R Recorded(std::optional<std::size_t> key) {
    constexpr ServiceRule rule = RuleOf(Which);
    if constexpr (rule.kept == Kept::EveryCall) {
        return AnswerIn<R>(Listed(Which));
    } else if constexpr (rule.kept == Kept::HomePath) {
        // The placeholder, or the path a recording of 1.02 holds: a home of the playback's own.
        return Listed(Which).text.empty() ? R{} : R(PlaybackHome);
    } else {
        if (!key) return R{};
        State& s = Play();
        const Result* result = AtCall(rule.letter, *key, s.ledger.Number(Which, *key));
        if constexpr (rule.kept == Kept::Unusual) {
            return result != nullptr ? AnswerIn<R>(*result) : R{};
        } else {
            bool& answer = s.ledger.answers.Of(Which, *key);
            if (result != nullptr) answer = result->value != 0;
            return answer;
        }
    }
}

// What the wrapped backend is given of a call with a recorded answer.
template <Played played, typename R, typename Pass>
void PassOn(const R& answer, const Pass& pass) {
    if constexpr (played == Played::Shown) {
        pass();
    } else if constexpr (played == Played::ShownWhenTrue) {
        if (answer) pass();
    } else if constexpr (played == Played::ShownOrEnd || played == Played::Titled) {
        if (answer && !pass()) CannotShow();
    }
}

// The window's title as the wrapped backend is given it: the setup's, if
// it has one.
const std::string& WindowTitle(const std::string& programs) {
    const std::string& own = Play().setup.title;
    return own.empty() ? programs : own;
}

// What the presenter is told of a dialog, by the dialog's parameters and
// its recorded answer.
DialogAnswered Asked(Service service, const std::string& title, const std::string& text, std::string answer = {}) {
    return {service, title, text, std::move(answer)};
}
DialogAnswered Asked(Service service, const std::string& title, const std::string& text, bool yes) {
    return Asked(service, title, text, std::string(yes ? "Yes" : "No"));
}
DialogAnswered Asked(Service service, const std::string& title, const std::string& prompt, const std::string&,
                     const std::string& typed) {
    return Asked(service, title, prompt, typed);
}
DialogAnswered Asked(Service service, const std::string& message, const std::string& details,
                     const std::vector<std::string>& buttons, int button) {
    const bool known = button >= 0 && static_cast<std::size_t>(button) < buttons.size();
    return Asked(service, message, details, known ? buttons[static_cast<std::size_t>(button)] : std::to_string(button));
}

// The presenter, if any, is told of the dialog, and of a call about to
// reach the backend (what it shows next comes after the caption of a
// dialog answered before).
void Answered(const DialogAnswered& dialog) {
    if (Presenter* presenter = Play().setup.presenter) presenter->Answered(Play().line, dialog);
}
void BeforeBackend() {
    if (Presenter* presenter = Play().setup.presenter) presenter->BeforeBackend(Play().ledger.metrics.Font());
}

double Measure(Service service, const std::string& text) {
    TextMetrics& metrics = Play().ledger.metrics;
    if (const double* known = metrics.Known(service, text)) return *known;
    const Result* result = Next(LetterOf(service));
    if (result == nullptr) Missing(std::string(ServiceName(service)) + "(\"" + text + "\")");
    if (result->value != metrics.Font() || result->text != text) {
        Diverge("the game measures \"" + text + "\" in font " + std::to_string(metrics.Font()) + ", the recording \"" +
                result->text + "\" in font " + std::to_string(result->value));
    }
    Use(result);
    metrics.Keep(service, text, result->real);
    return result->real;
}

std::int64_t Reading() {
    State& s = Play();
    const Frame& line = Line();
    if (s.readings >= line.clock.size()) Missing(ServiceName(Service::NowMs));
    s.lastReading = line.clock[s.readings++];
    return s.lastReading;
}

// ---------------------------------------------------------------- frames and the end

// The frame asked for exactly the line's results, and the game state has
// its digest.
void CheckFrame() {
    State& s = Play();
    if (InTail()) Missing(ServiceName(Service::PresentFrame));
    if (const auto leftover = Leftover()) Diverge("the game calls " + *leftover + " fewer times than recorded");
    const Frame& line = Line();
    if (s.setup.digest == nullptr || line.digest.empty()) return;
    const std::vector<std::string>& fields = s.recording->header.digestFields;
    const std::string computed = DigestOf(s.setup.digest, fields.size());
    if (computed == line.digest) return;
    std::string names;
    for (const std::size_t field : DifferingFields(line.digest, computed, fields.size())) {
        names += (names.empty() ? "" : ", ") + fields[field];
    }
    Diverge("the game state differs from the recording" + (names.empty() ? "" : " in " + names));
}

void Present() {
    State& s = Play();
    CheckFrame();
    const auto frame = static_cast<std::size_t>(s.presents++);
    NextLine();
    if (s.setup.presenter != nullptr) {
        s.setup.presenter->Present(frame, s.ledger.metrics.Font());
    } else {
        Inner().presentFrame();
    }
}

[[noreturn]] void Exit(int status) {
    State& s = Play();
    // The wrapped backend ending the process while watched (a second quit signal).
    if (s.looking) EndProcess(status, false, false);
    if (!InTail()) Diverge("the game ends, the recording goes on");
    const std::optional<End>& end = s.recording->end;
    if (!end) Missing(ServiceName(Service::ExitProcess));
    if (!end->exited) Stop(PlaybackStop::Cut, {}, end->reason);
    if (end->within) {
        Diverge(std::string("the game ends by itself, the recorded one inside ") + ServiceName(*end->within));
    }
    EndAsRecorded(status, false);
}

// ---------------------------------------------------------------- the layer

// Every call is answered from the recording and given to the wrapped
// backend as the service's rule says.
struct Playback {
    template <Service Which, auto Member, typename R, typename... A>
    static R Take(A&&... args) {
        constexpr ServiceRule rule = RuleOf(Which);
        if constexpr (rule.kept == Kept::End) {
            Exit(args...);
        } else {
            const Call call(Which);
            const auto pass = [&] {
                if constexpr (rule.played == Played::Titled) {
                    return (Inner().*Member)(WindowTitle(args...));
                } else {
                    return (Inner().*Member)(std::forward<A>(args)...);
                }
            };
            constexpr bool reaches = rule.played != Played::Withheld && rule.played != Played::Asked;
            if constexpr (reaches && rule.kept != Kept::Frame) BeforeBackend();
            if constexpr (rule.kept == Kept::Frame) {
                Present();
            } else if constexpr (rule.kept == Kept::Clock) {
                return Reading();
            } else if constexpr (rule.kept == Kept::PerFontText) {
                return Measure(Which, args...);
            } else if constexpr (std::is_void_v<R>) {
                if constexpr (rule.kept == Kept::FontPrepared) Play().ledger.metrics.Prepared(FirstOf(args...));
                if constexpr (rule.kept == Kept::FontChosen) Play().ledger.metrics.Chosen(FirstOf(args...));
                if constexpr (rule.played == Played::Shown || rule.played == Played::Titled) pass();
                if constexpr (rule.played == Played::Asked) Answered(Asked(Which, args...));
            } else {
                const R answer = Recorded<Which, R>(KeyOfCall(args...));
                PassOn<rule.played>(answer, pass);
                if constexpr (rule.played == Played::Asked) Answered(Asked(Which, args..., answer));
                return answer;
            }
        }
    }
};

}  // namespace

void StartPlayback(const Recording& recording, PlaybackSetup setup) {
    State& s = Play();
    Reset(s);
    s.inner = &ActiveServices();
    s.recording = &recording;
    s.setup = std::move(setup);
    s.used.assign(Line().results.size(), false);
    if (s.setup.presenter != nullptr) {
        s.setup.presenter->Start(recording, {s.inner, &s.looking, [] { Stop(PlaybackStop::Viewer, {}); }});
    }
    UsePlatformServices(&TableOf<Playback>);
}

void StopPlayback() {
    State& s = Play();
    if (s.inner == nullptr) return;
    UsePlatformServices(s.inner);
    Reset(s);
}

std::int64_t PlaybackClock() {
    const State& s = Play();
    if (s.recording == nullptr) return 0;
    const Recording& r = *s.recording;
    if (s.ended && r.end) return r.end->clock;
    if (s.readings == 0) {
        if (const auto shown = ShownClockOf(Line())) return s.lastReading + *shown;
    }
    std::size_t used = s.readings;
    for (std::size_t line = s.line; line <= r.frames.size(); ++line) {
        const Frame& frame = LineAt(r, line);
        if (used < frame.clock.size()) return frame.clock[used];
        used = 0;
    }
    return ClockAtTheEnd(r);
}

}  // namespace recording
