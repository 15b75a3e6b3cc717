// The menu bar, its check marks and texts, and the commands shared by the
// main loop and the title screen.
#include "game/play.h"
#include "game/session.h"
#include "platform/platform.h"
#include "records/leaderboard.h"
#include "records/records.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "sound/effects.h"

#include <string>

namespace {

// 0, 1 or 2 for the difficulty items, -1 for any other identifier.
int DifficultyOfItem(int item) {
    switch (item) {
        case EasyItem: return Easy;
        case MediumItem: return Medium;
        case HardItem: return Hard;
        default: return -1;
    }
}

// The About command: the box, the catalogue page on request, the window
// back in front.
void RunAboutCommand() {
    if (ShowAboutBox() == 1) OpenWithSystem(catalogueAddress);
    RaiseGameWindow();
}

}  // namespace

void BuildGameMenus() {
    if (!BuildMenuBar()) return;
    // Starting from ApplicationMenu makes the first program command open its own menu, and each
    // later change of index opens the next. The table must therefore keep a menu's rows together:
    // a Game row placed after the Difficulty rows would add a second Game menu.
    int menu = ApplicationMenu;
    for (const MenuCommand& command : MenuCommands) {
        if (command.menu == ApplicationMenu) {
            // The platform makes Quit; About is there but inactive until added.
            if (command.identifier == AppAboutItem) AddMenuItem(AppAboutItem, "");
            continue;
        }
        if (command.menu == NoMenu) continue;
        if (command.menu != menu) {
            menu = command.menu;
            AddMenu(MenuTitles[static_cast<std::size_t>(menu)]);
        }
        if (command.separatorBefore) AddMenuSeparator();
        AddMenuItem(command.identifier, command.text);
    }
}

// BuildGameMenus adds this item with an empty text, so this has to run once after the menus are
// built and again after each change of the sound state.
void SetSoundItemText() { RenameMenuItem(SoundItem, SoundOn() ? SoundOnText : SoundOffText); }

void SetWindowTitleForDifficulty() {
    int d = gSession.difficulty;
    // A difficulty out of range is titled as Easy, which keeps the index inside DifficultyNames;
    // gSession.difficulty itself keeps its value.
    if (d < Easy || d > Hard) d = Easy;
    ChangeWindowTitle(std::string(GameTitlePrefix) + DifficultyNames[static_cast<std::size_t>(d)] + ")");
}

void StartNewGame() {
    SetWindowTitleForDifficulty();
    LoadLeaderboard();
    NewGame();
}

void SetDifficultyChecks(int difficulty) {
    CheckMenuItem(EasyItem, difficulty == Easy);
    CheckMenuItem(MediumItem, difficulty == Medium);
    CheckMenuItem(HardItem, difficulty == Hard);
}

void ToggleSound() {
    SetSoundOn(!SoundOn());
    SetSoundItemText();
}

void PlayPauseEffect() {
    SynthesizeEffect(EffectPause);
    PlayEffect(EffectPause);
}

// Restart is only returned, and the caller has to carry it out. Choosing a difficulty gives
// Restart even when it is the current one: HardItem moves the check mark, stores Hard and returns,
// and HandleEvent then goes through the title to a new game titled Hard.
Outcome ActOnMenuCommand(int item, bool raiseForLeaderboard) {
    if (int d = DifficultyOfItem(item); d >= 0) {
        SetDifficultyChecks(d);
        gSession.difficulty = d;
        return Outcome::Restart;
    }
    switch (item) {
        case AppAboutItem: PostMenuCommand(AboutCommand); break;
        case AboutCommand: RunAboutCommand(); break;
        case NewGameItem: return Outcome::Restart;
        case ShowLeaderboardItem:
            // Only the flag is set here. MainLoop handles the event before it tests the flag, so
            // the leaderboard appears on the same pass.
            gSession.showLeaderboard = true;
            if (raiseForLeaderboard) RaiseGameWindow();
            break;
        case PauseResumeItem: gSession.paused = !gSession.paused; break;
        case SoundItem: ToggleSound(); break;
        case ClearHighScoresItem: ClearHighScores(); break;
        case AppQuitItem: EndProgram();
        default: break;
    }
    return Outcome::Stay;
}
