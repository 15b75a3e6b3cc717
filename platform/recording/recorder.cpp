#include "platform/recording/recorder.h"

#include "platform/services.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace recording {

namespace {

constexpr std::size_t KeyCount = 8;

struct State {
    const PlatformServices* inner = nullptr;
    RecordingSetup setup;
    int fd = -1;
    off_t written = 0;  // bytes of whole lines in the file
    bool failed = false;
    bool ended = false;

    // The line being gathered: the clock readings and the other tokens.
    std::vector<std::int64_t> readings;
    std::string tokens;
    std::int64_t lastReading = 0;  // the last reading of the lines written
    std::int64_t presents = 0;
    // The backend's clock right after the last present, less lastReading.
    std::optional<std::int64_t> shown;

    // Calls of each service in this line; the service in progress.
    std::array<std::uint32_t, ServiceCount> calls{};
    std::array<std::uint32_t, KeyCount> heldCalls{};
    std::array<std::uint32_t, KeyCount> releasedCalls{};
    std::optional<Service> current;

    // The answers of the change-only results so far.
    std::array<bool, KeyCount> held{};
    bool beginAnswer = true;
    bool loadAnswer = true;
    bool slotAnswer = true;

    // Text metrics given, by (font, text), since the font was prepared.
    int font = -1;
    std::map<std::pair<int, std::string>, double> widths;
    std::map<std::pair<int, std::string>, double> heights;

    std::vector<std::uint64_t> hashes;
    std::string line;  // reused for each line written
};

State& S() {
    static State state;
    return state;
}

const PlatformServices& Inner() { return *S().inner; }

// The service in progress, for the end line when the process ends inside
// it; counts the calls of the line.
class Call {
public:
    explicit Call(Service service) : previous_(S().current) {
        S().current = service;
        ++S().calls[static_cast<std::size_t>(service)];
    }
    ~Call() { S().current = previous_; }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    std::optional<Service> previous_;
};

// The number (0-based) of the call in progress of this service in the line.
std::uint32_t CallNumber(Service service) { return S().calls[static_cast<std::size_t>(service)] - 1; }

void Fail(const char* what, int error) {
    State& s = S();
    // Back to the last whole line, so the file stays a recording that ends early.
    if (ftruncate(s.fd, s.written) != 0) {
        // Nothing more can be done; the reader refuses a cut line.
    }
    close(s.fd);
    s.fd = -1;
    s.failed = true;
    std::fprintf(stderr, "%s: the recording stopped after frame %lld: %s: %s\n", s.setup.program.c_str(),
                 static_cast<long long>(s.presents), what, std::strerror(error));
}

void Write(const std::string& bytes) {
    State& s = S();
    if (s.fd < 0) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(s.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail("cannot write", n < 0 ? errno : ENOSPC);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    s.written += static_cast<off_t>(bytes.size());
}

void Token(const std::string& token) {
    S().tokens += ' ';
    S().tokens += token;
}

// "@N" after a change-only token, for a change at the call N > 0 of the line.
std::string At(std::uint32_t call) {
    std::string at;
    if (call != 0) {
        at += '@';
        at += std::to_string(call);
    }
    return at;
}

std::string Bool(char code, bool value) { return std::string(1, code) + (value ? "1" : "0"); }

// A change-only answer: written when it differs from the one before.
void Change(char code, bool& answer, bool value, std::uint32_t call) {
    if (value == answer) return;
    answer = value;
    Token(Bool(code, value) + At(call));
}

// The clock readings and tokens gathered so far as one line, after prefix.
void WriteLine(const std::string& prefix) {
    State& s = S();
    std::string& line = s.line;
    line = prefix;
    if (s.shown && (s.readings.empty() || s.readings.front() != s.lastReading + *s.shown)) {
        s.tokens.insert(0, " " + std::string(1, code::ShownClock) + std::to_string(*s.shown));
    }
    s.shown.reset();
    AppendClock(line, s.readings, s.lastReading);
    if (!s.readings.empty()) s.lastReading = s.readings.back();
    if (line.empty()) line = "-";
    line += s.tokens;
    line += '\n';
    Write(line);
    s.readings.clear();
    s.tokens.clear();
    s.calls.fill(0);
    s.heldCalls.fill(0);
    s.releasedCalls.fill(0);
}

std::string Digest() {
    State& s = S();
    if (s.setup.digest == nullptr || s.setup.digestFields.empty()) return {};
    s.hashes.assign(s.setup.digestFields.size(), 0);
    s.setup.digest(s.hashes.data());
    return DigestText(s.hashes);
}

// The tail and the end line; the file is then closed.
void Finish(const std::string& end) {
    State& s = S();
    if (s.ended) return;
    s.ended = true;
    WriteLine("~");
    Write(end);
    if (s.fd >= 0) close(s.fd);
    s.fd = -1;
}

std::string EndNumbers() {
    return std::to_string(S().presents) + " " + std::to_string(Inner().nowMs());
}

std::string Metric(char code, double value, const std::string& text) {
    char number[64];
    auto [end, ec] = std::to_chars(number, number + sizeof number, value);
    std::string token = std::string(1, code) + std::to_string(S().font) + ":" +
                        std::string(number, ec == std::errc() ? end : number) + ":";
    AppendEscaped(token, text);
    return token;
}

double Measure(char code, std::map<std::pair<int, std::string>, double>& known,
               double (*measure)(const std::string&), const std::string& text) {
    auto key = std::make_pair(S().font, text);
    const auto found = known.find(key);
    if (found != known.end()) return found->second;
    const double value = measure(text);
    known.emplace(std::move(key), value);
    Token(Metric(code, value, text));
    return value;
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

std::string Text(char code, const std::string& text) {
    std::string token(1, code);
    AppendEscaped(token, text);
    return token;
}

// ---------------------------------------------------------------- the layer

bool BeginDrawing() {
    Call call(Service::BeginDrawing);
    const bool begun = Inner().beginDrawing();
    Change(code::BeginDrawing, S().beginAnswer, begun, CallNumber(Service::BeginDrawing));
    return begun;
}
void EndDrawing() {
    Call call(Service::EndDrawing);
    Inner().endDrawing();
}
// The line is written before the backend presents (and, on the headless
// backend, before the tools' present hook runs), digest and all.
void PresentFrame() {
    Call call(Service::PresentFrame);
    State& s = S();
    ++s.presents;
    WriteLine(Digest());
    // Also when a tool ends the run from the backend's present hook.
    auto shown = [] { S().shown = Inner().nowMs() - S().lastReading; };
    try {
        Inner().presentFrame();
    } catch (...) {
        shown();
        throw;
    }
    shown();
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
    return Measure(code::MeasureTextWidth, S().widths, Inner().measureTextWidth, text);
}
double MeasureTextHeight(const std::string& text) {
    Call call(Service::MeasureTextHeight);
    return Measure(code::MeasureTextHeight, S().heights, Inner().measureTextHeight, text);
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
void PollKeyboard() {
    Call call(Service::PollKeyboard);
    Inner().pollKeyboard();
}
bool IsKeyHeld(Key key) {
    Call call(Service::IsKeyHeld);
    const bool held = Inner().isKeyHeld(key);
    if (const auto k = KeyIndex(key)) {
        State& s = S();
        const std::uint32_t number = s.heldCalls[*k]++;
        if (held != s.held[*k]) {
            s.held[*k] = held;
            Token(std::string(1, code::IsKeyHeld) + static_cast<char>('0' + *k) + (held ? "1" : "0") + At(number));
        }
    }
    return held;
}
bool WasKeyReleased(Key key) {
    Call call(Service::WasKeyReleased);
    const bool released = Inner().wasKeyReleased(key);
    if (const auto k = KeyIndex(key)) {
        const std::uint32_t number = S().releasedCalls[*k]++;
        if (released) Token(std::string(1, code::WasKeyReleased) + static_cast<char>('0' + *k) + At(number));
    }
    return released;
}

std::int64_t NowMs() {
    Call call(Service::NowMs);
    const std::int64_t now = Inner().nowMs();
    S().readings.push_back(now);
    return now;
}
void SleepMs(std::int64_t ms) {
    Call call(Service::SleepMs);
    Inner().sleepMs(ms);
}

bool SetUpApplication() {
    Call call(Service::SetUpApplication);
    const bool done = Inner().setUpApplication();
    Token(Bool(code::SetUpApplication, done));
    return done;
}
void ActivateApplication() {
    Call call(Service::ActivateApplication);
    Inner().activateApplication();
}
bool OpenGameWindow(const std::string& title) {
    Call call(Service::OpenGameWindow);
    const bool done = Inner().openGameWindow(title);
    Token(Bool(code::OpenGameWindow, done));
    return done;
}
bool PrepareDrawingSystem() {
    Call call(Service::PrepareDrawingSystem);
    const bool done = Inner().prepareDrawingSystem();
    Token(Bool(code::PrepareDrawingSystem, done));
    return done;
}
bool OpenGameScreen() {
    Call call(Service::OpenGameScreen);
    const bool done = Inner().openGameScreen();
    Token(Bool(code::OpenGameScreen, done));
    return done;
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
// The program's way out, or the backend's for a quit signal it cannot hand
// over (then inside the service it was running).
void ExitProcess(int status) {
    State& s = S();
    std::string end = ".end exit " + std::to_string(status) + " " + EndNumbers();
    if (s.current) {
        end += std::string(" in ") + ServiceName(*s.current) + " " +
               std::to_string(s.calls[static_cast<std::size_t>(*s.current)]);
    }
    Finish(end + "\n");
    Inner().exitProcess(status);
    std::abort();
}

ShellEvent NextWindowEvent() {
    Call call(Service::NextWindowEvent);
    const ShellEvent event = Inner().nextWindowEvent();
    if (event.kind != ShellEventKind::NoEvent) {
        std::string token(1, code::NextWindowEvent);
        token += EventLetter(static_cast<int>(event.kind));
        if (event.kind == ShellEventKind::MenuCommand) token += std::to_string(event.item);
        Token(token + At(CallNumber(Service::NextWindowEvent)));
    }
    return event;
}
void PostMenuCommand(int identifier) {
    Call call(Service::PostMenuCommand);
    Inner().postMenuCommand(identifier);
}

bool BuildMenuBar() {
    Call call(Service::BuildMenuBar);
    const bool built = Inner().buildMenuBar();
    Token(Bool(code::BuildMenuBar, built));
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

bool AskYesNo(const std::string& title, const std::string& text) {
    Call call(Service::AskYesNo);
    const bool yes = Inner().askYesNo(title, text);
    Token(Bool(code::AskYesNo, yes));
    return yes;
}
void ShowNotice(const std::string& title, const std::string& text) {
    Call call(Service::ShowNotice);
    Inner().showNotice(title, text);
}
std::string AskForText(const std::string& title, const std::string& prompt, const std::string& initial) {
    Call call(Service::AskForText);
    std::string answer = Inner().askForText(title, prompt, initial);
    Token(Text(code::AskForText, answer));
    return answer;
}
int ShowAlert(const std::string& message, const std::string& details, const std::vector<std::string>& buttons) {
    Call call(Service::ShowAlert);
    const int button = Inner().showAlert(message, details, buttons);
    Token(std::string(1, code::ShowAlert) + std::to_string(button));
    return button;
}

void OpenWithSystem(const std::string& address) {
    Call call(Service::OpenWithSystem);
    Inner().openWithSystem(address);
}
std::string HomeFolder() {
    Call call(Service::HomeFolder);
    std::string home = Inner().homeFolder();
    Token(Text(code::HomeFolder, home));
    return home;
}

std::int64_t QueryFileLength(const std::string& path) {
    Call call(Service::QueryFileLength);
    const std::int64_t length = Inner().queryFileLength(path);
    Token(std::string(1, code::QueryFileLength) + std::to_string(length));
    return length;
}
bool OpenForReading(const std::string& path) {
    Call call(Service::OpenForReading);
    const bool opened = Inner().openForReading(path);
    Token(Bool(code::OpenForReading, opened));
    return opened;
}
void OpenTextInMemory(std::string bytes) {
    Call call(Service::OpenTextInMemory);
    Inner().openTextInMemory(std::move(bytes));
}
bool OpenForWriting(const std::string& path) {
    Call call(Service::OpenForWriting);
    const bool opened = Inner().openForWriting(path);
    Token(Bool(code::OpenForWriting, opened));
    return opened;
}
bool AtEndOfFile() {
    Call call(Service::AtEndOfFile);
    const bool end = Inner().atEndOfFile();
    Token(Bool(code::AtEndOfFile, end));
    return end;
}
std::string ReadTextLine() {
    Call call(Service::ReadTextLine);
    std::string line = Inner().readTextLine();
    Token(Text(code::ReadTextLine, line));
    return line;
}
void WriteTextLine(const std::string& text) {
    Call call(Service::WriteTextLine);
    Inner().writeTextLine(text);
}
void CloseTextFile() {
    Call call(Service::CloseTextFile);
    Inner().closeTextFile();
}
bool CreateFolders(const std::string& path) {
    Call call(Service::CreateFolders);
    const bool made = Inner().createFolders(path);
    Token(Bool(code::CreateFolders, made));
    return made;
}

bool StartSoundOutput() {
    Call call(Service::StartSoundOutput);
    const bool started = Inner().startSoundOutput();
    Token(Bool(code::StartSoundOutput, started));
    return started;
}
bool LoadSoundFromImage(int slot, const std::uint8_t* image, std::size_t length) {
    Call call(Service::LoadSoundFromImage);
    const bool loaded = Inner().loadSoundFromImage(slot, image, length);
    Change(code::LoadSoundFromImage, S().loadAnswer, loaded, CallNumber(Service::LoadSoundFromImage));
    return loaded;
}
bool SlotHasSound(int slot) {
    Call call(Service::SlotHasSound);
    const bool has = Inner().slotHasSound(slot);
    Change(code::SlotHasSound, S().slotAnswer, has, CallNumber(Service::SlotHasSound));
    return has;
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

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

bool StartRecording(const std::string& path, const RecordingSetup& setup, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    State& s = S();
    s = State{};
    s.inner = &ActiveServices();
    s.setup = setup;
    s.fd = fd;
    Header header;
    header.game = setup.game;
    header.date = UtcNow();
    header.difficulty = setup.difficulty;
    if (setup.digest != nullptr) header.digestFields = setup.digestFields;
    Write(HeaderText(header));
    if (s.failed) {
        error = "cannot write the header";
        ::unlink(path.c_str());
        s = State{};
        return false;
    }
    UsePlatformServices(&Layer);
    return true;
}

void StopRecording(const std::string& reason) {
    State& s = S();
    if (s.inner == nullptr) return;
    if (!s.ended) Finish(".end cut " + reason + " " + EndNumbers() + "\n");
    UsePlatformServices(s.inner);
    const bool failed = s.failed;
    s = State{};
    s.failed = failed;
}

bool RecordingFailed() { return S().failed; }

}  // namespace recording
