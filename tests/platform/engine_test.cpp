// The sound engine without a device: what the mixer produces.
#include "platform/audio/engine.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, the order RIFF files use, whatever the host's own order.
void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
// Reads four characters without looking for a terminator, so a tag must be at least that long.
void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// Tag 1 is integer PCM and tag 3 is IEEE float. The default rate equals the engine's, so one
// sample becomes one mixed frame and tests can compare values directly.
struct Format {
    unsigned tag = 1;
    unsigned channels = 1;
    std::uint32_t rate = 44100;
    unsigned bits = 16;
};

// A RIFF/WAVE image: the format chunk (18 bytes, as the game writes it),
// any extra chunks, then the data chunk.
Bytes Image(const Format& f, const Bytes& data, const std::vector<std::pair<std::string, Bytes>>& extra = {}) {
    Bytes b;
    PutTag(b, "RIFF");
    Put32(b, 0);  // patched below
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    // The usual 16 bytes plus the two-byte extension size written last. The data tag then starts
    // at offset 38 and the samples at 46 when there are no extra chunks; the refused images below
    // rely on these offsets.
    Put32(b, 18);
    Put16(b, f.tag);
    Put16(b, f.channels);
    Put32(b, f.rate);
    // Bytes per second, then bytes per frame: 88200 and 2 for the default format.
    Put32(b, f.rate * f.channels * f.bits / 8);
    Put16(b, f.channels * f.bits / 8);
    Put16(b, f.bits);
    Put16(b, 0);
    for (const auto& [tag, body] : extra) {
        PutTag(b, tag.c_str());
        Put32(b, static_cast<std::uint32_t>(body.size()));
        b.insert(b.end(), body.begin(), body.end());
        // RIFF chunks start on even offsets. The padding byte is not counted in the chunk's size,
        // so a body of 5 bytes takes 6.
        if (body.size() % 2) b.push_back(0);
    }
    PutTag(b, "data");
    Put32(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // The RIFF size leaves out its own tag and size field, hence the 8.
    std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);  // little-endian host
    return b;
}

Bytes Pcm16(const std::vector<std::int16_t>& samples) {
    Bytes b;
    for (std::int16_t s : samples) Put16(b, static_cast<std::uint16_t>(s));
    return b;
}

Bytes Mono16(const std::vector<std::int16_t>& samples) { return Image(Format{}, Pcm16(samples)); }

// Neighbouring samples differ, so a voice that starts late or skips a frame shows up. The values
// stay in the 16-bit range up to n = 1592; 1000 samples run from -15000 to 14970.
std::vector<std::int16_t> Ramp(int n) {
    std::vector<std::int16_t> s(n);
    for (int i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>(i * 30 - 15000);
    return s;
}

std::vector<std::int16_t> Constant(int n, std::int16_t v) { return std::vector<std::int16_t>(n, v); }

// The value the mixer should give for a 16-bit sample at full volume: 16384 becomes 0.5 and -32768
// becomes -1.
float F(std::int16_t s) { return static_cast<float>(s) / 32768.0f; }

// Runs the real mixer with no device: nothing is consumed until a test reads frames with Mix, so
// each test decides exactly how far the voices have advanced.
class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        // Must come before StartSoundOutput, which fails in the headless backend without it.
        headless::EnableSoundEngine(true);
        ASSERT_TRUE(StartSoundOutput());
        // Mix assumes interleaved stereo, and the frame counts in the tests assume this rate.
        ASSERT_EQ(audio::EngineChannels(), 2u);
        ASSERT_EQ(audio::EngineSampleRate(), 44100u);
    }
    void TearDown() override { headless::Reset(); }

    bool Load(int slot, const Bytes& image) { return LoadSoundFromImage(slot, image.data(), image.size()); }

    // The next n frames of the mix, left channel; checks that the right
    // channel matches (a mono sound plays centred).
    std::vector<float> Mix(std::size_t n) {
        // The fill value lies outside the normal sample range, so frames the mixer failed to write
        // are not mistaken for silence.
        std::vector<float> out(n * 2, -9.0f);
        EXPECT_EQ(audio::ReadMixedFrames(out.data(), n), n);
        std::vector<float> left(n);
        for (std::size_t i = 0; i < n; ++i) {
            left[i] = out[2 * i];
            EXPECT_FLOAT_EQ(out[2 * i + 1], out[2 * i]) << "frame " << i;
        }
        return left;
    }

    static void ExpectSilence(const std::vector<float>& mix) {
        for (std::size_t i = 0; i < mix.size(); ++i) ASSERT_EQ(mix[i], 0.0f) << "frame " << i;
    }
};

// Follows one voice past its end: 1000 frames of sound, then exact zeros, with the slot still
// loaded.
TEST_F(Engine, AVoicePlaysOnceFromTheStart) {
    auto samples = Ramp(1000);
    ASSERT_TRUE(Load(1, Mono16(samples)));
    EXPECT_TRUE(SlotHasSound(1));
    ExpectSilence(Mix(64));  // loading plays nothing
    StartVoice(1, true);
    EXPECT_EQ(audio::PlayingVoices(), 1);
    auto mix = Mix(1500);
    for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(mix[i], F(samples[i])) << "frame " << i;
    for (int i = 1000; i < 1500; ++i) ASSERT_EQ(mix[i], 0.0f) << "frame " << i;
    EXPECT_EQ(audio::PlayingVoices(), 0);  // a finished voice frees its place
    ExpectSilence(Mix(2000));
    EXPECT_TRUE(SlotHasSound(1));  // the sound stays loaded

    // A second start plays it again from its start, over a voice already
    // playing it.
    StartVoice(1, true);
    Mix(100);
    StartVoice(1, true);
    EXPECT_EQ(audio::PlayingVoices(), 2);
    mix = Mix(10);
    // The first voice has already given 100 frames, so its sample 100 + i is added to the new
    // voice's sample i.
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(mix[i], F(samples[100 + i]) + F(samples[i]));
}

// Passing false ends both earlier voices of the slot. If either went on, the mix would be a sum
// instead of the bare start of the ramp.
TEST_F(Engine, WithoutKeepingEarlierVoicesTheyStopFirst) {
    auto samples = Ramp(1000);
    ASSERT_TRUE(Load(1, Mono16(samples)));
    StartVoice(1, true);
    StartVoice(1, true);
    Mix(100);
    StartVoice(1, false);
    EXPECT_EQ(audio::PlayingVoices(), 1);
    auto mix = Mix(10);
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(mix[i], F(samples[i]));
}

// The gain is the volume divided by 100, kept within 0 to 1: 62.5 gives 0.625, 150 gives 1 and -5
// gives 0.
TEST_F(Engine, GainFollowsTheSlotVolume) {
    const std::int16_t v = 16384;  // 0.5
    ASSERT_TRUE(Load(1, Mono16(Constant(4000, v))));
    struct Case {
        double volume;
        float gain;
    };
    const Case cases[] = {{100, 1.0f}, {30, 0.3f}, {0, 0.0f}, {150, 1.0f}, {-5, 0.0f}, {62.5, 0.625f}};
    for (const auto& c : cases) {
        SetSlotVolume(1, c.volume);
        // Stops the voice of the case before, which would otherwise add to the level.
        StartVoice(1, false);
        auto mix = Mix(8);
        for (float x : mix) EXPECT_FLOAT_EQ(x, 0.5f * c.gain) << "volume " << c.volume;
    }

    // A change applies at once to the voice already playing.
    SetSlotVolume(1, 100);
    StartVoice(1, false);
    EXPECT_FLOAT_EQ(Mix(4)[3], 0.5f);
    SetSlotVolume(1, 40);
    // The first frame after the change already has the new gain, 0.5 * 0.4 = 0.2, with no fade.
    EXPECT_FLOAT_EQ(Mix(4)[0], 0.2f);

    // Loading sets the volume back to 100.
    ASSERT_TRUE(Load(1, Mono16(Constant(100, v))));
    StartVoice(1, true);
    EXPECT_FLOAT_EQ(Mix(1)[0], 0.5f);
}

// Loading into a slot that is playing ends its voices but leaves the other slots alone. The level
// falls from 2 * 1000 + 2000 to 2000, in sample units.
TEST_F(Engine, AReloadSilencesTheOldVoices) {
    ASSERT_TRUE(Load(1, Mono16(Constant(5000, 1000))));
    ASSERT_TRUE(Load(2, Mono16(Constant(5000, 2000))));
    StartVoice(1, true);
    StartVoice(1, true);
    StartVoice(2, true);
    EXPECT_FLOAT_EQ(Mix(10)[9], 2 * F(1000) + F(2000));
    auto fresh = Ramp(50);
    ASSERT_TRUE(Load(1, Mono16(fresh)));
    EXPECT_EQ(audio::PlayingVoices(), 1);  // only slot 2's voice
    auto mix = Mix(10);
    for (float x : mix) EXPECT_FLOAT_EQ(x, F(2000));
    StartVoice(1, true);
    mix = Mix(10);
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(mix[i], F(fresh[i]) + F(2000));
}

// A release also ends the slot's voices at once. Later calls on the empty slot are ignored and do
// not disturb slot 3.
TEST_F(Engine, AReleaseEmptiesTheSlot) {
    ASSERT_TRUE(Load(1, Mono16(Constant(5000, 1000))));
    ASSERT_TRUE(Load(3, Mono16(Constant(5000, 3000))));
    StartVoice(1, true);
    StartVoice(3, true);
    Mix(10);
    ReleaseSound(1);
    EXPECT_FALSE(SlotHasSound(1));
    EXPECT_TRUE(SlotHasSound(3));
    EXPECT_FLOAT_EQ(Mix(1)[0], F(3000));
    StartVoice(1, true);   // nothing to play
    SetSlotVolume(1, 50);  // nothing to set
    EXPECT_EQ(audio::PlayingVoices(), 1);
    ReleaseSound(1);  // twice is harmless
    ReleaseSound(7);  // never loaded
    EXPECT_FLOAT_EQ(Mix(1)[0], F(3000));
}

// Starts beyond the limit do not raise the voice count. The sample is small so that even 64 voices
// add up to only 6400 / 32768, about 0.2.
TEST_F(Engine, AtMost64VoicesAndFinishedVoicesFreeTheirPlaces) {
    const std::int16_t v = 100;
    ASSERT_TRUE(Load(1, Mono16(Constant(2000, v))));
    for (int i = 0; i < 70; ++i) StartVoice(1, true);
    EXPECT_EQ(audio::PlayingVoices(), SoundVoiceCount);
    // Adding many floats rounds a little, so the sum is compared with a tolerance.
    EXPECT_NEAR(Mix(1)[0], SoundVoiceCount * F(v), 1e-5);
    // One frame of 2000 has been read, so 2100 more carry every voice past its end.
    Mix(2100);
    EXPECT_EQ(audio::PlayingVoices(), 0);
    for (int i = 0; i < 3; ++i) StartVoice(1, true);
    EXPECT_EQ(audio::PlayingVoices(), 3);
    EXPECT_NEAR(Mix(1)[0], 3 * F(v), 1e-6);
}

// A failed load must change nothing: the slot keeps its sound and the voice already playing goes
// on.
TEST_F(Engine, ARefusedImageLeavesTheSlotAsItWas) {
    auto good = Mono16(Constant(5000, 1000));
    ASSERT_TRUE(Load(1, good));
    StartVoice(1, true);
    Mix(10);

    // Copies the good image and changes one byte, so each such case differs from a valid file in
    // one place.
    auto with = [&](std::size_t at, std::uint8_t byte) {
        Bytes b = good;
        b[at] = byte;
        return b;
    };
    // The data chunk still claims its full size, now two bytes more than the image holds.
    Bytes truncated(good.begin(), good.end() - 2);
    Bytes headerOnly(good.begin(), good.begin() + 46);  // data chunk claims 10000 bytes
    Bytes noData = Image(Format{}, {});
    noData[38] = 'x';  // the data chunk renamed: no data chunk at all
    // Offset 18 is the third byte of the format chunk's size, so 1 there adds 65536 to the 18
    // already present.
    Bytes fmtTooLong = with(18, 0x01);  // 65554 bytes claimed
    const std::pair<const char*, Bytes> refused[] = {
        {"no RIFF", with(0, 'X')},
        {"no fmt", with(12, 'F')},
        {"truncated data", truncated},
        {"header only", headerOnly},
        {"no data chunk", noData},
        {"format chunk beyond the end", fmtTooLong},
        {"format chunk too short", with(16, 8)},
        {"empty", {}},
        {"tag 2", Image(Format{2, 1, 44100, 16}, Pcm16({1, 2}))},
        {"12 bits", Image(Format{1, 1, 44100, 12}, Pcm16({1, 2}))},
        {"float 16", Image(Format{3, 1, 44100, 16}, Pcm16({1, 2}))},
        {"float 64", Image(Format{3, 1, 44100, 64}, Bytes(16, 0))},
        {"no channels", Image(Format{1, 0, 44100, 16}, Pcm16({1, 2}))},
        {"rate 0", Image(Format{1, 1, 0, 16}, Pcm16({1, 2}))},
    };
    // The voice count is checked after each refusal, so a load that stopped the voice before
    // finding the error would be caught.
    for (const auto& [name, image] : refused) {
        EXPECT_FALSE(LoadSoundFromImage(1, image.data(), image.size())) << name;
        EXPECT_TRUE(SlotHasSound(1)) << name;
        EXPECT_EQ(audio::PlayingVoices(), 1) << name;
    }
    EXPECT_FALSE(LoadSoundFromImage(1, nullptr, 100));
    // A refused image does not fill an empty slot either.
    EXPECT_FALSE(Load(4, with(0, 'X')));
    EXPECT_FALSE(SlotHasSound(4));
    EXPECT_FLOAT_EQ(Mix(1)[0], F(1000));  // the old voice plays on
}

// Every accepted sample type must come out at the same level, and a mono sound must reach both
// channels equally.
TEST_F(Engine, AcceptedFormats) {
    // Each image holds two frames of 0.5 (left) / -0.25 (right when stereo).
    auto repeat = [](Bytes frame) {
        Bytes b = frame;
        b.insert(b.end(), frame.begin(), frame.end());
        return b;
    };
    struct Case {
        const char* name;
        Bytes image;
        float left, right;
        // Only the 8-bit case widens this. Its samples are unsigned around 128, so 192 stands for
        // (192 - 128) / 128 = 0.5.
        double tolerance = 1e-6;
    };
    Bytes f32Half(4), f32Quarter(4);
    float half = 0.5f, quarter = -0.25f;
    std::memcpy(f32Half.data(), &half, 4);
    std::memcpy(f32Quarter.data(), &quarter, 4);
    Bytes f32Frame = f32Half;
    f32Frame.insert(f32Frame.end(), f32Quarter.begin(), f32Quarter.end());
    // The integer samples are little-endian: 0x00, 0x40 is 16384, or 0.5, and 0x00, 0xE0 is -8192,
    // or -0.25. The LIST body of 5 bytes also checks that the reader steps over the padding byte.
    const Case cases[] = {
        {"u8", Image(Format{1, 1, 44100, 8}, repeat({192})), 0.5f, 0.5f, 0.01},
        {"s16", Image(Format{1, 1, 44100, 16}, repeat({0x00, 0x40})), 0.5f, 0.5f},
        {"s24", Image(Format{1, 1, 44100, 24}, repeat({0x00, 0x00, 0x40})), 0.5f, 0.5f},
        {"s32", Image(Format{1, 1, 44100, 32}, repeat({0x00, 0x00, 0x00, 0x40})), 0.5f, 0.5f},
        {"f32", Image(Format{3, 1, 44100, 32}, repeat(f32Half)), 0.5f, 0.5f},
        {"stereo s16", Image(Format{1, 2, 44100, 16}, repeat({0x00, 0x40, 0x00, 0xE0})), 0.5f, -0.25f},
        {"stereo f32", Image(Format{3, 2, 44100, 32}, repeat(f32Frame)), 0.5f, -0.25f},
        {"chunks before data", Image(Format{}, repeat({0x00, 0x40}), {{"LIST", Bytes(5, 'x')}, {"fact", Bytes(4, 0)}}),
         0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(LoadSoundFromImage(1, c.image.data(), c.image.size())) << c.name;
        StartVoice(1, true);
        // Room for four stereo frames, twice the length of the sound, so index 4 is the left
        // channel just after its end.
        float out[8];
        ASSERT_EQ(audio::ReadMixedFrames(out, 4), 4u);
        EXPECT_NEAR(out[0], c.left, c.tolerance) << c.name;
        EXPECT_NEAR(out[1], c.right, c.tolerance) << c.name;
        EXPECT_NEAR(out[2], c.left, c.tolerance) << c.name;
        EXPECT_EQ(out[4], 0.0f) << c.name;  // two frames only
    }
}

TEST_F(Engine, ASoundPlaysAtItsOwnRate) {
    // 441 frames at 22050 Hz last 20 ms: about 882 frames of the 44100 Hz mix.
    ASSERT_TRUE(Load(1, Image(Format{1, 1, 22050, 16}, Pcm16(Constant(441, 8000)))));
    StartVoice(1, true);
    auto mix = Mix(1200);
    std::size_t sounding = 0;
    for (float x : mix) sounding += x != 0.0f;
    // The converted length need not be exact, because the resampler may add or lose a few frames
    // at the edges.
    EXPECT_NEAR(static_cast<double>(sounding), 882.0, 8.0);
    // Frame 400 is well inside the sound, where a constant input must keep its level.
    EXPECT_NEAR(mix[400], F(8000), 1e-4);
}

// On a device (the null backend's, which runs a device thread as a real
// output does): the device runs only from a voice's start until a moment
// after the last voice has ended, and the engine asks for the call that
// puts it to rest.
class EngineOnDevice : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        asked.clear();
        ASSERT_TRUE(audio::StartEngineOnNullDevice());
        audio::AskForRestCalls([](int delayMs) { asked.push_back(delayMs); });
    }
    void TearDown() override { headless::Reset(); }

    static inline std::vector<int> asked;
};

TEST_F(EngineOnDevice, TheDeviceRunsFromAVoiceUntilAfterTheLastOneEnds) {
    // 4410 frames at 44100 Hz: 100 ms.
    auto image = Mono16(Constant(4410, 1000));
    ASSERT_TRUE(LoadSoundFromImage(1, image.data(), image.size()));
    SetSlotVolume(1, 50);
    EXPECT_FALSE(audio::DeviceRunning()) << "loading starts nothing";
    audio::RestWhenSilent();
    EXPECT_TRUE(asked.empty());

    // The sound's length, then the rest delay, both from the voice's start:
    // less the time the test took since then (a busy machine's), no more.
    const auto started = std::chrono::steady_clock::now();
    const auto sinceStart = [started] {
        return static_cast<int>(
            std::chrono::ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    };
    StartVoice(1, true);
    EXPECT_TRUE(audio::DeviceRunning());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_GE(asked[0], audio::RestAfterMs + 100 - sinceStart());
    EXPECT_LE(asked[0], audio::RestAfterMs + 101);

    // Asked too early (a voice still sounding, or the delay not over), the
    // device goes on and the engine asks again for the time left.
    audio::RestWhenSilent();
    EXPECT_TRUE(audio::DeviceRunning());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_LE(asked[1], asked[0]);
    EXPECT_GE(asked[1], audio::RestAfterMs + 100 - sinceStart());

    // A second voice keeps it running; only a call once both have ended
    // and the delay is over puts it to rest.
    StartVoice(1, true);
    EXPECT_EQ(asked.size(), 2u) << "a running device asks nothing more";
    std::this_thread::sleep_for(std::chrono::milliseconds(audio::RestAfterMs + 150));
    audio::RestWhenSilent();
    EXPECT_FALSE(audio::DeviceRunning());
    EXPECT_EQ(audio::PlayingVoices(), 0);
    EXPECT_EQ(asked.size(), 2u);

    // The next voice wakes it, with the slot's sound and volume as they were.
    EXPECT_TRUE(SlotHasSound(1));
    StartVoice(1, true);
    EXPECT_TRUE(audio::DeviceRunning());
    EXPECT_EQ(audio::PlayingVoices(), 1);
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(EngineOnDevice, NothingPlayedLeavesTheDeviceAtRest) {
    auto image = Mono16(Constant(10, 1000));
    ASSERT_TRUE(LoadSoundFromImage(1, image.data(), image.size()));
    auto empty = Mono16({});
    ASSERT_TRUE(LoadSoundFromImage(2, empty.data(), empty.size()));
    StartVoice(2, true);  // no frames: no voice
    ReleaseSound(1);
    StartVoice(1, true);  // an empty slot
    EXPECT_FALSE(audio::DeviceRunning());
    EXPECT_TRUE(asked.empty());
}

// Uses no fixture, because Engine would start the output first. With no engine running, loads
// fail, the other calls are ignored and a read gives no frames.
TEST(EngineStopped, EveryOperationDoesNothing) {
    headless::Reset();
    EXPECT_FALSE(StartSoundOutput());  // no device in the headless backend
    EXPECT_FALSE(audio::EngineRunning());
    auto image = Mono16(Constant(10, 1));
    EXPECT_FALSE(LoadSoundFromImage(1, image.data(), image.size()));
    EXPECT_FALSE(SlotHasSound(1));
    SetSlotVolume(1, 50);
    StartVoice(1, true);
    ReleaseSound(1);
    StopSoundOutput();
    EXPECT_EQ(audio::PlayingVoices(), 0);
    float out[4];
    EXPECT_EQ(audio::ReadMixedFrames(out, 2), 0u);

    // Stopping the output releases every sound.
    headless::EnableSoundEngine(true);
    // The same call that failed above succeeds once the headless engine is enabled.
    ASSERT_TRUE(StartSoundOutput());
    ASSERT_TRUE(LoadSoundFromImage(1, image.data(), image.size()));
    StartVoice(1, true);
    StopSoundOutput();
    EXPECT_FALSE(audio::EngineRunning());
    EXPECT_FALSE(SlotHasSound(1));
    // Starting again gives an empty engine: a sound loaded before the stop has to be loaded anew.
    ASSERT_TRUE(StartSoundOutput());
    EXPECT_FALSE(SlotHasSound(1));
    // The reset also stops the engine just started, so it does not run on into another test.
    headless::Reset();
    EXPECT_FALSE(audio::EngineRunning());
}

}  // namespace
