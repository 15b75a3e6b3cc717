/*
 * Renders sound effects from their seed and mutation count and checks the resulting WAVE images
 * byte by byte: header fields, first samples, length and peak level. The first tests call the
 * renderer directly with a generator of their own. The later ones go through SynthesizeEffect,
 * which works on the global generator, and catch the image it produces with an observer. Those
 * tests also compare the state the generator is left in, because later draws from it depend on
 * that state.
 */
#include "sound/effects.h"
#include "sound/image.h"
#include "sound_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Starts from a new generator on each call, so the image depends on the spec alone and can serve
// as the reference for the SynthesizeEffect tests. The facts are copied out only when the caller
// passes a place for them.
std::vector<std::uint8_t> ImageOf(const EffectSpec& e, EffectFacts* facts = nullptr) {
    RandomGenerator g;
    std::vector<std::uint8_t> image;
    const EffectFacts f = MakeEffectImage(g, e.seed, e.mutations, image);
    if (facts != nullptr) *facts = f;
    return image;
}

// Takes exactly four bytes with no terminator needed; the image must reach at least to at + 4.
std::string Tag(const std::vector<std::uint8_t>& image, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(image.data() + at), 4);
}

TEST(EffectImage, SplashHeaderAndFirstSamples) {
    const std::vector<std::uint8_t> image = ImageOf(EffectSplash);
    // Asserted before the fixed offsets below are read. The size is a 46-byte header plus 10192
    // bytes of samples, and the RIFF length leaves out its own first 8 bytes: 10238 - 8 = 10230.
    ASSERT_EQ(image.size(), 10238u);
    EXPECT_EQ(Tag(image, 0), "RIFF");
    EXPECT_EQ(ImageU32(image, 4), 10230u);
    EXPECT_EQ(Tag(image, 8), "WAVE");
    EXPECT_EQ(Tag(image, 12), "fmt ");
    EXPECT_EQ(ImageU32(image, 16), 18u);
    EXPECT_EQ(ImageU16(image, 20), 1u);
    EXPECT_EQ(ImageU16(image, 22), 1u);
    EXPECT_EQ(ImageU32(image, 24), 44100u);
    EXPECT_EQ(ImageU32(image, 28), 88200u);
    EXPECT_EQ(ImageU16(image, 32), 2u);
    EXPECT_EQ(ImageU16(image, 34), 16u);
    EXPECT_EQ(ImageU16(image, 36), 0u);
    EXPECT_EQ(Tag(image, 38), "data");
    EXPECT_EQ(ImageU32(image, 42), 10192u);
    const int first[] = {5, 36, 48, 23, 34, 92, 105, 64};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ImageSample(image, i), first[i]) << i;
}

TEST(EffectImage, OutOfChargesFirstSamples) {
    const std::vector<std::uint8_t> image = ImageOf(EffectOutOfCharges);
    EXPECT_EQ(ImageU32(image, 42), 24782u);
    ASSERT_EQ(image.size(), 46u + 24782u);
    const int first[] = {0, 2, 11, 27, 57, 107, 180, 280};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ImageSample(image, i), first[i]) << i;
}

// Expected facts of one effect. The effect is held by reference, so a row must not outlive the
// spec it names.
struct TableRow {
    const EffectSpec& effect;
    int wave;
    int subSamples;
    std::size_t samples;
};

// Every effect of the game: wave, sub-samples and length, and an image that
// peaks at exactly 32000 and never beyond.
TEST(EffectImage, EveryEffectOfTheTable) {
    const TableRow rows[] = {
        {EffectPause, SineWave, 9, 166226},
        {EffectOutOfCharges, SquareWave, 7, 12391},
        {EffectDrop, SawtoothWave, 17, 31738},
        {EffectRestock, SawtoothWave, 8, 33893},
        {EffectSplash, SawtoothWave, 7, 5096},
        {EffectLevelStart, SineWave, 8, 75372},
        {EffectExplosion[0], NoiseWave, 4, 32785},
        {EffectExplosion[1], NoiseWave, 4, 25503},
        {EffectExplosion[2], NoiseWave, 9, 56633},
        {EffectExplosion[3], NoiseWave, 10, 56262},
        {EffectDebris, NoiseWave, 16, 36580},
        {EffectLevelCleared, SawtoothWave, 17, 105213},
        {EffectExtraLife, SquareWave, 10, 34070},
        {EffectTitle, SquareWave, 5, 83714},
    };
    for (const TableRow& row : rows) {
        EffectFacts facts;
        const std::vector<std::uint8_t> image = ImageOf(row.effect, &facts);
        EXPECT_EQ(facts.waveShape, row.wave) << row.effect.name;
        EXPECT_EQ(facts.subSampleCount, row.subSamples) << row.effect.name;
        EXPECT_EQ(facts.samples, row.samples) << row.effect.name;
        // Two bytes a sample after the header: the 5096 samples of the splash give 46 + 10192 =
        // 10238 bytes.
        ASSERT_EQ(image.size(), 46 + 2 * row.samples) << row.effect.name;
        EXPECT_EQ(ImageU32(image, 42), 2 * row.samples) << row.effect.name;
        EXPECT_EQ(ImageU32(image, 4), 38 + 2 * row.samples) << row.effect.name;
        int loudest = 0;
        for (std::size_t i = 0; i < row.samples; ++i) {
            loudest = std::max(loudest, std::abs(ImageSample(image, i)));
        }
        // Equality checks both sides: a sample beyond the peak fails, and so does an image that
        // never reaches full scale.
        EXPECT_EQ(loudest, 32000) << row.effect.name;
    }
}

TEST(EffectImage, SamplesAreDividedByThePeakThenScaledAndTruncated) {
    EffectSamples samples;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    samples.values = {0.5, -1.5, nan, 1.0 / 3, -1.0 / 3, 0.0, 1.4999999};
    samples.maximum = 1.4999999;
    samples.minimum = -1.5;  // the larger magnitude is the peak
    const std::vector<std::uint8_t> image = BuildEffectImage(samples);
    ASSERT_EQ(image.size(), 46u + 14u);
    const int expected[] = {
        static_cast<int>((0.5 / 1.5) * 32000),  // 10666, not rounded up
        -32000,
        0,  // undefined
        static_cast<int>(((1.0 / 3) / 1.5) * 32000),
        -static_cast<int>(((1.0 / 3) / 1.5) * 32000),  // toward zero, not down
        0,
        static_cast<int>((1.4999999 / 1.5) * 32000),
    };
    // Literal values, so that the expectations do not rest only on the formula they were computed
    // with. Rounding down would give -7112 for the second.
    EXPECT_EQ(expected[0], 10666);
    EXPECT_EQ(expected[4], -7111);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(ImageSample(image, i), expected[i]) << i;
}

// ------------------------------------------------------------ SynthesizeEffect

struct Captured {
    // Full copies in call order, so they stay valid whatever happens to the observed buffer.
    std::vector<std::vector<std::uint8_t>> images;
};

// Turns the memo off so that SynthesizeEffect has to render, and records each image it reports.
// The memo switch, the observer and the sound setting are shared by the whole program, so TearDown
// puts them back for the tests that follow.
class SynthesizeEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseEffectMemo(false);
        ObserveEffectImages([this](const std::uint8_t* image, std::size_t length) {
            captured.images.emplace_back(image, image + length);
        });
        savedSoundOn = SoundOn();
    }
    void TearDown() override {
        // The observer holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        ObserveEffectImages({});
        UseEffectMemo(true);
        SetSoundOn(savedSoundOn);
    }
    Captured captured;
    bool savedSoundOn = true;
};

// Runs with sound on and off: the image and the generator's final state must be the same, so
// muting cannot change later random numbers.
TEST_F(SynthesizeEffectTest, LoadsTheImageAndLeavesTheGeneratorAsTheRenderingDid) {
    for (bool soundOn : {true, false}) {
        SetSoundOn(soundOn);
        // Both passes share one fixture; without this the second would count two images.
        captured.images.clear();
        gRandom = SeededAndAdvanced(999, 5);  // whatever came before
        SynthesizeEffect(EffectOutOfCharges);
        ASSERT_EQ(captured.images.size(), 1u);
        EXPECT_EQ(captured.images[0], ImageOf(EffectOutOfCharges));
        // The end state is counted from the effect's seed, 59 draws on, and not from the state set
        // above.
        EXPECT_EQ(gRandom, SeededAndAdvanced(EffectOutOfCharges.seed, 59));
    }
}

// The draw between the calls must not show in the second image, and two captures prove that the
// second call did not skip its work.
TEST_F(SynthesizeEffectTest, EveryCallSynthesisesAgain) {
    SynthesizeEffect(EffectSplash);
    drawRandom(1000);
    SynthesizeEffect(EffectSplash);
    ASSERT_EQ(captured.images.size(), 2u);
    EXPECT_EQ(captured.images[0], captured.images[1]);
}

TEST_F(SynthesizeEffectTest, AFreshGeneratorEndsAsIfSeeded) {
    gRandom = RandomGenerator{};
    SynthesizeEffect(EffectSplash);
    RandomGenerator expected;
    std::vector<std::uint8_t> image;
    // The reference rendering runs on a separate generator, so its end state can be compared with
    // the global one.
    MakeEffectImage(expected, EffectSplash.seed, EffectSplash.mutations, image);
    EXPECT_TRUE(gRandom.initialised);
    EXPECT_EQ(gRandom, expected);
    ASSERT_EQ(captured.images.size(), 1u);
    EXPECT_EQ(captured.images[0], image);
}

}  // namespace
