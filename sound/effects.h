// Sound effects: synthesis from (seed, mutation count) into the one effect
// slot of the sound engine, playback, and the table of the game's effects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Every pair of the table: the ten named effects and the four explosions.
inline constexpr EffectSpec EffectTable[14] = {
    EffectPause,        EffectOutOfCharges, EffectDrop,         EffectRestock,
    EffectSplash,       EffectLevelStart,   EffectExplosion[0], EffectExplosion[1],
    EffectExplosion[2], EffectExplosion[3], EffectDebris,       EffectLevelCleared,
    EffectExtraLife,    EffectTitle,
};

// The sound engine slot that holds the last effect synthesised.
constexpr int EffectSlot = 1;

// Reseeds the shared generator, draws the parameters, renders, builds the
// WAV image and loads it into the effect slot (silencing the old effect).
// Called for every effect the game makes: by the gameplay (through
// rules::Sound), the title screen, the pause and the level summary.
void SynthesizeEffect(std::uint32_t seed, int mutations);
inline void SynthesizeEffect(const EffectSpec& e) { SynthesizeEffect(e.seed, e.mutations); }
// Plays the effect slot at volume (0..100) when the sound switch is on.
void PlayEffect(double volume);
inline void PlayEffect(const EffectSpec& e) { PlayEffect(e.volume); }

// The sound switch: on at start-up; the shell flips it (the S key during
// play, the sound menu item). Off silences PlayEffect only: effects are
// still built, so the shared generator runs the same either way.
void SetSoundOn(bool on);
bool SoundOn();

// ---------------------------------------------------------------- memo
//
// An effect's image and the generator state it leaves are a pure function of
// (seed, mutation count), because the synthesis reseeds first. The memo
// renders every pair of the table once, on one background thread with a
// generator of its own; SynthesizeEffect of a remembered pair then restores
// the remembered generator state into gRandom and loads the remembered
// image, which is indistinguishable from rendering it again. Pairs not yet
// ready (and pairs outside the table) are rendered at once, as always.

// Starts the memo's thread (once; later calls do nothing). Called by
// RunProgram at start-up, once the sound output is started. The thread runs
// at a lower priority than the rest of the program and ends when every pair
// is remembered; an exit before that stops and joins it.
void StartEffectMemo();
// Blocks (sleeping) until the memo's thread has finished; true when every
// pair is remembered, false when the memo was never started or could not
// run.
bool WaitForEffectMemo();
// True when the memo holds (seed, mutations) ready for use.
bool EffectMemoHolds(std::uint32_t seed, int mutations);
// On by default; off makes SynthesizeEffect render every time.
void UseEffectMemo(bool on);

// Testing aid: called with every image SynthesizeEffect hands to the sound
// engine, just before it is loaded. An empty function removes it.
void ObserveEffectImages(std::function<void(const std::uint8_t* image, std::size_t length)> observer);
