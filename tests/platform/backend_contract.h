// What every backend promises the program about events and keys, written
// once and run on each backend by a driver of its own:
//
//   struct Driver {
//       static void SetUpSuite();  // once per test process
//       static void SetUp();       // window open and key, menu bar built,
//                                  // nothing pending, key table empty
//       static void TearDown();
//       // Raw window-system input, pending until NextWindowEvent takes it.
//       static void Press(Key key);
//       static void Release(Key key);
//       static void ChooseMenuItem(int identifier);  // an item the test added
//       static void AnotherWindowBecomesKey();
//       static void GameWindowBecomesKeyAgain();    // also after Minimise
//       static void Minimise();
//   };
//
// A backend's test file includes this header, defines its driver and
// instantiates the suite: INSTANTIATE_TYPED_TEST_SUITE_P(Name,
// BackendContract, ::testing::Types<Driver>).
#pragma once

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <vector>

template <typename Driver>
class BackendContract : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Driver::SetUpSuite(); }
    void SetUp() override { Driver::SetUp(); }
    void TearDown() override { Driver::TearDown(); }

    static bool IsNoEvent(const ShellEvent& event) { return event.kind == ShellEventKind::NoEvent; }

    // Hands over everything pending; the program events seen.
    static std::vector<ShellEvent> Drain() {
        std::vector<ShellEvent> events;
        for (int i = 0; i < 100; ++i) {
            const ShellEvent event = NextWindowEvent();
            if (!IsNoEvent(event)) events.push_back(event);
        }
        return events;
    }

    static bool Saw(const std::vector<ShellEvent>& events, ShellEventKind kind) {
        for (const ShellEvent& event : events) {
            if (event.kind == kind) return true;
        }
        return false;
    }

    static constexpr Key AllKeys[] = {Key::Return, Key::Escape, Key::Left, Key::Right,
                                      Key::Space,  Key::P,      Key::Q,    Key::S};
};

TYPED_TEST_SUITE_P(BackendContract);

TYPED_TEST_P(BackendContract, OneRawEventIsHandedOverPerCall) {
    AddMenu("Game");
    AddMenuItem(2, "New Game");
    TypeParam::Press(Key::Left);
    TypeParam::Press(Key::Right);
    TypeParam::ChooseMenuItem(2);
    TypeParam::Release(Key::Left);

    EXPECT_TRUE(this->IsNoEvent(NextWindowEvent()));
    EXPECT_TRUE(IsKeyHeld(Key::Left));
    EXPECT_FALSE(IsKeyHeld(Key::Right));
    EXPECT_TRUE(this->IsNoEvent(NextWindowEvent()));
    EXPECT_TRUE(IsKeyHeld(Key::Right));
    const ShellEvent menu = NextWindowEvent();
    EXPECT_EQ(menu.kind, ShellEventKind::MenuCommand);
    EXPECT_EQ(menu.item, 2);
    EXPECT_TRUE(IsKeyHeld(Key::Left));
    EXPECT_TRUE(this->IsNoEvent(NextWindowEvent()));
    EXPECT_FALSE(IsKeyHeld(Key::Left));
    EXPECT_TRUE(this->IsNoEvent(NextWindowEvent()));
}

TYPED_TEST_P(BackendContract, PostedCommandsComeFirstInOrder) {
    AddMenu("Game");
    AddMenuItem(3, "Show Leaderboard");
    TypeParam::ChooseMenuItem(3);
    PostMenuCommand(0);
    PostMenuCommand(7);
    for (int item : {0, 7, 3}) {
        const ShellEvent event = NextWindowEvent();
        EXPECT_EQ(event.kind, ShellEventKind::MenuCommand);
        EXPECT_EQ(event.item, item);
    }
    EXPECT_TRUE(this->IsNoEvent(NextWindowEvent()));
}

TYPED_TEST_P(BackendContract, KeyTableChangesOnlyWhenTheKeyIsHandedOver) {
    TypeParam::Press(Key::P);
    PollKeyboard();
    EXPECT_FALSE(IsKeyHeld(Key::P));
    EXPECT_TRUE(this->IsNoEvent(NextWindowEvent()));
    EXPECT_TRUE(IsKeyHeld(Key::P));
    TypeParam::Release(Key::P);
    PollKeyboard();
    EXPECT_TRUE(IsKeyHeld(Key::P));
    EXPECT_TRUE(this->IsNoEvent(NextWindowEvent()));
    EXPECT_FALSE(IsKeyHeld(Key::P));
}

TYPED_TEST_P(BackendContract, EveryGameKeyIsTrackedAlone) {
    for (const Key key : this->AllKeys) {
        SCOPED_TRACE(static_cast<int>(key));
        TypeParam::Press(key);
        this->Drain();
        for (const Key other : this->AllKeys) EXPECT_EQ(IsKeyHeld(other), other == key) << static_cast<int>(other);
        TypeParam::Release(key);
        this->Drain();
        EXPECT_FALSE(IsKeyHeld(key));
    }
}

// The release edge is remembered only for a key that a query saw down.
TYPED_TEST_P(BackendContract, AReleaseCountsOncePerPressSeenDown) {
    TypeParam::Press(Key::P);
    this->Drain();
    EXPECT_FALSE(WasKeyReleased(Key::P));  // seen down
    EXPECT_FALSE(WasKeyReleased(Key::P));
    TypeParam::Release(Key::P);
    this->Drain();
    EXPECT_TRUE(WasKeyReleased(Key::P));
    EXPECT_FALSE(WasKeyReleased(Key::P));

    // Pressed and released between two queries: never seen, no edge.
    TypeParam::Press(Key::Q);
    this->Drain();
    TypeParam::Release(Key::Q);
    this->Drain();
    EXPECT_FALSE(WasKeyReleased(Key::Q));

    // IsKeyHeld does not set the memory, and keys are independent.
    TypeParam::Press(Key::S);
    this->Drain();
    EXPECT_TRUE(IsKeyHeld(Key::S));
    EXPECT_FALSE(WasKeyReleased(Key::P));
    TypeParam::Release(Key::S);
    this->Drain();
    EXPECT_FALSE(WasKeyReleased(Key::S));
}

// A dialog closed by a key press leaves its release to the game window.
TYPED_TEST_P(BackendContract, AReleaseWithoutAPressIsHarmless) {
    TypeParam::Release(Key::Return);
    EXPECT_TRUE(this->Drain().empty());
    EXPECT_FALSE(IsKeyHeld(Key::Return));
    EXPECT_FALSE(WasKeyReleased(Key::Return));
    TypeParam::Press(Key::Return);
    this->Drain();
    EXPECT_TRUE(IsKeyHeld(Key::Return));
}

// Another window taking the keyboard is handed over as FocusLost and lets
// every key go: a key seen down before gives no release edge, whatever
// happened to it meanwhile, and the queries change nothing while the game
// window is not key.
TYPED_TEST_P(BackendContract, LosingTheKeyboardLetsEveryKeyGo) {
    TypeParam::Press(Key::P);
    this->Drain();
    ASSERT_FALSE(WasKeyReleased(Key::P));  // P seen down
    TypeParam::AnotherWindowBecomesKey();
    EXPECT_TRUE(this->Saw(this->Drain(), ShellEventKind::FocusLost));
    EXPECT_FALSE(IsKeyHeld(Key::P));
    EXPECT_FALSE(WasKeyReleased(Key::P));
    TypeParam::GameWindowBecomesKeyAgain();
    this->Drain();
    EXPECT_FALSE(IsKeyHeld(Key::P));
    EXPECT_FALSE(WasKeyReleased(Key::P));  // the release happened elsewhere
    TypeParam::Press(Key::Space);
    this->Drain();
    EXPECT_TRUE(IsKeyHeld(Key::Space)) << "keys work again";
}

TYPED_TEST_P(BackendContract, MinimisingIsHandedOverAndLetsEveryKeyGo) {
    TypeParam::Press(Key::Right);
    this->Drain();
    ASSERT_TRUE(IsKeyHeld(Key::Right));
    TypeParam::Minimise();
    EXPECT_TRUE(this->Saw(this->Drain(), ShellEventKind::Minimised));
    TypeParam::GameWindowBecomesKeyAgain();
    this->Drain();
    EXPECT_FALSE(IsKeyHeld(Key::Right));
}

REGISTER_TYPED_TEST_SUITE_P(BackendContract, OneRawEventIsHandedOverPerCall, PostedCommandsComeFirstInOrder,
                            KeyTableChangesOnlyWhenTheKeyIsHandedOver, EveryGameKeyIsTrackedAlone,
                            AReleaseCountsOncePerPressSeenDown, AReleaseWithoutAPressIsHarmless,
                            LosingTheKeyboardLetsEveryKeyGo, MinimisingIsHandedOverAndLetsEveryKeyGo);
