// The functions of platform.h, each forwarding to the active table of
// services (services.h). Compiled into each backend's library, so that a
// binary has them exactly once, beside the one table that is its default.
#include "platform/platform.h"
#include "platform/services.h"

#include <cstdlib>
#include <utility>

namespace {

// Null stands for the backend's default table, so nothing has to be installed before the first
// call. The pointer is borrowed: whoever installs a table keeps it alive for as long as it is
// active.
const PlatformServices* active = nullptr;

// Every forwarder below asks here at each call instead of caching the table, so a switch made by
// UsePlatformServices takes effect from the very next call. BackendServices is consulted only
// while nothing is installed.
const PlatformServices& Active() { return active != nullptr ? *active : BackendServices(); }

}  // namespace

// Gives the table in force at this moment. The reference does not follow a later switch, so it can
// still reach the earlier table after another was installed. A replacement table that wants to
// pass a call on must go through such a reference: calling the public function again would land in
// the replacement itself.
const PlatformServices& ActiveServices() { return Active(); }

// Passing null goes back to the default table. The switch only changes the pointer: no start or
// shutdown function of either table is called, so whatever one table has open, such as a text file
// or sound output, is not handed to the other.
void UsePlatformServices(const PlatformServices* services) { active = services; }

// ---------------------------------------------------------------- drawing

bool BeginDrawing() { return Active().beginDrawing(); }
void EndDrawing() { Active().endDrawing(); }
void PresentFrame() { Active().presentFrame(); }
void ClearFrame(Colour colour) { Active().clearFrame(colour); }
void FillRect(int x, int y, int width, int height, Colour colour) { Active().fillRect(x, y, width, height, colour); }
void FillCircle(int x, int y, int radius, Colour colour) { Active().fillCircle(x, y, radius, colour); }
void DrawLine(int x, int y, int width, int height, Colour colour) { Active().drawLine(x, y, width, height, colour); }
void DrawString(const std::string& text, int x, int y, Colour colour, Colour background) {
    Active().drawString(text, x, y, colour, background);
}
void SetTextTransparent() { Active().setTextTransparent(); }
double MeasureTextWidth(const std::string& text) { return Active().measureTextWidth(text); }
double MeasureTextHeight(const std::string& text) { return Active().measureTextHeight(text); }
// The number is the caller's handle for the font: the same number is given to UseFont later to
// select it.
void PrepareFont(int number, const std::string& family, int size, bool bold) {
    Active().prepareFont(number, family, size, bold);
}
void UseFont(int number) { Active().useFont(number); }

// ---------------------------------------------------------------- keyboard

void StartKeyboard() { Active().startKeyboard(); }
void PollKeyboard() { Active().pollKeyboard(); }
bool IsKeyHeld(Key key) { return Active().isKeyHeld(key); }
bool WasKeyReleased(Key key) { return Active().wasKeyReleased(key); }

// ---------------------------------------------------------------- clock

std::int64_t NowMs() { return Active().nowMs(); }
void SleepMs(std::int64_t ms) { Active().sleepMs(ms); }

// ---------------------------------------------------------------- window

bool SetUpApplication() { return Active().setUpApplication(); }
void ActivateApplication() { Active().activateApplication(); }
bool OpenGameWindow(const std::string& title) { return Active().openGameWindow(title); }
bool PrepareDrawingSystem() { return Active().prepareDrawingSystem(); }
bool OpenGameScreen() { return Active().openGameScreen(); }
void ChangeWindowTitle(const std::string& text) { Active().changeWindowTitle(text); }
void RaiseGameWindow() { Active().raiseGameWindow(); }
void ShutDownWindow() { Active().shutDownWindow(); }
void ExitProcess(int status) {
    // The headless version leaves by throwing ProgramExit, which passes straight through this
    // call, so the abort below is not reached in that case either.
    Active().exitProcess(status);
    // A table's exitProcess never returns.
    std::abort();
}

// ---------------------------------------------------------------- events

ShellEvent NextWindowEvent() { return Active().nextWindowEvent(); }
void PostMenuCommand(int identifier) { Active().postMenuCommand(identifier); }

// ---------------------------------------------------------------- menus

bool BuildMenuBar() { return Active().buildMenuBar(); }
void AddMenu(const std::string& title) { Active().addMenu(title); }
void AddMenuItem(int identifier, const std::string& text) { Active().addMenuItem(identifier, text); }
void AddMenuSeparator() { Active().addMenuSeparator(); }
void CheckMenuItem(int identifier, bool on) { Active().checkMenuItem(identifier, on); }
void RenameMenuItem(int identifier, const std::string& text) { Active().renameMenuItem(identifier, text); }

// ---------------------------------------------------------------- dialogs

bool AskYesNo(const std::string& title, const std::string& text) { return Active().askYesNo(title, text); }
void ShowNotice(const std::string& title, const std::string& text) { Active().showNotice(title, text); }
std::string AskForText(const std::string& title, const std::string& prompt, const std::string& initial) {
    return Active().askForText(title, prompt, initial);
}
int ShowAlert(const std::string& message, const std::string& details, const std::vector<std::string>& buttons) {
    return Active().showAlert(message, details, buttons);
}

// ---------------------------------------------------------------- system

void OpenWithSystem(const std::string& address) { Active().openWithSystem(address); }
std::string HomeFolder() { return Active().homeFolder(); }

// ---------------------------------------------------------------- files

std::int64_t QueryFileLength(const std::string& path) { return Active().queryFileLength(path); }
// The text file calls carry no handle, so the active table has to remember which file is open.
// Opening, line calls and closing must therefore reach the same table.
bool OpenForReading(const std::string& path) { return Active().openForReading(path); }
// The text is taken by value and moved on, so a caller that passes a temporary or moves its string
// in avoids a copy of the whole text at this layer.
void OpenTextInMemory(std::string bytes) { Active().openTextInMemory(std::move(bytes)); }
bool OpenForWriting(const std::string& path) { return Active().openForWriting(path); }
bool AtEndOfFile() { return Active().atEndOfFile(); }
std::string ReadTextLine() { return Active().readTextLine(); }
void WriteTextLine(const std::string& text) { Active().writeTextLine(text); }
void CloseTextFile() { Active().closeTextFile(); }
bool CreateFolders(const std::string& path) { return Active().createFolders(path); }

// ---------------------------------------------------------------- sound

bool StartSoundOutput() { return Active().startSoundOutput(); }
bool LoadSoundFromImage(int slot, const std::uint8_t* image, std::size_t length) {
    // Pointer and length go through as given, with no check here that they belong together; the
    // caller vouches that length bytes can be read at image.
    return Active().loadSoundFromImage(slot, image, length);
}
bool SlotHasSound(int slot) { return Active().slotHasSound(slot); }
void ReleaseSound(int slot) { Active().releaseSound(slot); }
void SetSlotVolume(int slot, double volume) { Active().setSlotVolume(slot, volume); }
void StartVoice(int slot, bool keepEarlierVoices) { Active().startVoice(slot, keepEarlierVoices); }
void StopSoundOutput() { Active().stopSoundOutput(); }
