// The effect slot played through the real sound engine, run without a
// device so the mixed output can be read.
#include "platform/audio/engine.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sound/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Each test gets a fresh headless backend with the engine mixing into memory, and the sound
// switched on. TearDown switches it on again because two tests leave it off, and the setting would
// otherwise carry over.
class Playback : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        headless::EnableSoundEngine(true);
        // A failed ASSERT here skips the test body, so no test reads a mix that never started.
        ASSERT_TRUE(StartSoundOutput());
        SetSoundOn(true);
    }
    void TearDown() override {
        StopSoundOutput();
        headless::Reset();
        SetSoundOn(true);
    }
    // Loudest absolute value over the next frames of the mix.
    static float Peak(std::size_t frames) {
        // The mix holds one float per channel in each frame, so 2048 frames of two channels would
        // need 4096 floats.
        std::vector<float> out(frames * audio::EngineChannels());
        audio::ReadMixedFrames(out.data(), frames);
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        return peak;
    }
};

TEST_F(Playback, SoundOnPlaysTheLastEffect) {
    SynthesizeEffect(EffectSplash);
    EXPECT_TRUE(SlotHasSound(EffectSlot));
    PlayEffect(EffectSplash);
    EXPECT_EQ(audio::PlayingVoices(), 1);
    EXPECT_GT(Peak(2048), 0.01f);
}

TEST_F(Playback, SoundOffStillLoadsButPlaysNothing) {
    SetSoundOn(false);
    SynthesizeEffect(EffectSplash);
    EXPECT_TRUE(SlotHasSound(EffectSlot));
    PlayEffect(EffectSplash);
    EXPECT_EQ(audio::PlayingVoices(), 0);
    EXPECT_EQ(Peak(2048), 0.0f);
}

TEST_F(Playback, ANewEffectCutsOffTheSoundingOneEvenWithSoundOff) {
    SynthesizeEffect(EffectLevelCleared);
    PlayEffect(EffectLevelCleared);
    ASSERT_EQ(audio::PlayingVoices(), 1);
    SetSoundOn(false);
    SynthesizeEffect(EffectSplash);
    PlayEffect(EffectSplash);
    // No voice may remain: the level-cleared effect was stopped and the splash, with sound off,
    // did not start.
    EXPECT_EQ(audio::PlayingVoices(), 0);
    EXPECT_EQ(Peak(2048), 0.0f);
}

TEST_F(Playback, VolumeIsClampedToTheEngineRange) {
    struct Case {
        double volume;
        double sameAs;  // the volume it must sound like
    };
    const Case cases[] = {{250, 100}, {-20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        SynthesizeEffect(EffectSplash);
        PlayEffect(c.volume);
        const float got = Peak(4096);
        // Synthesizing the splash again puts the sound back at its start, so both peaks cover the
        // same 4096 frames and differ only by the volume passed.
        SynthesizeEffect(EffectSplash);
        PlayEffect(c.sameAs);
        const float want = Peak(4096);
        EXPECT_FLOAT_EQ(got, want);
    }
}

}  // namespace
