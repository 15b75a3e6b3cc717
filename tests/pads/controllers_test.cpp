// The controllers module on SDL's virtual devices: which button is which
// control, the stick's dead zone, several controllers together, plugging
// and unplugging, a device without a mapping, and a modal dialog's share.
#include "platform/pads/controllers.h"
#include "tests/pads/virtual_pad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace pad_test {
namespace {

class ControllersTest : public ::testing::Test {
protected:
    void SetUp() override {
        pad_ = std::make_unique<VirtualPad>();
        // A controller of the machine's own may be connected too.
        pads::Controllers before;
        before.Start();
        othersConnected_ = before.Connected();
        before.Stop();
        pad_->Plug();
        ASSERT_TRUE(controllers_.Start());
        ASSERT_TRUE(controllers_.Connected());
    }
    void TearDown() override {
        controllers_.Stop();
        pad_.reset();
    }

    // Reads SDL and hands every change over to the key table (the window
    // key); the program events it gave.
    std::vector<ShellEventKind> Drain() {
        controllers_.Poll();
        std::vector<ShellEventKind> events;
        while (controllers_.Pending()) {
            const ShellEvent event = controllers_.HandOver(keys_, true);
            if (event.kind != ShellEventKind::NoEvent) events.push_back(event.kind);
        }
        return events;
    }

    // The keys held now; asking binds a two-key control to the first asked.
    std::vector<Key> Held(const std::vector<Key>& asked) {
        std::vector<Key> held;
        for (const Key key : asked) {
            if (keys_.Held(key)) held.push_back(key);
        }
        return held;
    }

    std::unique_ptr<VirtualPad> pad_;
    bool othersConnected_ = false;
    pads::Controllers controllers_;
    KeyTable keys_;
};

TEST_F(ControllersTest, EachButtonGivesItsControlAndOthersNothing) {
    struct Case {
        SDL_GameControllerButton button;
        std::vector<Key> held;  // asked in the order Space, P, Return, Left, Right
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, {Key::Space}},
        {SDL_CONTROLLER_BUTTON_START, {Key::P}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {Key::Left}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {Key::Right}},
        {SDL_CONTROLLER_BUTTON_B, {}},
        {SDL_CONTROLLER_BUTTON_BACK, {}},
        {SDL_CONTROLLER_BUTTON_GUIDE, {}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {}},
    };
    const std::vector<Key> asked = {Key::Space, Key::P, Key::Return, Key::Left, Key::Right, Key::Escape};
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        pad_->Button(c.button, true);
        EXPECT_TRUE(Drain().empty());
        EXPECT_EQ(Held(asked), c.held);
        pad_->Button(c.button, false);
        Drain();
        EXPECT_EQ(Held(asked), std::vector<Key>{});
    }
}

TEST_F(ControllersTest, TheStickHasADeadZoneAndHoldsItsPushUntilBackInIt) {
    struct Case {
        int value;
        std::vector<Key> held;
    };
    const Case sequence[] = {
        {-5000, {}},
        {-(pads::StickPushedAt - 1), {}},  // beyond the dead zone, not pushed yet
        {-pads::StickPushedAt, {Key::Left}},
        {-(pads::StickDeadZone + 1), {Key::Left}},  // still pushed
        {-(pads::StickDeadZone - 1), {}},
        {pads::StickPushedAt - 1, {}},
        {32767, {Key::Right}},
        {-32768, {Key::Left}},  // across in one move
        {pads::StickPushedAt - 1, {}},  // across, short of a push: no push either way
        {32767, {Key::Right}},
        {-(pads::StickDeadZone + 1), {}},
        {0, {}},
    };
    for (const Case& c : sequence) {
        SCOPED_TRACE(c.value);
        pad_->Stick(c.value);
        Drain();
        EXPECT_EQ(Held({Key::Left, Key::Right}), c.held);
    }
}

TEST_F(ControllersTest, AControlIsDownWhileAnyControllerHoldsIt) {
    VirtualPad second;
    second.Plug("Second Pad");
    Drain();
    pad_->Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    second.Stick(32767);
    Drain();
    EXPECT_TRUE(keys_.Held(Key::Right));
    pad_->Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    Drain();
    EXPECT_TRUE(keys_.Held(Key::Right));
    second.Stick(0);
    Drain();
    EXPECT_FALSE(keys_.Held(Key::Right));
}

TEST_F(ControllersTest, AnUnplugLetsItsControlsGoAndIsAFocusLoss) {
    pad_->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Drain();
    ASSERT_TRUE(keys_.Held(Key::Left));
    pad_->Unplug();
    EXPECT_EQ(Drain(), std::vector<ShellEventKind>{ShellEventKind::FocusLost});
    EXPECT_FALSE(keys_.Held(Key::Left));
    EXPECT_EQ(controllers_.Connected(), othersConnected_);

    // Plugged in again, it is read at once.
    pad_->Plug();
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(controllers_.Connected());
    pad_->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Drain();
    EXPECT_TRUE(keys_.Held(Key::Left));
}

TEST_F(ControllersTest, ADeviceWithoutAMappingIsIgnoredWithOneLine) {
    VirtualPad unknown;
    testing::internal::CaptureStderr();
    unknown.PlugUnmapped("Mystery Stick");
    controllers_.Poll();
    controllers_.Poll();
    unknown.Button(SDL_CONTROLLER_BUTTON_A, true);
    const std::vector<ShellEventKind> events = Drain();
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(keys_.Held(Key::Space));
    ASSERT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("\"Mystery Stick\""), std::string::npos) << said;
    EXPECT_NE(said.find("no mapping"), std::string::npos) << said;

    // Unplugging it is no focus loss: it was never used.
    unknown.Unplug();
    EXPECT_TRUE(Drain().empty());
}

// A mapping given in SDL_GAMECONTROLLERCONFIG makes such a device usable, as
// the line says. SDL reads it when its game-controller subsystem starts.
TEST(ControllerMappings, AMappingFromTheEnvironmentMakesADeviceUsable) {
    std::string guid;
    {
        VirtualPad probe;
        probe.PlugUnmapped("Mystery Stick");
        guid = probe.Guid();
    }
    ASSERT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    const std::string mapping = guid + ",Mystery Stick,a:b0,start:b1,dpleft:b2,dpright:b3,leftx:a0,";
    setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
    VirtualPad pad;
    pad.PlugUnmapped("Mystery Stick");
    pads::Controllers controllers;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(controllers.Start());
    controllers.Poll();
    // Nothing said about it (a device of the machine's own may be named).
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("Mystery Stick"), std::string::npos) << said;
    EXPECT_TRUE(controllers.Connected());
    pad.Button(static_cast<SDL_GameControllerButton>(1), true);  // b1: Start
    controllers.Poll();
    KeyTable keys;
    while (controllers.Pending()) controllers.HandOver(keys, true);
    EXPECT_TRUE(keys.Held(Key::P));
    controllers.Stop();
    unsetenv("SDL_GAMECONTROLLERCONFIG");
}

TEST_F(ControllersTest, ADialogTakesAReturnAndSpendsItsPresses) {
    struct Case {
        SDL_GameControllerButton button;
        bool isReturn;
        Key key;  // the key it would give
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, true, Key::Return},
        {SDL_CONTROLLER_BUTTON_START, true, Key::Return},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false, Key::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        pad_->Button(c.button, true);
        controllers_.Poll();
        EXPECT_EQ(controllers_.HandOverWhileHeld(keys_), c.isReturn);
        // Still down after the dialog: spent until released.
        EXPECT_FALSE(keys_.Held(c.key));
        pad_->Button(c.button, false);
        Drain();
        pad_->Button(c.button, true);
        Drain();
        EXPECT_TRUE(keys_.Held(c.key));
        pad_->Button(c.button, false);
        Drain();
    }

    // An unplug during the dialog waits for the program.
    pad_->Unplug();
    controllers_.Poll();
    EXPECT_FALSE(controllers_.HandOverWhileHeld(keys_));
    EXPECT_EQ(Drain(), std::vector<ShellEventKind>{ShellEventKind::FocusLost});
}

TEST_F(ControllersTest, APressWhileTheWindowIsNotKeyCountsForNothingUntilReleased) {
    pad_->Button(SDL_CONTROLLER_BUTTON_A, true);
    controllers_.Poll();
    controllers_.HandOver(keys_, false);
    EXPECT_FALSE(keys_.Held(Key::Space));
    EXPECT_FALSE(keys_.Held(Key::Return));
    pad_->Button(SDL_CONTROLLER_BUTTON_A, false);
    Drain();
    pad_->Button(SDL_CONTROLLER_BUTTON_A, true);
    Drain();
    EXPECT_TRUE(keys_.Held(Key::Return));
}

}  // namespace
}  // namespace pad_test
