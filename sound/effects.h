// Sound effects: synthesis from (seed, mutation count) into the one effect
// slot of the sound engine, playback, and the table of the game's effects.
#pragma once

#include <cstdint>
#include <vector>

struct EffectSpec {
    const char* name;
    std::uint32_t seed;
    int mutations;
    double volume;
};

inline constexpr EffectSpec EffectPause{"EffectPause", 1820064337u, 2, 30};
inline constexpr EffectSpec EffectOutOfCharges{"EffectOutOfCharges", 123304699u, 0, 40};
inline constexpr EffectSpec EffectDrop{"EffectDrop", 1360767609u, 9, 30};
inline constexpr EffectSpec EffectRestock{"EffectRestock", 847672968u, 1, 40};
inline constexpr EffectSpec EffectSplash{"EffectSplash", 895488613u, 8, 25};
inline constexpr EffectSpec EffectLevelStart{"EffectLevelStart", 460999250u, 9, 40};
// EffectExplosion: variant v = drawRandom(7) picks EffectExplosion[v / 2].
inline constexpr EffectSpec EffectExplosion[4] = {
    {"EffectExplosion0", 2136092328u, 8, 30},
    {"EffectExplosion1", 2082711692u, 1, 30},
    {"EffectExplosion2", 674566779u, 2, 30},
    {"EffectExplosion3", 341609009u, 7, 30},
};
inline constexpr EffectSpec EffectDebris{"EffectDebris", 583730979u, 9, 30};
inline constexpr EffectSpec EffectLevelCleared{"EffectLevelCleared", 328695559u, 1, 30};
inline constexpr EffectSpec EffectExtraLife{"EffectExtraLife", 672956787u, 10, 40};
inline constexpr EffectSpec EffectTitle{"EffectTitle", 755280515u, 5, 60};

// The sound engine slot that holds the last effect synthesised.
constexpr int EffectSlot = 1;

// Reseeds the shared generator, draws the parameters, renders, builds the
// WAV image and loads it into the effect slot (silencing the old effect).
void SynthesizeEffect(std::uint32_t seed, int mutations);
inline void SynthesizeEffect(const EffectSpec& e) { SynthesizeEffect(e.seed, e.mutations); }
// Plays the effect slot at volume (0..100) when sound is on.
void PlayEffect(double volume);
inline void PlayEffect(const EffectSpec& e) { PlayEffect(e.volume); }
