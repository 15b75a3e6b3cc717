#include "platform/recording/playback.h"

#include "platform/services.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

namespace recording {

namespace {

constexpr std::size_t KeyCount = 8;
constexpr const char* KeyNames[KeyCount] = {"Return", "Escape", "Left", "Right", "Space", "P", "Q", "S"};

// Watching: the longest sleep between two looks at the window, and the
// most window events taken in one look.
constexpr std::int64_t WatchSliceMs = 20;
constexpr int WatchEventsPerLook = 16;

struct State {
    const PlatformServices* inner = nullptr;
    const Recording* recording = nullptr;
    PlaybackSetup setup;

    // The line being answered: frames[line], or the tail past the last.
    std::size_t line = 0;
    std::size_t readings = 0;         // clock readings used in it
    std::vector<bool> used;           // its results used
    std::array<std::uint32_t, ServiceCount> calls{};
    std::array<std::uint32_t, KeyCount> heldCalls{};
    std::array<std::uint32_t, KeyCount> releasedCalls{};
    std::int64_t presents = 0;

    // The answers of the change-only results so far.
    std::array<bool, KeyCount> held{};
    bool beginAnswer = true;
    bool loadAnswer = true;
    bool slotAnswer = true;

    int font = -1;
    std::map<std::pair<int, std::string>, double> widths;
    std::map<std::pair<int, std::string>, double> heights;

    std::vector<std::uint64_t> hashes;
    std::int64_t lastReading = 0;  // the last clock reading answered
    bool ended = false;            // the program ended, or the playback stopped

    // Watching: the wrapped backend's clock and the recorded one at the
    // first present; inside a look at the window.
    bool paced = false;
    std::int64_t shownStart = 0;
    std::int64_t recordedStart = 0;
    bool looking = false;
};

State& S() {
    static State state;
    return state;
}

const PlatformServices& Inner() { return *S().inner; }

bool InTail() { return S().line >= S().recording->frames.size(); }

const Frame& Line() {
    const State& s = S();
    return InTail() ? s.recording->tail : s.recording->frames[s.line];
}

std::string FrameName() { return "frame " + std::to_string(S().presents + 1); }

// Ends the process: the owner is told why and gives the status; the
// wrapped backend stops the sound, shuts the window and exits with it.
[[noreturn]] void Stop(PlaybackStop::Kind kind, const std::string& message, const std::string& reason = {}) {
    State& s = S();
    PlaybackStop stop;
    stop.kind = kind;
    stop.message = message;
    stop.presents = s.presents;
    stop.reason = reason;
    s.ended = true;
    const int status = s.setup.onStop ? s.setup.onStop(stop) : 1;
    s.looking = true;
    Inner().stopSoundOutput();
    Inner().shutDownWindow();
    Inner().exitProcess(status);
    std::abort();
}

[[noreturn]] void Diverge(const std::string& what) {
    Stop(PlaybackStop::Diverged, FrameName() + ": " + what);
}

// The program calls a service (what: its name, with the text measured) for
// an answer the line does not have.
[[noreturn]] void Missing(const std::string& what) {
    State& s = S();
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

// Counts a call of the program; ends the playback where the recorded
// process ended inside this very call (a quit signal in a dialog).
class Call {
public:
    explicit Call(Service service) {
        State& s = S();
        const std::uint32_t number = ++s.calls[static_cast<std::size_t>(service)];
        if (!InTail() || s.looking) return;
        const std::optional<End>& end = s.recording->end;
        if (end && end->exited && end->within == service && end->withinCall == number) EndWithin();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    [[noreturn]] static void EndWithin();
};

// Every answer of the line must have been taken.
std::optional<std::string> Leftover() {
    const State& s = S();
    const Frame& line = Line();
    if (s.readings < line.clock.size()) return std::string("NowMs");
    for (std::size_t i = 0; i < line.results.size(); ++i) {
        const Result& r = line.results[i];
        if (s.used[i] || r.code == code::ShownClock) continue;
        switch (r.code) {
            case code::IsKeyHeld: return std::string("IsKeyHeld(") + KeyNames[r.key] + ")";
            case code::WasKeyReleased: return std::string("WasKeyReleased(") + KeyNames[r.key] + ")";
            case code::NextWindowEvent: return std::string("NextWindowEvent");
            case code::BeginDrawing: return std::string("BeginDrawing");
            case code::LoadSoundFromImage: return std::string("LoadSoundFromImage");
            case code::SlotHasSound: return std::string("SlotHasSound");
            case code::MeasureTextWidth: return "MeasureTextWidth(\"" + r.text + "\")";
            case code::MeasureTextHeight: return "MeasureTextHeight(\"" + r.text + "\")";
            default: {
                const std::optional<Service> service = ServiceOfCode(r.code);
                return service ? ServiceName(*service) : std::string("the record '") + r.code + "'";
            }
        }
    }
    return std::nullopt;
}

[[noreturn]] void Call::EndWithin() {
    if (const auto leftover = Leftover()) {
        Diverge("the game ends before it calls " + *leftover + " as often as recorded");
    }
    State& s = S();
    s.looking = true;
    s.ended = true;
    Inner().stopSoundOutput();
    Inner().exitProcess(s.recording->end->status);
    std::abort();
}

void NextLine() {
    State& s = S();
    ++s.line;
    s.readings = 0;
    s.used.assign(Line().results.size(), false);
    s.calls.fill(0);
    s.heldCalls.fill(0);
    s.releasedCalls.fill(0);
}

// The next unused result of the code (and key) in the line.
const Result* Next(char code, int key = 0) {
    State& s = S();
    const Frame& line = Line();
    for (std::size_t i = 0; i < line.results.size(); ++i) {
        if (!s.used[i] && line.results[i].code == code && line.results[i].key == key) return &line.results[i];
    }
    return nullptr;
}

// The line's shown clock, if it has one.
std::optional<std::int64_t> ShownClock() {
    for (const Result& r : Line().results) {
        if (r.code == code::ShownClock) return r.value;
    }
    return std::nullopt;
}

void Use(const Result* result) {
    S().used[static_cast<std::size_t>(result - Line().results.data())] = true;
}

// An answer given at every call.
const Result& Listed(char code, Service service) {
    const Result* result = Next(code);
    if (result == nullptr) Missing(ServiceName(service));
    Use(result);
    return *result;
}

bool ListedBool(char code, Service service) { return Listed(code, service).value != 0; }

// The answer to call `number` of a change-only result.
bool Changed(char code, int key, bool& answer, std::uint32_t number) {
    const Result* result = Next(code, key);
    if (result != nullptr && result->at == number) {
        Use(result);
        answer = result->value != 0;
    }
    return answer;
}

// True at the calls the line lists.
const Result* AtCall(char code, int key, std::uint32_t number) {
    const Result* result = Next(code, key);
    if (result == nullptr || result->at != number) return nullptr;
    Use(result);
    return result;
}

std::uint32_t CallNumber(Service service) { return S().calls[static_cast<std::size_t>(service)] - 1; }

double Measure(char code, Service service, std::map<std::pair<int, std::string>, double>& known,
               const std::string& text) {
    State& s = S();
    auto key = std::make_pair(s.font, text);
    const auto found = known.find(key);
    if (found != known.end()) return found->second;
    const Result* result = Next(code);
    if (result == nullptr) Missing(std::string(ServiceName(service)) + "(\"" + text + "\")");
    if (result->value != s.font || result->text != text) {
        Diverge("the game measures \"" + text + "\" in font " + std::to_string(s.font) + ", the recording \"" +
                result->text + "\" in font " + std::to_string(result->value));
    }
    Use(result);
    known.emplace(std::move(key), result->real);
    return result->real;
}

template <typename T>
void Forget(std::map<std::pair<int, std::string>, T>& known, int font) {
    for (auto it = known.begin(); it != known.end();) {
        it = it->first.first == font ? known.erase(it) : std::next(it);
    }
}

std::optional<std::size_t> KeyIndex(Key key) {
    const auto index = static_cast<std::size_t>(key);
    if (index >= KeyCount) return std::nullopt;
    return index;
}

// A start-up step of the wrapped backend failed where the recorded one
// succeeded: nothing can be shown, and the playback ends as the program
// would (status 0; quietly without a display).
[[noreturn]] void CannotShow() {
    S().looking = true;
    Inner().stopSoundOutput();
    Inner().shutDownWindow();
    Inner().exitProcess(0);
    std::abort();
}

// The start-up steps the wrapped backend must also take to show anything.
bool Shown(bool recorded, bool (*step)()) {
    if (recorded && !step()) CannotShow();
    return recorded;
}

// ---------------------------------------------------------------- watching

// Takes what the window received: the close button, Quit (a quit signal
// comes as Quit) and Escape end the watching; everything else is dropped.
void Look() {
    State& s = S();
    s.looking = true;
    for (int i = 0; i < WatchEventsPerLook; ++i) {
        const ShellEvent event = Inner().nextWindowEvent();
        if (event.kind == ShellEventKind::CloseRequested ||
            (event.kind == ShellEventKind::MenuCommand && event.item == AppQuitItem)) {
            Stop(PlaybackStop::Viewer, {});
        }
        if (event.kind == ShellEventKind::NoEvent) break;
    }
    if (Inner().isKeyHeld(Key::Escape)) Stop(PlaybackStop::Viewer, {});
    s.looking = false;
}

// Waits until as much time has passed on the wrapped backend since the
// first present as on the recorded clock, looking at the window meanwhile.
void KeepPace() {
    State& s = S();
    const std::int64_t recorded = PlaybackClock();
    if (!s.paced) {
        s.paced = true;
        s.shownStart = Inner().nowMs();
        s.recordedStart = recorded;
    }
    for (;;) {
        Look();
        const std::int64_t behind = (recorded - s.recordedStart) - (Inner().nowMs() - s.shownStart);
        if (behind <= 0) return;
        Inner().sleepMs(std::min(behind, WatchSliceMs));
    }
}

// ---------------------------------------------------------------- the layer

bool BeginDrawing() {
    Call call(Service::BeginDrawing);
    const bool begun = Changed(code::BeginDrawing, 0, S().beginAnswer, CallNumber(Service::BeginDrawing));
    if (begun) Inner().beginDrawing();
    return begun;
}
void EndDrawing() {
    Call call(Service::EndDrawing);
    Inner().endDrawing();
}
void PresentFrame() {
    Call call(Service::PresentFrame);
    State& s = S();
    if (InTail()) Missing("PresentFrame");
    if (const auto leftover = Leftover()) Diverge("the game calls " + *leftover + " fewer times than recorded");
    const Frame& line = Line();
    if (s.setup.digest != nullptr && !line.digest.empty()) {
        const std::vector<std::string>& fields = s.recording->header.digestFields;
        s.hashes.assign(fields.size(), 0);
        s.setup.digest(s.hashes.data());
        const std::string computed = DigestText(s.hashes);
        if (computed != line.digest) {
            std::string names;
            for (const std::size_t field : DifferingFields(line.digest, computed, fields.size())) {
                names += (names.empty() ? "" : ", ") + fields[field];
            }
            Diverge("the game state differs from the recording" + (names.empty() ? "" : " in " + names));
        }
    }
    ++s.presents;
    NextLine();
    if (s.setup.mode == PlaybackMode::Watch) KeepPace();
    Inner().presentFrame();
}
void ClearFrame(Colour colour) {
    Call call(Service::ClearFrame);
    Inner().clearFrame(colour);
}
void FillRect(int x, int y, int width, int height, Colour colour) {
    Call call(Service::FillRect);
    Inner().fillRect(x, y, width, height, colour);
}
void FillCircle(int x, int y, int radius, Colour colour) {
    Call call(Service::FillCircle);
    Inner().fillCircle(x, y, radius, colour);
}
void DrawLine(int x, int y, int width, int height, Colour colour) {
    Call call(Service::DrawLine);
    Inner().drawLine(x, y, width, height, colour);
}
void DrawString(const std::string& text, int x, int y, Colour colour, Colour background) {
    Call call(Service::DrawString);
    Inner().drawString(text, x, y, colour, background);
}
void SetTextTransparent() {
    Call call(Service::SetTextTransparent);
    Inner().setTextTransparent();
}
double MeasureTextWidth(const std::string& text) {
    Call call(Service::MeasureTextWidth);
    return Measure(code::MeasureTextWidth, Service::MeasureTextWidth, S().widths, text);
}
double MeasureTextHeight(const std::string& text) {
    Call call(Service::MeasureTextHeight);
    return Measure(code::MeasureTextHeight, Service::MeasureTextHeight, S().heights, text);
}
void PrepareFont(int number, const std::string& family, int size, bool bold) {
    Call call(Service::PrepareFont);
    Forget(S().widths, number);
    Forget(S().heights, number);
    Inner().prepareFont(number, family, size, bold);
}
void UseFont(int number) {
    Call call(Service::UseFont);
    S().font = number;
    Inner().useFont(number);
}

void StartKeyboard() {
    Call call(Service::StartKeyboard);
    Inner().startKeyboard();
}
void PollKeyboard() { Call call(Service::PollKeyboard); }
bool IsKeyHeld(Key key) {
    Call call(Service::IsKeyHeld);
    const auto k = KeyIndex(key);
    if (!k) return false;
    State& s = S();
    return Changed(code::IsKeyHeld, static_cast<int>(*k), s.held[*k], s.heldCalls[*k]++);
}
bool WasKeyReleased(Key key) {
    Call call(Service::WasKeyReleased);
    const auto k = KeyIndex(key);
    if (!k) return false;
    return AtCall(code::WasKeyReleased, static_cast<int>(*k), S().releasedCalls[*k]++) != nullptr;
}

std::int64_t NowMs() {
    Call call(Service::NowMs);
    State& s = S();
    const Frame& line = Line();
    if (s.readings >= line.clock.size()) Missing("NowMs");
    s.lastReading = line.clock[s.readings++];
    return s.lastReading;
}
// The recorded pace is kept at every present instead.
void SleepMs(std::int64_t) { Call call(Service::SleepMs); }

bool SetUpApplication() {
    Call call(Service::SetUpApplication);
    return Shown(ListedBool(code::SetUpApplication, Service::SetUpApplication), Inner().setUpApplication);
}
void ActivateApplication() {
    Call call(Service::ActivateApplication);
    Inner().activateApplication();
}
bool OpenGameWindow(const std::string& title) {
    Call call(Service::OpenGameWindow);
    const bool opened = ListedBool(code::OpenGameWindow, Service::OpenGameWindow);
    if (opened && !Inner().openGameWindow(title)) CannotShow();
    return opened;
}
bool PrepareDrawingSystem() {
    Call call(Service::PrepareDrawingSystem);
    return Shown(ListedBool(code::PrepareDrawingSystem, Service::PrepareDrawingSystem), Inner().prepareDrawingSystem);
}
bool OpenGameScreen() {
    Call call(Service::OpenGameScreen);
    return Shown(ListedBool(code::OpenGameScreen, Service::OpenGameScreen), Inner().openGameScreen);
}
void ChangeWindowTitle(const std::string& text) {
    Call call(Service::ChangeWindowTitle);
    Inner().changeWindowTitle(text);
}
void RaiseGameWindow() {
    Call call(Service::RaiseGameWindow);
    Inner().raiseGameWindow();
}
void ShutDownWindow() {
    Call call(Service::ShutDownWindow);
    Inner().shutDownWindow();
}
void ExitProcess(int status) {
    State& s = S();
    // The wrapped backend ending the process while watched (a second quit signal).
    if (s.looking) {
        Inner().exitProcess(status);
        std::abort();
    }
    if (!InTail()) Diverge("the game ends, the recording goes on");
    const std::optional<End>& end = s.recording->end;
    if (!end) Missing("ExitProcess");
    if (!end->exited) Stop(PlaybackStop::Cut, {}, end->reason);
    if (end->within) {
        Diverge(std::string("the game ends by itself, the recorded one inside ") + ServiceName(*end->within));
    }
    if (const auto leftover = Leftover()) Diverge("the game ends before it calls " + *leftover + " as often as recorded");
    if (status != end->status) {
        Diverge("the game ends with status " + std::to_string(status) + ", the recorded one with " +
                std::to_string(end->status));
    }
    s.looking = true;
    s.ended = true;
    Inner().exitProcess(status);
    std::abort();
}

ShellEvent NextWindowEvent() {
    Call call(Service::NextWindowEvent);
    const Result* result = AtCall(code::NextWindowEvent, 0, CallNumber(Service::NextWindowEvent));
    if (result == nullptr) return {};
    ShellEvent event;
    event.kind = static_cast<ShellEventKind>(result->value);
    if (event.kind == ShellEventKind::MenuCommand) event.item = static_cast<int>(result->item);
    return event;
}
// A posted command comes back from NextWindowEvent, which answers from the
// recording.
void PostMenuCommand(int) { Call call(Service::PostMenuCommand); }

bool BuildMenuBar() {
    Call call(Service::BuildMenuBar);
    const bool built = ListedBool(code::BuildMenuBar, Service::BuildMenuBar);
    if (built) Inner().buildMenuBar();
    return built;
}
void AddMenu(const std::string& title) {
    Call call(Service::AddMenu);
    Inner().addMenu(title);
}
void AddMenuItem(int identifier, const std::string& text) {
    Call call(Service::AddMenuItem);
    Inner().addMenuItem(identifier, text);
}
void AddMenuSeparator() {
    Call call(Service::AddMenuSeparator);
    Inner().addMenuSeparator();
}
void CheckMenuItem(int identifier, bool on) {
    Call call(Service::CheckMenuItem);
    Inner().checkMenuItem(identifier, on);
}
void RenameMenuItem(int identifier, const std::string& text) {
    Call call(Service::RenameMenuItem);
    Inner().renameMenuItem(identifier, text);
}

// Dialogs are not shown: their answers are the recorded ones.
bool AskYesNo(const std::string&, const std::string&) {
    Call call(Service::AskYesNo);
    return ListedBool(code::AskYesNo, Service::AskYesNo);
}
void ShowNotice(const std::string&, const std::string&) { Call call(Service::ShowNotice); }
std::string AskForText(const std::string&, const std::string&, const std::string&) {
    Call call(Service::AskForText);
    return Listed(code::AskForText, Service::AskForText).text;
}
int ShowAlert(const std::string&, const std::string&, const std::vector<std::string>&) {
    Call call(Service::ShowAlert);
    return static_cast<int>(Listed(code::ShowAlert, Service::ShowAlert).value);
}

void OpenWithSystem(const std::string&) { Call call(Service::OpenWithSystem); }
std::string HomeFolder() {
    Call call(Service::HomeFolder);
    return Listed(code::HomeFolder, Service::HomeFolder).text;
}

// Files: the reads are the recorded ones; the writes go nowhere.
std::int64_t QueryFileLength(const std::string&) {
    Call call(Service::QueryFileLength);
    return Listed(code::QueryFileLength, Service::QueryFileLength).value;
}
bool OpenForReading(const std::string&) {
    Call call(Service::OpenForReading);
    return ListedBool(code::OpenForReading, Service::OpenForReading);
}
void OpenTextInMemory(std::string) { Call call(Service::OpenTextInMemory); }
bool OpenForWriting(const std::string&) {
    Call call(Service::OpenForWriting);
    return ListedBool(code::OpenForWriting, Service::OpenForWriting);
}
bool AtEndOfFile() {
    Call call(Service::AtEndOfFile);
    return ListedBool(code::AtEndOfFile, Service::AtEndOfFile);
}
std::string ReadTextLine() {
    Call call(Service::ReadTextLine);
    return Listed(code::ReadTextLine, Service::ReadTextLine).text;
}
void WriteTextLine(const std::string&) { Call call(Service::WriteTextLine); }
void CloseTextFile() { Call call(Service::CloseTextFile); }
bool CreateFolders(const std::string&) {
    Call call(Service::CreateFolders);
    return ListedBool(code::CreateFolders, Service::CreateFolders);
}

// Sound is played by the wrapped backend; what the program is told is
// what the recorded one was told.
bool StartSoundOutput() {
    Call call(Service::StartSoundOutput);
    const bool started = ListedBool(code::StartSoundOutput, Service::StartSoundOutput);
    Inner().startSoundOutput();
    return started;
}
bool LoadSoundFromImage(int slot, const std::uint8_t* image, std::size_t length) {
    Call call(Service::LoadSoundFromImage);
    const bool loaded =
        Changed(code::LoadSoundFromImage, 0, S().loadAnswer, CallNumber(Service::LoadSoundFromImage));
    Inner().loadSoundFromImage(slot, image, length);
    return loaded;
}
bool SlotHasSound(int) {
    Call call(Service::SlotHasSound);
    return Changed(code::SlotHasSound, 0, S().slotAnswer, CallNumber(Service::SlotHasSound));
}
void ReleaseSound(int slot) {
    Call call(Service::ReleaseSound);
    Inner().releaseSound(slot);
}
void SetSlotVolume(int slot, double volume) {
    Call call(Service::SetSlotVolume);
    Inner().setSlotVolume(slot, volume);
}
void StartVoice(int slot, bool keepEarlierVoices) {
    Call call(Service::StartVoice);
    Inner().startVoice(slot, keepEarlierVoices);
}
void StopSoundOutput() {
    Call call(Service::StopSoundOutput);
    Inner().stopSoundOutput();
}

constexpr PlatformServices Layer{
#define ZV_SERVICE(field, Function, where) .field = &Function,
#include "platform/service_list.h"
};

}  // namespace

void StartPlayback(const Recording& recording, PlaybackSetup setup) {
    State& s = S();
    s = State{};
    s.inner = &ActiveServices();
    s.recording = &recording;
    s.setup = std::move(setup);
    s.used.assign(Line().results.size(), false);
    UsePlatformServices(&Layer);
}

void StopPlayback() {
    State& s = S();
    if (s.inner == nullptr) return;
    UsePlatformServices(s.inner);
    s = State{};
}

std::int64_t PlaybackClock() {
    const State& s = S();
    if (s.recording == nullptr) return 0;
    const Recording& r = *s.recording;
    if (s.ended && r.end) return r.end->clock;
    if (s.readings == 0) {
        if (const auto shown = ShownClock()) return s.lastReading + *shown;
    }
    std::size_t used = s.readings;
    for (std::size_t line = s.line; line <= r.frames.size(); ++line) {
        const Frame& frame = line < r.frames.size() ? r.frames[line] : r.tail;
        if (used < frame.clock.size()) return frame.clock[used];
        used = 0;
    }
    if (r.end) return r.end->clock;
    // Ends early: the last reading there is.
    for (std::size_t line = r.frames.size() + 1; line-- > 0;) {
        const Frame& frame = line < r.frames.size() ? r.frames[line] : r.tail;
        if (!frame.clock.empty()) return frame.clock.back();
    }
    return 0;
}

}  // namespace recording
