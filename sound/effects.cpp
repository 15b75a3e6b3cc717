#include "sound/effects.h"

#include "platform/platform.h"
#include "sound/image.h"
#include "sound/random.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Rendering order of the memo: what the game needs first comes first.
constexpr std::array<EffectSpec, 14> MemoOrder = {
    EffectTitle,        EffectLevelStart,   EffectDrop,         EffectSplash,
    EffectExplosion[0], EffectExplosion[1], EffectExplosion[2], EffectExplosion[3],
    EffectDebris,       EffectOutOfCharges, EffectRestock,      EffectLevelCleared,
    EffectExtraLife,    EffectPause,
};

struct MemoEntry {
    std::uint32_t seed = 0;
    int mutations = 0;
    // Written by the memo thread before ready is set, read-only afterwards.
    std::vector<std::uint8_t> image;
    // The generator as it stood right after this rendering. A hit copies it into gRandom, so the
    // next draw is the one that would have followed a real rendering.
    RandomGenerator after;
    // Stored with release and loaded with acquire, so a reader that sees true also sees the
    // finished image and generator without taking the mutex.
    std::atomic<bool> ready{false};
};

struct Memo {
    std::array<MemoEntry, MemoOrder.size()> entries;
    std::atomic<bool> stop{false};
    std::thread worker;
    std::mutex mutex;
    std::condition_variable finishedSignal;
    bool finished = false;  // guarded by mutex
};

// Created once and never freed, so no exit-time destructor can race the
// worker; the exit handler stops and joins the worker.
std::atomic<Memo*> gMemo{nullptr};
std::atomic<bool> gMemoEnabled{true};
std::once_flag gMemoOnce;
std::function<void(const std::uint8_t*, std::size_t)> gImageObserver;
bool gSoundOn = true;

// The memo's work is optional (an effect not yet remembered is rendered
// when it is needed), so its thread gives way to the rest of the program:
// at start-up the window, its first frames and the window system come
// first.
constexpr int MemoNiceness = 10;

void RunMemo(Memo* memo) {
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), MemoNiceness);
    RandomGenerator g;
    for (MemoEntry& entry : memo->entries) {
        if (memo->stop.load(std::memory_order_relaxed)) break;
        EffectParams params;
        const int subSampleCount = drawEffectParams(g, entry.seed, entry.mutations, params);
        SynthState state;
        EffectSamples samples;
        renderEffect(g, params, subSampleCount, state, samples, &memo->stop);
        if (memo->stop.load(std::memory_order_relaxed)) break;
        BuildEffectImage(samples, entry.image);
        entry.after = g;
        entry.ready.store(true, std::memory_order_release);
    }
    std::lock_guard<std::mutex> lock(memo->mutex);
    memo->finished = true;
    memo->finishedSignal.notify_all();
}

void StopMemoAtExit() {
    Memo* memo = gMemo.load(std::memory_order_acquire);
    if (memo == nullptr) return;
    memo->stop.store(true, std::memory_order_relaxed);
    // Exit handlers run on the thread that calls exit; a thread cannot join itself.
    if (memo->worker.joinable() && memo->worker.get_id() != std::this_thread::get_id()) {
        memo->worker.join();
    }
}

void CreateMemo() {
    Memo* memo = new Memo;
    for (std::size_t i = 0; i < MemoOrder.size(); ++i) {
        memo->entries[i].seed = MemoOrder[i].seed;
        memo->entries[i].mutations = MemoOrder[i].mutations;
    }
    try {
        memo->worker = std::thread(RunMemo, memo);
    } catch (const std::system_error&) {
        // No thread: every effect is rendered when it is needed.
        memo->finished = true;
    }
    // Published last, so whoever sees the pointer sees filled entries and a settled worker. Until
    // then no other thread can reach the memo through it, which is why the failure branch may set
    // finished without the mutex.
    gMemo.store(memo, std::memory_order_release);
    std::atexit(StopMemoAtExit);
}

const MemoEntry* ReadyEntry(std::uint32_t seed, int mutations) {
    Memo* memo = gMemo.load(std::memory_order_acquire);
    if (memo == nullptr) return nullptr;
    for (const MemoEntry& entry : memo->entries) {
        if (entry.seed == seed && entry.mutations == mutations) {
            // A pair still being rendered counts as missing: the caller renders it itself instead
            // of waiting.
            return entry.ready.load(std::memory_order_acquire) ? &entry : nullptr;
        }
    }
    return nullptr;
}

void LoadEffectImage(const std::uint8_t* image, std::size_t length) {
    if (gImageObserver) gImageObserver(image, length);
    LoadSoundFromImage(EffectSlot, image, length);
}

}  // namespace

void StartEffectMemo() { std::call_once(gMemoOnce, CreateMemo); }

bool WaitForEffectMemo() {
    Memo* memo = gMemo.load(std::memory_order_acquire);
    if (memo == nullptr) return false;
    {
        std::unique_lock<std::mutex> lock(memo->mutex);
        memo->finishedSignal.wait(lock, [memo] { return memo->finished; });
    }
    // Finished means only that the thread is done or could not start; the ready flags tell whether
    // each entry was really rendered.
    for (const MemoEntry& entry : memo->entries) {
        if (!entry.ready.load(std::memory_order_acquire)) return false;
    }
    return true;
}

bool EffectMemoHolds(std::uint32_t seed, int mutations) {
    return ReadyEntry(seed, mutations) != nullptr;
}

void UseEffectMemo(bool on) { gMemoEnabled.store(on, std::memory_order_relaxed); }

void ObserveEffectImages(std::function<void(const std::uint8_t*, std::size_t)> observer) {
    gImageObserver = std::move(observer);
}

void SynthesizeEffect(std::uint32_t seed, int mutations) {
    if (gMemoEnabled.load(std::memory_order_relaxed)) {
        if (const MemoEntry* entry = ReadyEntry(seed, mutations)) {
            gRandom = entry->after;
            gRandom.initialised = true;
            LoadEffectImage(entry->image.data(), entry->image.size());
            return;
        }
    }
    std::vector<std::uint8_t> image;
    MakeEffectImage(gRandom, seed, mutations, image);
    LoadEffectImage(image.data(), image.size());
}

void SetSoundOn(bool on) { gSoundOn = on; }

bool SoundOn() { return gSoundOn; }

void PlayEffect(double volume) {
    if (!gSoundOn) return;
    SetSlotVolume(EffectSlot, volume);
    StartVoice(EffectSlot, true);
}
