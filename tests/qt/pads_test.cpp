// A controller while the program is held: its Return (South or Start)
// answers each modal box as the Return key does, a button already held when
// a box opens answers nothing, and a press made while a box or a menu is
// open does not reach the game.
#include "tests/pads/virtual_pad.h"
#include "tests/qt/qt_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Later = std::vector<std::pair<int, std::function<void()>>>;

// Runs each action after its delay (ms) from the one before, inside
// whatever event loop runs then (a dialog's).
void RunLater(Later steps, std::size_t next = 0) {
    if (next >= steps.size()) return;
    const int delay = steps[next].first;
    QTimer::singleShot(delay, qApp, [steps = std::move(steps), next]() mutable {
        steps[next].second();
        RunLater(std::move(steps), next + 1);
    });
}

QWidget* OpenBox() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal->isVisible() ? modal : nullptr;
}

void TypeReturn() {
    QWidget* box = OpenBox();
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box->focusWidget() != nullptr ? box->focusWidget() : box, Qt::Key_Return);
}

// Each box, answered through the backend; its answer as text.
struct Box {
    const char* name;
    std::function<std::string()> open;
};

const Box Boxes[] = {
    {"yes/no", [] { return std::string(AskYesNo("Clear High Scores", "Sure?") ? "yes" : "no"); }},
    {"notice", [] {
         ShowNotice("Clear High Scores", "Done");
         return std::string("closed");
     }},
    {"text", [] { return AskForText("High Score!", "Your name:", "OFFERED"); }},
    {"alert", [] { return std::to_string(ShowAlert("About", "details", {"Ok", "See My Other Apps"})); }},
};

class PadDialogTest : public QtBackendTest {
protected:
    void SetUp() override {
        QtBackendTest::SetUp();
        pad_.Plug();
        DrainEvents();
    }
    void TearDown() override {
        pad_.Unplug();
        DrainEvents();
        EXPECT_TRUE(WaitUntil([] { return qtbackend::GameWindowWidget()->isActiveWindow(); }));
    }

    pad_test::VirtualPad pad_;
};

TEST_F(PadDialogTest, AControllersReturnAnswersEachBoxAsTheKeyDoes) {
    for (const auto button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START}) {
        for (const Box& box : Boxes) {
            SCOPED_TRACE(std::string(box.name) + " with " + SDL_GameControllerGetStringForButton(button));
            RunLater({{50, TypeReturn}});
            const std::string byKey = box.open();
            DrainEvents();

            RunLater({{50, [&] { pad_.Button(button, true); }}});
            const std::string byPad = box.open();
            EXPECT_EQ(byPad, byKey);
            // Still held after the box: the press was the box's alone.
            DrainEvents();
            EXPECT_FALSE(IsKeyHeld(Key::Return));
            EXPECT_FALSE(IsKeyHeld(Key::Space));
            EXPECT_FALSE(IsKeyHeld(Key::P));
            pad_.Button(button, false);
            DrainEvents();
        }
    }
}

TEST_F(PadDialogTest, AButtonHeldWhenTheBoxOpensAnswersNothing) {
    pad_.Button(SDL_CONTROLLER_BUTTON_A, true);
    DrainEvents();
    bool upAfterAWhile = false;
    RunLater({{300, [&] { upAfterAWhile = OpenBox() != nullptr; }},
              {0, [&] { pad_.Button(SDL_CONTROLLER_BUTTON_A, false); }},
              {50, [&] { pad_.Button(SDL_CONTROLLER_BUTTON_A, true); }}});
    EXPECT_EQ(AskForText("High Score!", "Your name:", "OFFERED"), "OFFERED");
    EXPECT_TRUE(upAfterAWhile);
    pad_.Button(SDL_CONTROLLER_BUTTON_A, false);
    DrainEvents();
}

// A controller plugged in while a box is open answers it, whether none was
// connected when the box opened or it was unplugged meanwhile.
TEST_F(PadDialogTest, AControllerPluggedWhileABoxIsOpenAnswersIt) {
    struct Case {
        const char* name;
        bool connectedAtOpening;
    };
    const Case cases[] = {{"none connected at opening", false}, {"unplugged and plugged again", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.connectedAtOpening) {
            pad_.Unplug();
            DrainEvents();
        }
        bool fellBack = false;
        Later steps;
        if (c.connectedAtOpening) steps.push_back({100, [&] { pad_.Unplug(); }});
        steps.push_back({300, [&] { pad_.Plug(); }});
        steps.push_back({700, [&] { pad_.Button(SDL_CONTROLLER_BUTTON_A, true); }});
        // Should the controller not answer, the keyboard does.
        steps.push_back({1500, [&] {
                             if (OpenBox() == nullptr) return;
                             fellBack = true;
                             TypeReturn();
                         }});
        RunLater(steps);
        EXPECT_EQ(AskForText("High Score!", "Your name:", "OFFERED"), "OFFERED");
        EXPECT_FALSE(fellBack);
        WaitUntil([] { return false; }, 1600);  // the steps have all run
        pad_.Button(SDL_CONTROLLER_BUTTON_A, false);
        DrainEvents();
    }
}

// An open menu of the bar holds the program: a press made meanwhile is the
// menu's time, not the game's, as a key pressed then goes to the menu.
TEST_F(PadDialogTest, APressMadeWhileAMenuIsOpenCountsForNothing) {
    QMenuBar* bar = qtbackend::MenuBarWidget();
    QMenu* menu = bar->actions().front()->menu();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(bar->actions().front()).center());
    ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
    RunLater({{50, [&] { pad_.Button(SDL_CONTROLLER_BUTTON_START, true); }},
              {50, [&] { QTest::keyClick(menu, Qt::Key_Escape); }}});
    NextWindowEvent();
    ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    RaiseGameWindow();
    ASSERT_TRUE(WaitUntil([] { return qtbackend::GameWindowWidget()->isActiveWindow(); }));
    DrainEvents();
    EXPECT_FALSE(IsKeyHeld(Key::P));
    EXPECT_FALSE(IsKeyHeld(Key::Return));

    // Released and pressed again, it counts.
    pad_.Button(SDL_CONTROLLER_BUTTON_START, false);
    DrainEvents();
    pad_.Button(SDL_CONTROLLER_BUTTON_START, true);
    DrainEvents();
    EXPECT_TRUE(IsKeyHeld(Key::P));
    pad_.Button(SDL_CONTROLLER_BUTTON_START, false);
    DrainEvents();
}

}  // namespace
