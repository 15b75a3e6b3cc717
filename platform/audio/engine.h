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
bool EngineRunning();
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
