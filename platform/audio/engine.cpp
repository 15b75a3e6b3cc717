// The sound engine on miniaudio: slots holding copied PCM data, up to 64
// voices mixed by the engine (on the device's thread, or on request when
// there is no device). A device runs only while something plays (see
// RestWhenSilent).
//
// Everything here is called from the main thread. The audio thread only
// reads a voice's data through its miniaudio sound; a voice is always
// uninitialised (which detaches it from the mixer) before the data it reads
// is freed.
#include "platform/audio/engine.h"

#include "platform/platform.h"

#include <miniaudio.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <vector>

namespace {

// Rate and channels of the device-less engine used by tests.
constexpr ma_uint32 NoDeviceSampleRate = 44100;
constexpr ma_uint32 NoDeviceChannels = 2;

struct Sound {
    std::vector<std::uint8_t> data;
    ma_format format = ma_format_unknown;
    ma_uint32 channels = 0;
    ma_uint32 sampleRate = 0;
    ma_uint64 frames = 0;
    double volume = 100.0;
};

struct Voice {
    bool inUse = false;
    int slot = 0;
    ma_audio_buffer_ref source{};
    ma_sound sound{};
};

using Clock = std::chrono::steady_clock;

struct Engine {
    // The null backend's for StartEngineOnNullDevice, or the device's
    // backend's once a lost device is opened again.
    ma_context context{};
    bool ownsContext = false;
    ma_engine engine{};
    bool engineOpen = false;  // false while a lost device cannot be opened again
    bool hasDevice = false;
    ma_backend backend = ma_backend_null;  // the device's
    // The device stopped asking for frames (its sound server went away):
    // it is opened again for the next voice.
    bool deviceLost = false;
    // The engine's clock (frames the device asked for), and when it last
    // moved, as the rest calls saw them.
    ma_uint64 mixedFrames = 0;
    Clock::time_point mixedMovedAt{};
    // When every voice started so far will have played to its end.
    Clock::time_point quietFrom{};
    void (*callLater)(int delayMs) = nullptr;
    std::map<int, std::unique_ptr<Sound>> slots;
    std::array<Voice, SoundVoiceCount> voices{};
};

// Never destroyed implicitly: an audio thread must not outlive the data it
// reads because of static destruction order. StopSoundOutput frees it.
Engine* running = nullptr;

void FreeVoice(Voice& voice) {
    if (!voice.inUse) return;
    ma_sound_uninit(&voice.sound);
    ma_audio_buffer_ref_uninit(&voice.source);
    voice.inUse = false;
}

// Voices that played to their end give their place back.
void FreeFinishedVoices() {
    for (Voice& voice : running->voices) {
        if (voice.inUse && ma_sound_at_end(&voice.sound)) FreeVoice(voice);
    }
}

void StopSlotVoices(int slot) {
    for (Voice& voice : running->voices) {
        if (voice.inUse && voice.slot == slot) FreeVoice(voice);
    }
}

Sound* SlotSound(int slot) {
    if (!running) return nullptr;
    auto it = running->slots.find(slot);
    return it == running->slots.end() ? nullptr : it->second.get();
}

bool DeviceStarted() {
    return running && running->hasDevice && running->engineOpen &&
           ma_device_get_state(ma_engine_get_device(&running->engine)) == ma_device_state_started;
}

void AskForRestCall(Clock::time_point when) {
    if (!running->callLater) return;
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    running->callLater(static_cast<int>(std::max<std::int64_t>(delay, 1)));
}

bool OpenContext(Engine& e, ma_backend backend) {
    e.ownsContext = ma_context_init(&backend, 1, nullptr, &e.context) == MA_SUCCESS;
    return e.ownsContext;
}

void CloseContext(Engine& e) {
    if (e.ownsContext) ma_context_uninit(&e.context);
    e.ownsContext = false;
}

// The engine on the engine's own context if it has one, else on the
// default device (useDevice) or without a device; not started.
bool OpenEngine(Engine& e, bool useDevice) {
    ma_engine_config config = ma_engine_config_init();
    config.noAutoStart = MA_TRUE;
    if (e.ownsContext) config.pContext = &e.context;
    if (!useDevice) {
        config.noDevice = MA_TRUE;
        config.channels = NoDeviceChannels;
        config.sampleRate = NoDeviceSampleRate;
    }
    e.engineOpen = ma_engine_init(&config, &e.engine) == MA_SUCCESS;
    return e.engineOpen;
}

void CloseEngine(Engine& e) {
    if (!e.engineOpen) return;
    for (Voice& voice : e.voices) FreeVoice(voice);
    // Stopped first: closing a running device only waits for its thread,
    // which a lost sound server leaves blocked for good; stopping wakes it.
    if (DeviceStarted()) ma_engine_stop(&e.engine);
    ma_engine_uninit(&e.engine);
    e.engineOpen = false;
}

// A lost device (or one that would not start) is closed and opened again
// on a fresh context of its backend, whose server may have restarted; the
// slots keep their sounds. False while that fails.
bool ReopenDevice() {
    Engine& e = *running;
    CloseEngine(e);
    CloseContext(e);
    e.deviceLost = !(OpenContext(e, e.backend) && OpenEngine(e, true));
    return !e.deviceLost;
}

// A voice of sound is about to start: the device runs, started now if it
// rested, at least until the sound has played out. False when no device
// can run.
bool WakeDevice(const Sound& sound) {
    if (running->deviceLost && !ReopenDevice()) return false;
    const auto length = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(sound.frames) / sound.sampleRate));
    running->quietFrom = std::max(running->quietFrom, Clock::now() + length);
    if (DeviceStarted()) return true;
    if (ma_engine_start(&running->engine) != MA_SUCCESS &&
        (!ReopenDevice() || ma_engine_start(&running->engine) != MA_SUCCESS)) {
        running->deviceLost = true;
        return false;
    }
    running->mixedFrames = ma_engine_get_time_in_pcm_frames(&running->engine);
    running->mixedMovedAt = Clock::now();
    AskForRestCall(running->quietFrom + std::chrono::milliseconds(audio::RestAfterMs));
    return true;
}

// Whether the running device has asked for no frame for RestAfterMs.
bool DeviceStalled(Clock::time_point now) {
    const ma_uint64 mixed = ma_engine_get_time_in_pcm_frames(&running->engine);
    if (mixed != running->mixedFrames) {
        running->mixedFrames = mixed;
        running->mixedMovedAt = now;
        return false;
    }
    return now - running->mixedMovedAt >= std::chrono::milliseconds(audio::RestAfterMs);
}

std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Reads a RIFF/WAVE image into sound. False for anything malformed,
// truncated or of an unsupported format.
bool ParseImage(const std::uint8_t* image, std::size_t length, Sound& sound) {
    constexpr std::uint64_t FmtBodyMin = 16;
    if (!image || length < 20) return false;
    if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 12, "fmt ", 4) != 0) return false;
    const std::uint64_t size = length;
    const std::uint64_t fmtSize = Read32(image + 16);
    if (fmtSize < FmtBodyMin || 20 + fmtSize > size) return false;

    const std::uint8_t* fmt = image + 20;
    const unsigned tag = Read16(fmt);
    const unsigned channels = Read16(fmt + 2);
    const std::uint32_t rate = Read32(fmt + 4);
    const unsigned bits = Read16(fmt + 14);
    if (tag == 1) {
        switch (bits) {
            case 8: sound.format = ma_format_u8; break;
            case 16: sound.format = ma_format_s16; break;
            case 24: sound.format = ma_format_s24; break;
            case 32: sound.format = ma_format_s32; break;
            default: return false;
        }
    } else if (tag == 3 && bits == 32) {
        sound.format = ma_format_f32;
    } else {
        return false;
    }
    if (channels == 0 || channels > MA_MAX_CHANNELS || rate == 0) return false;

    // Step over the chunks after the format chunk (odd sizes are padded to
    // an even length, as RIFF lays them out) until the data chunk.
    std::uint64_t pos = 20 + fmtSize + (fmtSize & 1);
    while (pos + 8 <= size) {
        const std::uint64_t chunkSize = Read32(image + pos + 4);
        if (std::memcmp(image + pos, "data", 4) == 0) {
            if (pos + 8 + chunkSize > size) return false;
            const std::uint64_t frameBytes = static_cast<std::uint64_t>(channels) * (bits / 8);
            sound.channels = channels;
            sound.sampleRate = rate;
            sound.frames = chunkSize / frameBytes;
            const std::uint8_t* data = image + pos + 8;
            sound.data.assign(data, data + chunkSize);
            sound.volume = 100.0;
            return true;
        }
        pos += 8 + chunkSize + (chunkSize & 1);
    }
    return false;
}

// The ALSA library reports every failed probe of a missing sound card on
// stderr, and the JACK library, which the engine tries when no sound server
// answers, its failure to reach a JACK server. The program logs nothing, so
// give both libraries silent handlers before the engine loads them (the
// same library instances are shared; kept open so the handlers stay).
void SilentAlsaHandler(const char*, int, const char*, int, const char*, ...) {}
void SilentJackMessage(const char*) {}

void SilenceLibraryMessages() {
    static bool done = false;
    if (done) return;
    done = true;
    if (void* alsa = ::dlopen("libasound.so.2", RTLD_NOW)) {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
        if (set) set(&SilentAlsaHandler);
    }
    if (void* jack = ::dlopen("libjack.so.0", RTLD_NOW)) {
        using Printer = void (*)(const char*);
        using SetPrinter = void (*)(Printer);
        for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
            if (auto set = reinterpret_cast<SetPrinter>(::dlsym(jack, name))) set(&SilentJackMessage);
        }
    }
}

}  // namespace

// ======================================================== engine control

namespace audio {

namespace {

// The engine on the default device, on the null backend's device, or
// without a device. A device is not started until a voice plays.
bool Start(bool useDevice, bool nullBackend) {
    if (running) StopSoundOutput();
    auto* e = new Engine;
    if (useDevice && !nullBackend) SilenceLibraryMessages();
    if ((useDevice && nullBackend && !OpenContext(*e, ma_backend_null)) || !OpenEngine(*e, useDevice)) {
        CloseContext(*e);
        delete e;
        return false;
    }
    e->hasDevice = useDevice;
    if (useDevice) e->backend = ma_engine_get_device(&e->engine)->pContext->backend;
    running = e;
    return true;
}

}  // namespace

bool StartEngine(bool useDevice) { return Start(useDevice, false); }

bool StartEngineOnNullDevice() { return Start(true, true); }

bool EngineRunning() { return running != nullptr; }

void AskForRestCalls(void (*callLater)(int delayMs)) {
    if (running) running->callLater = callLater;
}

void RestWhenSilent() {
    if (!DeviceStarted()) return;
    FreeFinishedVoices();
    const bool sounding = std::any_of(running->voices.begin(), running->voices.end(),
                                      [](const Voice& v) { return v.inUse; });
    const Clock::time_point now = Clock::now();
    if (DeviceStalled(now)) {
        // Lost: its voices would never end. Nothing runs until the next
        // voice opens it again.
        for (Voice& voice : running->voices) FreeVoice(voice);
        ma_engine_stop(&running->engine);
        running->deviceLost = true;
        return;
    }
    // A voice may outlast its expected end (resampled, or held up by a slow
    // device): it is given until it ends.
    if (sounding) running->quietFrom = std::max(running->quietFrom, now);
    const Clock::time_point restAt = running->quietFrom + std::chrono::milliseconds(RestAfterMs);
    if (!sounding && now >= restAt) {
        ma_engine_stop(&running->engine);
        return;
    }
    AskForRestCall(restAt);
}

bool DeviceRunning() { return DeviceStarted(); }

std::size_t ReadMixedFrames(float* out, std::size_t frameCount) {
    if (!running || running->hasDevice || !out) return 0;
    // The graph reports only the frames some voice produced and silences the
    // rest of the buffer; all frameCount frames of the mix are written.
    ma_uint64 read = 0;
    ma_engine_read_pcm_frames(&running->engine, out, frameCount, &read);
    return frameCount;
}

unsigned EngineChannels() {
    return running && running->engineOpen ? ma_engine_get_channels(&running->engine) : 0;
}

unsigned EngineSampleRate() {
    return running && running->engineOpen ? ma_engine_get_sample_rate(&running->engine) : 0;
}

int PlayingVoices() {
    if (!running) return 0;
    FreeFinishedVoices();
    return static_cast<int>(std::count_if(running->voices.begin(), running->voices.end(),
                                          [](const Voice& v) { return v.inUse; }));
}

// ======================================================== game-facing operations

bool LoadSoundFromImage(int slot, const std::uint8_t* image, std::size_t length) {
    if (!running) return false;
    auto sound = std::make_unique<Sound>();
    if (!ParseImage(image, length, *sound)) return false;
    StopSlotVoices(slot);
    running->slots[slot] = std::move(sound);
    return true;
}

bool SlotHasSound(int slot) { return SlotSound(slot) != nullptr; }

void ReleaseSound(int slot) {
    if (!running) return;
    StopSlotVoices(slot);
    running->slots.erase(slot);
}

void SetSlotVolume(int slot, double volume) {
    Sound* sound = SlotSound(slot);
    if (!sound) return;
    sound->volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 100.0);
    for (Voice& voice : running->voices) {
        if (voice.inUse && voice.slot == slot) {
            ma_sound_set_volume(&voice.sound, static_cast<float>(sound->volume / 100.0));
        }
    }
}

void StartVoice(int slot, bool keepEarlierVoices) {
    Sound* sound = SlotSound(slot);
    if (!sound) return;
    FreeFinishedVoices();
    if (!keepEarlierVoices) StopSlotVoices(slot);
    if (sound->frames == 0) return;
    if (running->hasDevice && !WakeDevice(*sound)) return;
    auto free = std::find_if(running->voices.begin(), running->voices.end(),
                             [](const Voice& v) { return !v.inUse; });
    if (free == running->voices.end()) return;  // all voices busy
    Voice& voice = *free;
    if (ma_audio_buffer_ref_init(sound->format, sound->channels, sound->data.data(), sound->frames,
                                 &voice.source) != MA_SUCCESS) {
        return;
    }
    voice.source.sampleRate = sound->sampleRate;
    // Centred: no spatialisation. The resampler is bypassed when the rates
    // already match, so the data reaches the mixer unchanged.
    ma_uint32 flags = MA_SOUND_FLAG_NO_SPATIALIZATION;
    if (sound->sampleRate == ma_engine_get_sample_rate(&running->engine)) flags |= MA_SOUND_FLAG_NO_PITCH;
    if (ma_sound_init_from_data_source(&running->engine, &voice.source, flags, nullptr, &voice.sound) !=
        MA_SUCCESS) {
        ma_audio_buffer_ref_uninit(&voice.source);
        return;
    }
    ma_sound_set_volume(&voice.sound, static_cast<float>(sound->volume / 100.0));
    voice.inUse = true;
    voice.slot = slot;
    if (ma_sound_start(&voice.sound) != MA_SUCCESS) FreeVoice(voice);
}

void StopSoundOutput() {
    if (!running) return;
    CloseEngine(*running);
    CloseContext(*running);
    running->slots.clear();
    delete running;
    running = nullptr;
}

}  // namespace audio
