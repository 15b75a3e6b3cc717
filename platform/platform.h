// Platform services used by the game: drawing surface, keyboard, clock,
// window, events, menus, dialogs, system opener, text files and the sound
// engine. The program includes only this header; a backend (Qt for the game,
// headless for tests and tools) provides the services, each call reaching it
// through the active table of services (services.h), around which a
// recording or playback layer may be wrapped. Everything is called on the
// main thread; each comment says who calls it and when.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------- colours

// Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31. Alpha never changes
// how anything is painted.
using Colour = std::uint32_t;

constexpr Colour PackColourAlpha(int r, int g, int b, int a) {
    return static_cast<Colour>(r & 0xFF) | (static_cast<Colour>(g & 0xFF) << 8) |
           (static_cast<Colour>(b & 0xFF) << 16) | (static_cast<Colour>(a & 0xFF) << 24);
}
constexpr Colour PackColour(int r, int g, int b) { return PackColourAlpha(r, g, b, 0); }
constexpr int ColourRed(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int ColourGreen(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int ColourBlue(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

// The palette: every colour the game paints with, named once. The scripts
// (the icon, the end-to-end tests) read these lines through palette.py, so
// each keeps this one-line form.
inline constexpr Colour Black = PackColour(0, 0, 0);
inline constexpr Colour White = PackColour(255, 255, 255);
inline constexpr Colour Grey = PackColour(128, 128, 128);
inline constexpr Colour LightGrey = PackColour(200, 200, 200);
inline constexpr Colour DarkGrey = PackColour(80, 80, 80);
inline constexpr Colour Charcoal = PackColour(50, 50, 50);
inline constexpr Colour Red = PackColour(255, 0, 0);
inline constexpr Colour Orange = PackColour(255, 165, 0);
inline constexpr Colour Yellow = PackColour(255, 255, 0);
inline constexpr Colour Lime = PackColour(128, 255, 0);
inline constexpr Colour Green = PackColour(0, 255, 0);
inline constexpr Colour Cyan = PackColour(0, 255, 255);
inline constexpr Colour SkyBlue = PackColour(135, 206, 250);
inline constexpr Colour SeaBlue = PackColour(0, 105, 148);
inline constexpr Colour Navy = PackColour(0, 0, 128);
inline constexpr Colour Midnight = PackColour(0, 0, 50);
inline constexpr Colour Purple = PackColour(128, 0, 128);

// ---------------------------------------------------------------- drawing

constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;

// Starts a drawing pass; false when none can be started (the screen then
// draws nothing this frame but still presents). Called once per frame by
// every screen: play (DrawWorld), title, pause, level summary, game over,
// leaderboard.
bool BeginDrawing();
// Ends the pass BeginDrawing started.
void EndDrawing();
// Shows the finished frame and waits for the display refresh (sleeping).
// Fetches no window events. Called once per frame by every screen, after it
// has drawn (and by the main loop after PlayFrame).
void PresentFrame();

// The drawing operations, called between BeginDrawing and EndDrawing by the
// screens.

void ClearFrame(Colour colour);
void FillRect(int x, int y, int width, int height, Colour colour);
void FillCircle(int x, int y, int radius, Colour colour);
// One-pixel line from (x, y) to (x + width - s, y + height - t), s and t the
// signs of width and height; nothing when either is 0.
void DrawLine(int x, int y, int width, int height, Colour colour);
// (x, y) is the top-left of the text's box. Unless SetTextTransparent was
// called earlier in the same pass, the measured box is first filled with
// the background.
void DrawString(const std::string& text, int x, int y, Colour colour,
                Colour background = Black);
// Text boxes stay unfilled until the next pass (the status bar's texts).
void SetTextTransparent();
// Real-valued pixels of the text in the font in use; for centring
// (DrawCentredText) and the submarines' labels.
double MeasureTextWidth(const std::string& text);
double MeasureTextHeight(const std::string& text);
// Called at start-up for fonts 0 to 5 (PrepareGameFonts). family "" or an
// unknown family means the desktop's user-interface font, in the size and
// weight asked for.
void PrepareFont(int number, const std::string& family, int size, bool bold);
// Selects a prepared font for the text that follows.
void UseFont(int number);

// ---------------------------------------------------------------- keyboard

enum class Key { Return, Escape, Left, Right, Space, P, Q, S };
inline constexpr std::size_t KeyCount = static_cast<std::size_t>(Key::S) + 1;
// Their names, in the order of Key: for messages, and the keys of the
// replay tool's scripts.
inline constexpr std::array<const char*, KeyCount> KeyNames = {"Return", "Escape", "Left", "Right",
                                                               "Space",  "P",      "Q",    "S"};

// The key table changes only while NextWindowEvent hands a key event over
// (or the window stops being key, which lets every key go); the queries
// below read it and answer false while the window is not key.

// Called once at start-up.
void StartKeyboard();
// Refreshes modifier state; takes no events. Called by the main loop and
// every screen before it reads keys. Nothing to do on this platform: the key
// table keeps the modifiers' state as the key events arrive, so this is no
// service of the backends.
inline void PollKeyboard() {}
// Movement, fire, Return on the screens, Escape at the end of an iteration.
bool IsKeyHeld(Key key);
// The P, Q and S toggles. If the key is down: remembers it as seen down and
// answers false. Otherwise answers true once if it was remembered,
// forgetting it.
bool WasKeyReleased(Key key);

// ---------------------------------------------------------------- clock

// Milliseconds since the first call (monotonic). Read by the main loop at
// the head of every iteration and for pacing, by the title screen's pacing,
// and by every timer of play (grace, fire interval, reload, wreck, Rammer
// attacks, the level's time).
std::int64_t NowMs();
// Sleeps (never spins); nothing for 0 or less. The pacing of the main loop
// and the title screen, and the game-over step's 1 ms.
void SleepMs(std::int64_t ms);

// ---------------------------------------------------------------- window

// Start-up, in this order (RunProgram): a regular foreground application
// with the standard application menu (false when there is no display: the
// program then exits quietly), the program made active, the window with its
// title, the drawing system and the 800 x 600 screen over the window's
// content (a false from any of these three ends the program).
bool SetUpApplication();
void ActivateApplication();
bool OpenGameWindow(const std::string& title);
bool PrepareDrawingSystem();
bool OpenGameScreen();
// By start-up and whenever a new game starts (the difficulty's title).
void ChangeWindowTitle(const std::string& text);
// The window to the front and key: after "Show Leaderboard" from the main
// loop and after the About box.
void RaiseGameWindow();
// Releases screen, window, menus and the application object. Called by
// EndProgram, the one way out.
void ShutDownWindow();
// Ends the process with the given status. Never returns. Called by
// EndProgram after ShutDownWindow, and by RunProgram when there is no
// display.
[[noreturn]] void ExitProcess(int status);

// ---------------------------------------------------------------- events

// Identifiers supplied by the platform's application menu.
constexpr int AppAboutItem = -3;
constexpr int AppQuitItem = -4;

enum class ShellEventKind { NoEvent, MenuCommand, CloseRequested, FocusLost, Minimised, Other };

struct ShellEvent {
    ShellEventKind kind = ShellEventKind::NoEvent;
    int item = 0;  // MenuCommand only
};

// Called once per iteration by the main loop, once per pass by the title
// screen and the level summary, and never elsewhere, so input reaches the
// program one event at a time. Returns a queued program event if any;
// otherwise handles at most one
// pending window-system event without waiting (key events go to the key
// table) and returns the first program event that queued, else NoEvent.
// A menu of the bar opened meanwhile holds the call until it closes, as a
// modal dialog holds the program; when it returns, the keyboard is the game
// window's again. A quit request of the system (SIGTERM, SIGINT, SIGHUP)
// comes first as the Quit command (AppQuitItem), the session manager's in
// its turn; a modal dialog open when one comes, or asked for before the
// command is taken, ends as closed otherwise (No, "", the first button), so
// the program goes on to the command; if the program asks for another
// event after a signal's, the backend ends the process as EndProgram would
// (sound stopped, status 0).
ShellEvent NextWindowEvent();
// Queues a program event, fetched before any window event: the About item
// posts AboutCommand so that the box opens at the next fetch.
void PostMenuCommand(int identifier);

// ---------------------------------------------------------------- menus

// The menu bar, built once at start-up from the table of menu commands
// (BuildGameMenus); false when there can be none, and every later menu call
// then does nothing. The application menu with About (inactive) and Quit
// comes with it.
bool BuildMenuBar();
// Starts a new menu at the right of the bar.
void AddMenu(const std::string& title);
// Appends to the last menu; with AppAboutItem activates the About item.
void AddMenuItem(int identifier, const std::string& text);
void AddMenuSeparator();
// The difficulty items' check marks: at start-up and when a difficulty is
// chosen.
void CheckMenuItem(int identifier, bool on);
// The sound item's text, whenever the sound switch flips.
void RenameMenuItem(int identifier, const std::string& text);

// ---------------------------------------------------------------- dialogs

// All modal: nothing of the program runs while one is up. The window stops
// being key meanwhile (the program fetches a FocusLost afterwards) and is
// key again when they close.

// "Clear High Scores" asks first; true for Yes. No is the default button, so
// a Return pressed by reflex changes nothing.
bool AskYesNo(const std::string& title, const std::string& text);
// "Clear High Scores" confirms.
void ShowNotice(const std::string& title, const std::string& text);
// The name of a high score, at game over. One OK button that Return
// presses, no close button; the field's text ("" when closed otherwise).
std::string AskForText(const std::string& title, const std::string& prompt,
                       const std::string& initial);
// The About box, titled as the application menu's About item. The first
// button is the default; the window's close button and Escape choose it too. Returns the 0-based index of the button that
// closed the alert.
int ShowAlert(const std::string& message, const std::string& details,
              const std::vector<std::string>& buttons);

// ---------------------------------------------------------------- system

// Hands the address to the system's opener without waiting, never a shell.
// After the About box's "See My Other Apps".
void OpenWithSystem(const std::string& address);
// The user's home folder ending in "/", or "" when unknown: HOME when it is
// an absolute path, else the user database's entry. Read once at start-up
// for the leaderboard's path.
std::string HomeFolder();

// ---------------------------------------------------------------- files
//
// The leaderboard's file (loaded at every new game, saved after a name entry
// and when the scores are cleared), on the main thread. One file is open at
// a time, for reading or for writing; opening another closes it first, as
// CloseTextFile does. Every program that links these services ignores
// SIGXFSZ from start-up, so a write beyond the file-size limit fails like a
// full disk instead of ending the process.

// Bytes; -1 when missing, -2 for a folder.
std::int64_t QueryFileLength(const std::string& path);
// Regular files only; a FIFO or device is refused without blocking.
bool OpenForReading(const std::string& path);
// Reads the given bytes as OpenForReading reads a file holding them: the
// same lines, the same end. For the leaderboard loaded from memory (tests,
// fuzzing).
void OpenTextInMemory(std::string bytes);
// Starts a save of the file. Its new bytes are the lines written, laid over
// its old content from the first byte: a longer old content keeps its tail,
// a missing file counts as empty. The file itself is not touched before
// CloseTextFile. A symbolic link is followed: the file it leads to is
// replaced and the link stays. False, with nothing changed, when the folder
// is missing or refuses a new file (read-only), when something other than a
// regular file stands at the path (folder, FIFO, device), or when the
// existing file cannot be both read and written.
bool OpenForWriting(const std::string& path);
bool AtEndOfFile();
// The next line without its terminator (LF, CR LF, lone CR, NUL or end of
// file); a byte that cannot begin a UTF-8 sequence reads as "?".
std::string ReadTextLine();
// The text and LF.
void WriteTextLine(const std::string& text);
// Ends the reading or the save. A save writes the new bytes into a fresh
// temporary file in the same folder (created by OpenForWriting: exclusive,
// mode 0600), gives it the old file's permission bits (0600 for a new
// file), syncs it, renames it over the file and syncs the folder. When any step
// fails (full disk, file-size limit, I/O error) the temporary file is
// removed and the old file keeps every byte; nothing is reported.
void CloseTextFile();
// Creates the folder and every missing folder above it (mode 0700 for the
// ones it creates); true when the folder exists afterwards.
bool CreateFolders(const std::string& path);

// ---------------------------------------------------------------- sound

constexpr int SoundVoiceCount = 64;

// The sound engine plays on a thread of its own; loading copies the image,
// so nothing the program owns is shared with it.

// Opens the default audio output, once at start-up. When it fails every
// later sound operation does nothing.
bool StartSoundOutput();
// Accepts a RIFF/WAVE image (PCM 8/16/24/32 bits or float 32); copies the
// data. Replaces and silences the slot's old sound; volume 100. A refused
// image leaves the slot untouched.
// Called by SynthesizeEffect for every effect built.
bool LoadSoundFromImage(int slot, const std::uint8_t* image, std::size_t length);
// The level summary releases the effect slot's sound when it closes.
bool SlotHasSound(int slot);
void ReleaseSound(int slot);
// Called by PlayEffect before it starts a voice. Clamped to 0..100, applied
// at once to playing voices.
void SetSlotVolume(int slot, double volume);
void StartVoice(int slot, bool keepEarlierVoices);
// Called by EndProgram.
void StopSoundOutput();
