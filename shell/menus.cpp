// The menu bar, its check marks and texts, and the commands shared by the
// main loop and the title screen.
#include "game/session.h"
#include "platform/platform.h"
#include "records/records.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "sound/effects.h"

#include <string>

void BuildGameMenus() {
    if (!BuildMenuBar()) return;
    AddMenuItem(AppAboutItem, "");
    AddMenu("Game");
    AddMenuItem(NewGameItem, "New Game");
    AddMenuSeparator();
    AddMenuItem(ShowLeaderboardItem, "Show Leaderboard");
    AddMenuItem(ClearHighScoresItem, "Clear High Scores");
    AddMenuSeparator();
    AddMenuItem(PauseResumeItem, "Pause/Resume Game");
    AddMenuItem(SoundItem, "");
    AddMenu("Difficulty");
    AddMenuItem(EasyItem, "Easy");
    AddMenuItem(MediumItem, "Medium");
    AddMenuItem(HardItem, "Hard");
}

void SetSoundItemText() { RenameMenuItem(SoundItem, gSession.soundOn ? SoundOnText : SoundOffText); }

void SetWindowTitleForDifficulty() {
    int d = gSession.difficulty;
    if (d < Easy || d > Hard) d = Easy;
    ChangeWindowTitle(std::string(GameTitlePrefix) + DifficultyNames[static_cast<std::size_t>(d)] + ")");
}

void SetDifficultyChecks(int difficulty) {
    CheckMenuItem(EasyItem, difficulty == Easy);
    CheckMenuItem(MediumItem, difficulty == Medium);
    CheckMenuItem(HardItem, difficulty == Hard);
}

int DifficultyOfItem(int item) {
    switch (item) {
        case EasyItem: return Easy;
        case MediumItem: return Medium;
        case HardItem: return Hard;
        default: return -1;
    }
}

void ChooseDifficulty(int difficulty) {
    SetDifficultyChecks(difficulty);
    gSession.difficulty = difficulty;
}

void ToggleSound() {
    gSession.soundOn = !gSession.soundOn;
    SetSoundItemText();
}

void RunAboutCommand() {
    if (ShowAboutBox() == 1) OpenWithSystem(catalogueAddress);
    RaiseGameWindow();
}

void PlayPauseEffect() {
    SynthesizeEffect(EffectPause);
    PlayEffect(EffectPause);
}

void ActOnMenuCommand(int item, bool raiseForLeaderboard) {
    if (int d = DifficultyOfItem(item); d >= 0) {
        ChooseDifficulty(d);
        RestartFromTitle();
        return;
    }
    switch (item) {
        case AppAboutItem: PostMenuCommand(AboutCommand); break;
        case AboutCommand: RunAboutCommand(); break;
        case NewGameItem: RestartFromTitle(); break;
        case ShowLeaderboardItem:
            gSession.showLeaderboard = true;
            if (raiseForLeaderboard) RaiseGameWindow();
            break;
        case PauseResumeItem: gSession.paused = !gSession.paused; break;
        case SoundItem: ToggleSound(); break;
        case ClearHighScoresItem: ClearHighScores(); break;
        case AppQuitItem: EndProgram();
        default: break;
    }
}
