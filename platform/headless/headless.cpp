// The headless backend: virtual clock, scripted input, recorded drawing,
// fixed text metrics, modelled window, menus and dialogs.
#include "platform/headless/headless.h"

#include "platform/common/key_table.h"

#include "platform/audio/engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <utility>

namespace {

// Text is measured at this size until PrepareFont gives the number in use a size of its own.
constexpr double UnpreparedFontSize = 12.0;
constexpr std::int64_t MicrosPerSecond = 1000000;
constexpr std::int64_t RefreshRate = 60;

struct QueuedRaw {
    headless::RawEvent event;
    // The focus loss caused by a modal dialog: by the time the program
    // fetches it the dialog has closed and the window is key again.
    bool fromDialog = false;
};

struct FontInfo {
    double size = UnpreparedFontSize;
    bool bold = false;
};

// Separators sit in the same list as the items so that the order within a menu is kept. The flag
// keeps them out of lookups by identifier, because a separator's identifier is never set.
struct MenuEntry {
    headless::MenuItemState state;
    bool separator = false;
};

// All that the backend remembers, shared by the test controls and the platform functions. Each
// member has a default or starts empty, so assigning State{} is a full reset; a new member needs a
// fitting default for Reset to stay complete.
struct State {
    // clock
    std::int64_t micros = 0;
    // Grows only in SleepMs. Time added by PresentFrame or SetClockMicros is not counted.
    std::int64_t sleptMs = 0;
    std::function<void(std::int64_t)> clockHook;

    // input
    std::deque<QueuedRaw> raw;  // sorted by time, ties in the order added
    // Commands from PostMenuCommand. They carry no time, and NextWindowEvent hands them out before
    // it looks at raw.
    std::deque<ShellEvent> program;
    KeyTable keys;

    // dialogs
    std::deque<bool> yesNoAnswers;
    std::deque<std::string> textAnswers;
    std::deque<int> alertAnswers;
    std::vector<headless::DialogRecord> dialogs;
    std::function<void(const headless::DialogRecord&)> dialogHook;

    // drawing
    std::vector<headless::DrawCall> recording;
    // Zero means that the recording is never trimmed.
    std::size_t recordingLimit = 0;
    // Calls since the last PresentFrame, kept apart from recording so that trimming and
    // ClearRecording do not shorten what the present hook gets.
    std::vector<headless::DrawCall> frame;
    std::function<void(const std::vector<headless::DrawCall>&)> presentHook;
    std::int64_t presents = 0;
    bool failDrawing = false;
    // Copied into each text call as boxFilled, so a recording shows whether the background box was
    // on at that moment.
    bool boxesOn = true;
    std::map<int, FontInfo> fonts;
    // No font has been selected yet; unless -1 itself is prepared, measuring falls back to the
    // default size.
    int currentFont = -1;

    // window
    bool failWindow = false;
    bool failScreen = false;
    bool failMenuBar = false;
    bool windowOpen = false;
    bool screenOpen = false;
    // True from the start, so scripted keys work even in a test that never opens a window.
    bool key = true;
    bool minimised = false;
    std::string title;
    std::int64_t raises = 0;
    std::vector<std::string> addresses;
    bool shutDown = false;

    // menus
    bool menuBarBuilt = false;
    // Tells whether the program has claimed the About item through AddMenuItem. The entry itself
    // exists from BuildMenuBar on.
    bool aboutActive = false;
    std::vector<std::string> menuTitles;
    // The items of all menus in one list. Each names its menu by its index in menuTitles, or -1
    // for About and Quit, which belong to none of those.
    std::vector<MenuEntry> menuItems;

    // sound
    bool soundEngineEnabled = false;
};

State& S() {
    // Built on first use and never moved. Reset assigns to this same object, so a State& held
    // across a hook still refers to the current state afterwards.
    static State state;
    return state;
}


void ClockMoved() {
    // Calling a copy keeps the running function alive even if it replaces the hook through OnClock
    // or clears it through Reset.
    auto hook = S().clockHook;
    if (hook) hook(NowMs());
}

void TrimRecording() {
    State& s = S();
    if (s.recordingLimit != 0 && s.recording.size() > s.recordingLimit) {
        auto drop = static_cast<std::ptrdiff_t>(s.recording.size() - s.recordingLimit);
        s.recording.erase(s.recording.begin(), s.recording.begin() + drop);
    }
}

void Record(const headless::DrawCall& call) {
    State& s = S();
    // With a limit of 100 the recording grows to 200, is cut back to 100 and grows again, so the
    // cost of shifting entries is paid once in 100 calls.
    s.recording.push_back(call);
    s.frame.push_back(call);
    // Trim in batches so a long replay stays linear; Recording() trims the rest.
    if (s.recordingLimit != 0 && s.recording.size() >= 2 * s.recordingLimit) TrimRecording();
}

headless::DrawCall Call(headless::Op op) {
    headless::DrawCall call;
    call.op = op;
    return call;
}

void InsertRaw(const QueuedRaw& queued) {
    auto& raw = S().raw;
    // The search stops at the first strictly later event, so a new event goes behind those of
    // equal time. The sorted order is what lets NextWindowEvent judge by the front alone.
    auto pos = std::upper_bound(raw.begin(), raw.end(), queued.event.atMs,
                                [](std::int64_t at, const QueuedRaw& q) { return at < q.event.atMs; });
    raw.insert(pos, queued);
}

const FontInfo& Font(int number) {
    // The fallback is static because a reference to it is returned. Using find rather than
    // indexing keeps unknown numbers out of the map.
    static const FontInfo unprepared;
    auto it = S().fonts.find(number);
    return it == S().fonts.end() ? unprepared : it->second;
}

std::size_t CodePoints(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text) {
        // Counts the bytes that begin a character and skips UTF-8 continuation bytes, those of the
        // form 10xxxxxx: the three bytes E2 82 AC count as one.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

// Returns the first item with the identifier, or null. The pointer leads into menuItems and goes
// stale when an entry is added or the state is reset.
MenuEntry* FindEntry(int identifier) {
    for (auto& entry : S().menuItems) {
        if (!entry.separator && entry.state.identifier == identifier) return &entry;
    }
    return nullptr;
}

// A modal dialog: the window stops being key while it is up, and the
// program fetches the focus loss afterwards, as on the desktop.
template <typename Answer>
Answer RunDialog(headless::DialogRecord record, Answer (*take)()) {
    // Nothing waits here: the steps run in one call, with the hook placed between the loss of key
    // and the taking of the answer. Inside the hook WindowIsKey is false, and an answer queued
    // there still counts for this dialog if no earlier one is waiting.
    State& s = S();
    record.atMs = NowMs();
    s.dialogs.push_back(record);
    s.key = false;
    QueuedRaw lost;
    lost.event.atMs = NowMs();
    lost.event.kind = headless::RawKind::FocusLost;
    // Marks the event so that NextWindowEvent releases the held keys but leaves the window key,
    // which it is again by then.
    lost.fromDialog = true;
    InsertRaw(lost);
    auto hook = s.dialogHook;
    if (hook) hook(s.dialogs.back());
    Answer answer = take();
    S().key = true;
    return answer;
}

bool TakeYesNo() {
    auto& q = S().yesNoAnswers;
    // An unscripted question is answered with no.
    if (q.empty()) return false;
    bool answer = q.front();
    q.pop_front();
    return answer;
}

std::string TakeText() {
    auto& q = S().textAnswers;
    // An unscripted prompt gives an empty text, which the program cannot tell from a queued empty
    // answer.
    if (q.empty()) return {};
    std::string answer = q.front();
    q.pop_front();
    return answer;
}

int TakeAlert() {
    auto& q = S().alertAnswers;
    // Falls back to index 0, the first button, which ShowAlert then accepts whatever the number of
    // buttons.
    if (q.empty()) return 0;
    int answer = q.front();
    q.pop_front();
    return answer;
}

}  // namespace

// ======================================================== headless controls

namespace headless {

void Reset() {
    // The sound output is stopped first, then everything else goes back to its default in one
    // assignment, including hooks, pending answers and the menu bar.
    StopSoundOutput();
    S() = State{};
}

void EnableSoundEngine(bool enable) { S().soundEngineEnabled = enable; }

void Push(const RawEvent& event) {
    QueuedRaw queued;
    queued.event = event;
    InsertRaw(queued);
}

void PushKey(std::int64_t atMs, Key key, bool down) {
    RawEvent e;
    e.atMs = atMs;
    e.kind = down ? RawKind::KeyDown : RawKind::KeyUp;
    e.key = key;
    Push(e);
}

void PushKeyPress(std::int64_t atMs, Key key, std::int64_t holdMs) {
    // Both halves are queued now, so a hold of 200 from 1000 puts the release at 1200, and the key
    // counts as held only once the program has fetched the first event and until it fetches the
    // second.
    PushKey(atMs, key, true);
    PushKey(atMs + holdMs, key, false);
}

void PushMenu(std::int64_t atMs, int item) {
    RawEvent e;
    e.atMs = atMs;
    e.kind = RawKind::Menu;
    e.item = item;
    Push(e);
}

namespace {
void PushKind(std::int64_t atMs, RawKind kind) {
    RawEvent e;
    e.atMs = atMs;
    e.kind = kind;
    Push(e);
}
}  // namespace

void PushClose(std::int64_t atMs) { PushKind(atMs, RawKind::Close); }
void PushFocusLost(std::int64_t atMs) { PushKind(atMs, RawKind::FocusLost); }
void PushFocusGained(std::int64_t atMs) { PushKind(atMs, RawKind::FocusGained); }
void PushMinimise(std::int64_t atMs) { PushKind(atMs, RawKind::Minimise); }

std::size_t PendingRawEvents() { return S().raw.size(); }

void AnswerYesNo(bool yes) { S().yesNoAnswers.push_back(yes); }
void AnswerText(const std::string& text) { S().textAnswers.push_back(text); }
void AnswerAlert(int buttonIndex) { S().alertAnswers.push_back(buttonIndex); }
const std::vector<DialogRecord>& Dialogs() { return S().dialogs; }
void OnDialog(std::function<void(const DialogRecord&)> hook) { S().dialogHook = std::move(hook); }

const std::vector<DrawCall>& Recording() {
    // Between two batch trims the list may be over the limit, so it is cut to size before it is
    // handed out. The reference is to the live list, not a snapshot.
    TrimRecording();
    return S().recording;
}
void ClearRecording() { S().recording.clear(); }
void LimitRecording(std::size_t maxCalls) {
    // Applies a smaller limit to the calls already recorded, not just to later ones.
    S().recordingLimit = maxCalls;
    TrimRecording();
}
void OnPresent(std::function<void(const std::vector<DrawCall>&)> hook) { S().presentHook = std::move(hook); }
std::int64_t PresentCount() { return S().presents; }
void FailDrawing(bool fail) { S().failDrawing = fail; }

double FontSize(int number) { return Font(number).size; }
bool FontBold(int number) { return Font(number).bold; }

std::int64_t ClockMicros() { return S().micros; }
void SetClockMicros(std::int64_t micros) {
    // The time may be set backwards too. Queued events are judged against the new time at the next
    // fetch, and the slept total does not change.
    S().micros = micros;
    ClockMoved();
}
std::int64_t TotalSleptMs() { return S().sleptMs; }
void OnClock(std::function<void(std::int64_t)> hook) { S().clockHook = std::move(hook); }

void FailWindow(bool fail) { S().failWindow = fail; }
void FailScreen(bool fail) { S().failScreen = fail; }
void FailMenuBar(bool fail) { S().failMenuBar = fail; }
bool WindowOpen() { return S().windowOpen; }
bool WindowIsKey() { return S().key; }
std::string WindowTitle() { return S().title; }
std::int64_t RaiseCount() { return S().raises; }
std::vector<std::string> OpenedAddresses() { return S().addresses; }

bool MenuBarBuilt() { return S().menuBarBuilt; }
bool AboutItemActive() { return S().aboutActive; }
std::vector<std::string> MenuTitles() { return S().menuTitles; }
std::vector<MenuItemState> MenuItems() {
    std::vector<MenuItemState> items;
    // Separators are included, so positions in the result count them. The entries are copies and
    // do not follow later checks or renames.
    for (const auto& entry : S().menuItems) items.push_back(entry.state);
    return items;
}
const MenuItemState* FindMenuItem(int identifier) {
    MenuEntry* entry = FindEntry(identifier);
    // Null if the item is unknown. The pointer shows later checks and renames, but must not be
    // kept past the next added item or Reset.
    return entry ? &entry->state : nullptr;
}
bool ShutDownCalled() { return S().shutDown; }

}  // namespace headless

// ======================================================== drawing

bool BeginDrawing() {
    State& s = S();
    // A refused start records nothing and leaves the box setting alone, whereas a successful one
    // turns boxes back on and so ends the effect of SetTextTransparent.
    if (s.failDrawing) return false;
    s.boxesOn = true;
    Record(Call(headless::Op::Begin));
    return true;
}

void EndDrawing() { Record(Call(headless::Op::End)); }

void PresentFrame() {
    State& s = S();
    // Must come before the swap below, so that the frame given to the hook ends with its Present
    // call.
    Record(Call(headless::Op::Present));
    ++s.presents;
    // Next refresh of a 60 Hz display strictly after now.
    std::int64_t k = s.micros * RefreshRate / MicrosPerSecond;
    while (k * MicrosPerSecond / RefreshRate <= s.micros) ++k;
    // The divisions round down, so the first k may name a refresh already reached and the loop
    // steps past it: from 0 the clock goes to 16666, and from 16666, where k starts at 0, it goes
    // on to 33333.
    s.micros = k * MicrosPerSecond / RefreshRate;
    std::vector<headless::DrawCall> frame;
    // Leaves the state with an empty frame before the hooks run. Drawing done inside a hook then
    // counts for the next frame and does not disturb the list being passed.
    frame.swap(s.frame);
    // Runs before the present hook, which therefore already sees the new time.
    ClockMoved();
    auto hook = S().presentHook;
    if (hook) hook(frame);
}

void ClearFrame(Colour colour) {
    auto call = Call(headless::Op::Clear);
    call.colour = colour;
    Record(call);
}

void FillRect(int x, int y, int width, int height, Colour colour) {
    auto call = Call(headless::Op::Rect);
    call.x = x;
    call.y = y;
    call.w = width;
    call.h = height;
    call.colour = colour;
    Record(call);
}

void FillCircle(int x, int y, int radius, Colour colour) {
    auto call = Call(headless::Op::Circle);
    call.x = x;
    call.y = y;
    // A circle keeps its radius in w and leaves h as it was constructed.
    call.w = radius;
    call.colour = colour;
    Record(call);
}

void DrawLine(int x, int y, int width, int height, Colour colour) {
    auto call = Call(headless::Op::Line);
    call.x = x;
    call.y = y;
    call.w = width;
    call.h = height;
    call.colour = colour;
    Record(call);
}

void DrawString(const std::string& text, int x, int y, Colour colour, Colour background) {
    auto call = Call(headless::Op::Text);
    call.x = x;
    call.y = y;
    // The measured box, rounded to whole pixels (halves to even).
    call.w = static_cast<int>(std::nearbyint(MeasureTextWidth(text)));
    // Halves go to the even neighbour: a height of 12.5 at size 10 becomes 12, one of 17.5 at size
    // 14 becomes 18.
    call.h = static_cast<int>(std::nearbyint(MeasureTextHeight(text)));
    call.colour = colour;
    call.background = background;
    call.boxFilled = S().boxesOn;
    call.text = text;
    call.font = S().currentFont;
    Record(call);
}

void SetTextTransparent() {
    S().boxesOn = false;
    Record(Call(headless::Op::Transparent));
}

double MeasureTextWidth(const std::string& text) {
    // Half the font size for each code point, so four of them at the default size of 12 measure
    // 24.
    return static_cast<double>(CodePoints(text)) * Font(S().currentFont).size / 2.0;
}

double MeasureTextHeight(const std::string&) { return Font(S().currentFont).size * 1.25; }

void PrepareFont(int number, const std::string&, int size, bool bold) {
    // Family has no effect here, and weight is kept only for FontBold. Preparing a number again
    // replaces its size, also for text measured while it is selected.
    S().fonts[number] = FontInfo{static_cast<double>(size), bold};
}

void UseFont(int number) {
    // The number is not checked against the prepared fonts; an unknown one is recorded as given
    // and measured at the default size.
    S().currentFont = number;
    auto call = Call(headless::Op::Font);
    call.font = number;
    Record(call);
}

// ======================================================== keyboard

void StartKeyboard() {}
void PollKeyboard() {}

bool IsKeyHeld(Key key) {
    const State& s = S();
    // A key still down in the table reads as not held while the window is not key.
    return s.key && s.keys.Held(key);
}

bool WasKeyReleased(Key key) {
    State& s = S();
    // Because of the short circuit, asking while the window is not key does not use up a recorded
    // release.
    return s.key && s.keys.TakeRelease(key);
}

// ======================================================== clock

std::int64_t NowMs() { return S().micros / 1000; }

void SleepMs(std::int64_t ms) {
    // Sleeping for nothing or less must not move the clock or run its hook. Other sleeps finish at
    // once in real time: 16 ms add 16000 to micros and 16 to the total.
    if (ms <= 0) return;
    S().micros += ms * 1000;
    S().sleptMs += ms;
    ClockMoved();
}

// ======================================================== window

bool SetUpApplication() { return true; }

void ActivateApplication() {
    State& s = S();
    // A closed or minimised window cannot become key this way; a minimised one returns through a
    // FocusGained event.
    if (s.windowOpen && !s.minimised) s.key = true;
}

bool OpenGameWindow(const std::string& title) {
    State& s = S();
    // A simulated failure leaves the title and the window flags as they were.
    if (s.failWindow) return false;
    s.windowOpen = true;
    s.key = true;
    s.minimised = false;
    s.title = title;
    return true;
}

bool PrepareDrawingSystem() { return true; }

bool OpenGameScreen() {
    State& s = S();
    if (s.failScreen) return false;
    s.screenOpen = true;
    return true;
}

void ChangeWindowTitle(const std::string& text) { S().title = text; }

void RaiseGameWindow() {
    State& s = S();
    // Counts the requests, including those that cannot make the window key.
    ++s.raises;
    if (s.windowOpen && !s.minimised) s.key = true;
}

void ShutDownWindow() {
    State& s = S();
    s.shutDown = true;
    s.windowOpen = false;
    s.screenOpen = false;
}

// Leaves by exception so that the test process survives and can read the status from the
// ProgramExit it catches.
void ExitProcess(int status) { throw headless::ProgramExit{status}; }

// ======================================================== events

namespace {
void ReleaseAllKeys(State& s) { s.keys.ReleaseAll(); }
}  // namespace

ShellEvent NextWindowEvent() {
    State& s = S();
    // The program's own commands go first and need no clock; scripted events wait until they are
    // empty.
    if (!s.program.empty()) {
        ShellEvent e = s.program.front();
        s.program.pop_front();
        return e;
    }
    // Time stamps are in milliseconds and the clock in microseconds: an event at 16 is due at
    // 16000, so a present that moves the clock to 16666 makes it available.
    if (s.raw.empty() || s.raw.front().event.atMs * 1000 > s.micros) return {};
    QueuedRaw queued = s.raw.front();
    s.raw.pop_front();
    const headless::RawEvent& raw = queued.event;
    ShellEvent e;
    switch (raw.kind) {
        // A window that is not key receives no key events.
        case headless::RawKind::KeyDown:
            // Key events change only the key table and leave e as constructed; the program learns
            // of them through IsKeyHeld and WasKeyReleased.
            if (s.key) s.keys.Press(raw.key);
            break;
        case headless::RawKind::KeyUp:
            if (s.key) s.keys.Release(raw.key);
            break;
        case headless::RawKind::Menu:
            e.kind = ShellEventKind::MenuCommand;
            e.item = raw.item;
            break;
        case headless::RawKind::Close:
            e.kind = ShellEventKind::CloseRequested;
            break;
        // Keys are let go when the window stops being key, as on the
        // desktop, so none stays held across a dialog or another window.
        case headless::RawKind::FocusLost:
            // After a dialog the window is key again before this event is fetched, so only a real
            // loss of focus may clear the flag.
            if (!queued.fromDialog) s.key = false;
            ReleaseAllKeys(s);
            e.kind = ShellEventKind::FocusLost;
            break;
        case headless::RawKind::FocusGained:
            // Also undoes a minimise, after which ActivateApplication and RaiseGameWindow work
            // again.
            s.key = true;
            s.minimised = false;
            break;
        case headless::RawKind::Minimise:
            s.key = false;
            ReleaseAllKeys(s);
            s.minimised = true;
            e.kind = ShellEventKind::Minimised;
            break;
    }
    return e;
}

void PostMenuCommand(int identifier) {
    ShellEvent e;
    e.kind = ShellEventKind::MenuCommand;
    e.item = identifier;
    S().program.push_back(e);
}

// ======================================================== menus

bool BuildMenuBar() {
    State& s = S();
    // Tested before the built flag, so a simulated failure is reported even if the bar already
    // exists.
    if (s.failMenuBar) return false;
    // A repeated call succeeds without adding About and Quit a second time.
    if (s.menuBarBuilt) return true;
    s.menuBarBuilt = true;
    s.aboutActive = false;
    MenuEntry about;
    // These two precede every menu the program adds, so they carry -1 instead of an index into
    // menuTitles.
    about.state.menu = -1;
    about.state.identifier = AppAboutItem;
    about.state.text = "About";
    MenuEntry quit;
    quit.state.menu = -1;
    quit.state.identifier = AppQuitItem;
    quit.state.text = "Quit";
    s.menuItems.push_back(about);
    s.menuItems.push_back(quit);
    return true;
}

void AddMenu(const std::string& title) {
    State& s = S();
    if (!s.menuBarBuilt) return;
    s.menuTitles.push_back(title);
}

void AddMenuItem(int identifier, const std::string& text) {
    State& s = S();
    if (!s.menuBarBuilt) return;
    if (identifier == AppAboutItem) {
        s.aboutActive = true;
        // About already has its entry from BuildMenuBar, so it is renamed and marked active
        // instead of being added again under the current menu.
        if (MenuEntry* about = FindEntry(AppAboutItem)) about->state.text = text;
        return;
    }
    // An ordinary item needs a menu to belong to, so it is dropped if AddMenu has not been called
    // yet.
    if (s.menuTitles.empty()) return;
    MenuEntry entry;
    // Items go to the menu added last: after three calls of AddMenu the index is 2. Menus must
    // therefore be filled one after the other.
    entry.state.menu = static_cast<int>(s.menuTitles.size()) - 1;
    entry.state.identifier = identifier;
    entry.state.text = text;
    s.menuItems.push_back(entry);
}

void AddMenuSeparator() {
    State& s = S();
    if (!s.menuBarBuilt || s.menuTitles.empty()) return;
    MenuEntry entry;
    entry.state.menu = static_cast<int>(s.menuTitles.size()) - 1;
    entry.state.text = "-";
    // Without this flag the entry could match a lookup through the identifier it was constructed
    // with.
    entry.separator = true;
    s.menuItems.push_back(entry);
}

void CheckMenuItem(int identifier, bool on) {
    if (!S().menuBarBuilt) return;
    for (auto& entry : S().menuItems) {
        // Changes every item with this identifier, not just the first, so a command listed in two
        // menus shows the same mark in both. An unknown identifier changes nothing.
        if (!entry.separator && entry.state.identifier == identifier) entry.state.checked = on;
    }
}

void RenameMenuItem(int identifier, const std::string& text) {
    if (!S().menuBarBuilt) return;
    for (auto& entry : S().menuItems) {
        if (!entry.separator && entry.state.identifier == identifier) entry.state.text = text;
    }
}

// ======================================================== dialogs

bool AskYesNo(const std::string& title, const std::string& text) {
    headless::DialogRecord r;
    r.kind = "yesno";
    r.title = title;
    r.text = text;
    return RunDialog(r, &TakeYesNo);
}

void ShowNotice(const std::string& title, const std::string& text) {
    headless::DialogRecord r;
    r.kind = "notice";
    r.title = title;
    r.text = text;
    // A notice has no answer, but RunDialog needs a function to call. The plus makes the lambda a
    // function pointer, from which Answer is deduced as int.
    RunDialog(r, +[]() { return 0; });
}

// The third argument, the initial text, is not used, so a test that expects it back has to queue
// it with AnswerText.
std::string AskForText(const std::string& title, const std::string& prompt, const std::string&) {
    headless::DialogRecord r;
    r.kind = "text";
    r.title = title;
    r.text = prompt;
    return RunDialog(r, &TakeText);
}

int ShowAlert(const std::string& message, const std::string& details,
              const std::vector<std::string>& buttons) {
    headless::DialogRecord r;
    r.kind = "alert";
    r.title = message;
    r.text = details;
    r.buttons = buttons;
    int answer = RunDialog(r, &TakeAlert);
    // A real alert can only be closed by one of its buttons.
    int last = buttons.empty() ? 0 : static_cast<int>(buttons.size()) - 1;
    // Queued answers are forced into the range of the buttons: with two of them, 7 gives 1 and -3
    // gives 0. Without buttons the only result is 0.
    return std::clamp(answer, 0, last);
}

// ======================================================== system

void OpenWithSystem(const std::string& address) { S().addresses.push_back(address); }

// ======================================================== sound output

bool StartSoundOutput() {
    // Off by default, so a test reaches the sound engine only after EnableSoundEngine(true), and
    // Reset switches it off again.
    if (!S().soundEngineEnabled) return false;
    return audio::StartEngine(false);
}
