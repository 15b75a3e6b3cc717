// Control of the sound engine by the backends and the tests, and the
// engine's game-facing operations behind platform.h's sound services.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>

namespace audio {

// Starts the engine on the default output device (useDevice) or without any
// device, mixing only on request (tests). False when it cannot start; then
// every sound operation does nothing.
bool StartEngine(bool useDevice);
// Tests: the engine on a device of the audio library's null backend, which
// sounds nothing but runs and rests as a real output does.
bool StartEngineOnNullDevice();
bool EngineRunning();

// An output device plays only while there is something to play: it starts
// with the first voice after a silence (before the voice's first frame is
// mixed) and rests once no voice has sounded for RestAfterMs, so a silent
// game keeps no audio thread, and no sound server, awake. The engine cannot
// stop its device from the device's own thread, so it asks its backend to
// call RestWhenSilent: the backend registers a function (its event loop's
// timer) that the engine calls with the delay in milliseconds whenever it
// wants that call. Without one the device runs until RestWhenSilent is
// called.
inline constexpr int RestAfterMs = 1000;
void AskForRestCalls(void (*callLater)(int delayMs));
// Stops the device when no voice has sounded for RestAfterMs; otherwise
// asks to be called again when that may be so. A device that has asked for
// no frame for RestAfterMs is lost (its sound server went away): it is
// stopped with its voices and opened again for the next voice. Called by
// the backend's timer (and by tests).
void RestWhenSilent();
// The output device is running (false without a device).
bool DeviceRunning();
// Device-less engine only: mixes the next frameCount frames (interleaved,
// engine channel count) into out; returns the frames produced.
std::size_t ReadMixedFrames(float* out, std::size_t frameCount);
unsigned EngineChannels();
unsigned EngineSampleRate();
// Voices currently playing.
int PlayingVoices();

// The sound services of platform.h marked `audio` in service_list.h (all
// but StartSoundOutput, which each backend makes from StartEngine); each
// backend's table points at them.
#define ZV_OWN_SERVICES_audio
#include "platform/own_services.h"

}  // namespace audio
