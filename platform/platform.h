// Platform services used by the game: drawing surface, keyboard, clock,
// window, events, menus, dialogs, system opener, text files and the sound
// engine. The program includes only this header; a backend (Qt for the game,
// headless for tests and tools) provides the definitions.
#pragma once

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

// ---------------------------------------------------------------- drawing

constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;

// Starts a drawing pass; false when none can be started.
bool BeginDrawing();
void EndDrawing();
// Shows the finished frame and waits for the display refresh (sleeping).
// Fetches no window events.
void PresentFrame();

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
                Colour background = PackColour(0, 0, 0));
void SetTextTransparent();
double MeasureTextWidth(const std::string& text);
double MeasureTextHeight(const std::string& text);
// family "" or an unknown family means the desktop's user-interface font,
// in the size and weight asked for.
void PrepareFont(int number, const std::string& family, int size, bool bold);
void UseFont(int number);

// ---------------------------------------------------------------- keyboard

enum class Key { Return, Escape, Left, Right, Space, P, Q, S };

void StartKeyboard();
// Refreshes modifier state; takes no events.
void PollKeyboard();
bool IsKeyHeld(Key key);
// If the key is down: remembers it as seen down and answers false. Otherwise
// answers true once if it was remembered, forgetting it.
bool WasKeyReleased(Key key);

// ---------------------------------------------------------------- clock

// Milliseconds since the first call (monotonic).
std::int64_t NowMs();
void SleepMs(std::int64_t ms);

// ---------------------------------------------------------------- window

// A regular foreground application with the standard application menu.
bool SetUpApplication();
void ActivateApplication();
bool OpenGameWindow(const std::string& title);
bool PrepareDrawingSystem();
bool OpenGameScreen();
void ChangeWindowTitle(const std::string& text);
void RaiseGameWindow();
// Releases screen, window, menus and the application object.
void ShutDownWindow();
// Ends the process with the given status. Never returns.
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

// Returns a queued program event if any; otherwise handles at most one
// pending window-system event without waiting (key events go to the key
// table) and returns the first program event that queued, else NoEvent.
// A menu of the bar opened meanwhile holds the call until it closes, as a
// modal dialog holds the program; when it returns, the keyboard is the game
// window's again. A quit request of the system (SIGTERM, SIGINT) comes first
// as the Quit command (AppQuitItem); if the program asks for another event
// after that, or a modal dialog is open when it comes, the backend ends the
// process as EndProgram would (sound stopped, exit status 0).
ShellEvent NextWindowEvent();
void PostMenuCommand(int identifier);

// ---------------------------------------------------------------- menus

bool BuildMenuBar();
void AddMenu(const std::string& title);
// Appends to the last menu; with AppAboutItem activates the About item.
void AddMenuItem(int identifier, const std::string& text);
void AddMenuSeparator();
void CheckMenuItem(int identifier, bool on);
void RenameMenuItem(int identifier, const std::string& text);

// ---------------------------------------------------------------- dialogs

// All modal; the game window is key again when they close.
bool AskYesNo(const std::string& title, const std::string& text);  // true for Yes
void ShowNotice(const std::string& title, const std::string& text);
// One OK button that Return presses, no close button; the field's text.
std::string AskForText(const std::string& title, const std::string& prompt,
                       const std::string& initial);
// The first button is the default; the window's close button and Escape
// choose it too. Returns the 0-based index of the button that closed the
// alert.
int ShowAlert(const std::string& message, const std::string& details,
              const std::vector<std::string>& buttons);

// ---------------------------------------------------------------- system

// Hands the address to the system's opener without waiting, never a shell.
void OpenWithSystem(const std::string& address);
// The user's home folder ending in "/", or "" when unknown.
std::string HomeFolder();

// ---------------------------------------------------------------- files

// Bytes; -1 when missing, -2 for a folder.
std::int64_t QueryFileLength(const std::string& path);
// Regular files only.
bool OpenForReading(const std::string& path);
// Writes from the first byte without shortening; creates a missing file.
bool OpenForWriting(const std::string& path);
bool AtEndOfFile();
// The next line without its terminator (LF, CR LF, lone CR, NUL or end of
// file); a byte that cannot begin a UTF-8 sequence reads as "?".
std::string ReadTextLine();
// The text and LF.
void WriteTextLine(const std::string& text);
void CloseTextFile();
// Creates the folder and every missing folder above it (mode 0700 for the
// ones it creates); true when the folder exists afterwards.
bool CreateFolders(const std::string& path);

// ---------------------------------------------------------------- sound

constexpr int SoundVoiceCount = 64;

// Opens the default audio output. When it fails every later sound
// operation does nothing.
bool StartSoundOutput();
// Accepts a RIFF/WAVE image (PCM 8/16/24/32 bits or float 32); copies the
// data. Replaces and silences the slot's old sound; volume 100. A refused
// image leaves the slot untouched.
bool LoadSoundFromImage(int slot, const std::uint8_t* image, std::size_t length);
bool SlotHasSound(int slot);
void ReleaseSound(int slot);
// Clamped to 0..100, applied at once to playing voices.
void SetSlotVolume(int slot, double volume);
void StartVoice(int slot, bool keepEarlierVoices);
void StopSoundOutput();
