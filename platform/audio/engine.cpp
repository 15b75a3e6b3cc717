// Placeholder until the sound engine lands.
#include "platform/audio/engine.h"
#include "platform/platform.h"
namespace audio {
bool StartEngine(bool) { return false; }
bool EngineRunning() { return false; }
std::size_t ReadMixedFrames(float*, std::size_t) { return 0; }
unsigned EngineChannels() { return 0; }
unsigned EngineSampleRate() { return 0; }
int PlayingVoices() { return 0; }
}  // namespace audio
bool LoadSoundFromImage(int, const std::uint8_t*, std::size_t) { return false; }
bool SlotHasSound(int) { return false; }
void ReleaseSound(int) {}
void SetSlotVolume(int, double) {}
void StartVoice(int, bool) {}
void StopSoundOutput() {}
