// Every text of the title, pause, level summary, game-over and leaderboard
// screens lies inside the 800 x 600 surface: the screens are drawn by the
// game's own code on the Qt backend, in the six fonts as start-up prepares
// them, with the widest content each can show.
#include "game/game.h"
#include "game/session.h"
#include "records/leaderboard.h"
#include "records/records.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "tests/qt/qt_fixture.h"

#include <QMainWindow>
#include <QTest>
#include <QWindow>

#include <functional>
#include <string>

namespace {

class ScreensFit : public QtBackendTest {
protected:
    void SetUp() override {
        QtBackendTest::SetUp();
        PrepareGameFonts();
        InitGameState();
    }
};

// Return down, for the screens that run until it is held.
void HoldReturn() { QTest::keyPress(qtbackend::GameWindowWidget()->windowHandle(), Qt::Key_Return); }

void FillLeaderboard(const std::string& name, std::int64_t score) {
    for (LeaderboardEntry& row : gLeaderboard) row = {name, score};
}

TEST_F(ScreensFit, EveryTextOfEveryScreenLiesInsideTheSurface) {
    struct Screen {
        const char* name;
        std::function<void()> draw;
    };
    const Screen screens[] = {
        {"title", [] {
             HoldReturn();
             RunTitleScreen();
         }},
        {"pause", [] { PauseStep(); }},
        {"level summary", [] {
             gSession.level = 34;
             gSession.depthCharges = 54;
             gSession.chargesDropped = 3;
             gSession.subsDestroyed = 7;
             // 99 hours, 59 minutes, 59 seconds.
             gSession.levelStartTime = NowMs() - 359999000;
             HoldReturn();
             CompleteLevel();
         }},
        {"game over", [] {
             FillLeaderboard("PLAYER", 999999999);
             gSession.score = 99999999;
             gSession.gameOver = true;
             GameOverStep(gSession.score);
         }},
        {"leaderboard", [] {
             FillLeaderboard("WWWWWWWWWWWWWWWW", 99999999);
             LeaderboardStep();
         }},
    };
    const QRectF surface(0, 0, ScreenWidth, ScreenHeight);
    for (const Screen& screen : screens) {
        StartKeyboard();
        screen.draw();
        const std::vector<qtbackend::DrawnText>& texts = qtbackend::DrawnTexts();
        EXPECT_GE(texts.size(), 2u) << screen.name;
        for (const qtbackend::DrawnText& text : texts) {
            const QRectF& box = text.box;
            EXPECT_TRUE(surface.contains(box))
                << screen.name << ": \"" << text.text << "\" spans x " << box.left() << " to " << box.right()
                << ", y " << box.top() << " to " << box.bottom() << " in " << qtbackend::InterfaceFontFamily().toStdString();
        }
    }
}

}  // namespace
