// zv-effect: writes the WAV image of one of the game's effects, or of any
// (seed, mutation count) pair, and prints its facts.
//
//   zv-effect NAME OUT.wav
//   zv-effect --seed S --mutations M OUT.wav
//   zv-effect --list
//
// Exit status: 0 done, 1 the file or the output could not be written, 2 bad
// usage.

#include "sound/effects.h"
#include "sound/image.h"
#include "sound/params.h"
#include "sound/random.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Prints to standard error, so standard output carries only results, and returns 2 so a caller can
// end with it directly.
int Usage(const char* problem) {
    std::fprintf(stderr, "zv-effect: %s\n", problem);
    std::fprintf(stderr,
                 "usage: zv-effect NAME OUT.wav\n"
                 "       zv-effect --seed S --mutations M OUT.wav\n"
                 "       zv-effect --list\n");
    return 2;
}

// A whole decimal number in [low, high]; false otherwise.
bool ParseInteger(const char* text, long long low, long long high, long long& value) {
    if (text == nullptr || *text == '\0') return false;
    // strtoll sets errno on overflow but does not clear it on success; an error left from an
    // earlier call would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // end marks where reading stopped: "12x" stops at the x and fails, and "abc" leaves end at
    // text. On failure value keeps what it held.
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

// The match is exact, case included. The result points at the entry in EffectTable, not a copy;
// null means no such name.
const EffectSpec* FindEffect(const std::string& name) {
    for (const EffectSpec& e : EffectTable) {
        if (name == e.name) return &e;
    }
    return nullptr;
}

// 44100 samples last one second, so 22050 give 0.5.
double Seconds(std::size_t samples) { return static_cast<double>(samples) / 44100.0; }

// 0 once standard output holds all that was printed; 1, with a line saying
// so, when it could not take it.
int Written() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "zv-effect: cannot write the output: %s\n", std::strerror(errno));
    return 1;
}

int List() {
    std::printf("%-20s %10s %9s %6s  %-8s %11s %8s\n", "name", "seed", "mutations", "volume",
                "wave", "sub-samples", "samples");
    for (const EffectSpec& e : EffectTable) {
        RandomGenerator g;
        std::vector<std::uint8_t> image;
        const EffectFacts facts = MakeEffectImage(g, e.seed, e.mutations, image);
        std::printf("%-20s %10" PRIu32 " %9d %6g  %-8s %11d %8zu (%.2f s)\n", e.name, e.seed,
                    e.mutations, e.volume, WaveShapeName(facts.waveShape), facts.subSampleCount,
                    facts.samples, Seconds(facts.samples));
    }
    return Written();
}

int Write(std::uint32_t seed, int mutations, const char* path) {
    RandomGenerator g;
    std::vector<std::uint8_t> image;
    const EffectFacts facts = MakeEffectImage(g, seed, mutations, image);

    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "zv-effect: cannot open %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "zv-effect: cannot write %s: %s\n", path,
                     std::strerror(written ? errno : writeError));
        return 1;
    }
    std::printf("wave: %s\n", WaveShapeName(facts.waveShape));
    std::printf("sub-samples: %d\n", facts.subSampleCount);
    std::printf("samples: %zu (%.2f s)\n", facts.samples, Seconds(facts.samples));
    std::printf("bytes: %zu\n", image.size());
    return Written();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) return List();
    // The dash test keeps options out of the name lookup: "--seed 5" also gives argc 3 but ends at
    // the last Usage.
    if (argc == 3 && argv[1][0] != '-') {
        const EffectSpec* effect = FindEffect(argv[1]);
        if (effect == nullptr) {
            // The joined string lives until the full expression ends, so its pointer stays valid
            // while Usage prints it.
            return Usage((std::string("unknown effect name: ") + argv[1]).c_str());
        }
        return Write(effect->seed, effect->mutations, argv[2]);
    }
    if (argc == 6 && std::strcmp(argv[1], "--seed") == 0 &&
        std::strcmp(argv[3], "--mutations") == 0) {
        long long seed = 0;
        long long mutations = 0;
        // A seed is a 32-bit pattern: -2147483648..4294967295 are accepted.
        if (!ParseInteger(argv[2], INT32_MIN, UINT32_MAX, seed)) {
            return Usage("the seed must be an integer from -2147483648 to 4294967295");
        }
        if (!ParseInteger(argv[4], INT_MIN, INT_MAX, mutations)) {
            return Usage("the mutation count must be a 32-bit integer");
        }
        // The cast wraps modulo 2^32, so -1 and 4294967295 give the same seed.
        return Write(static_cast<std::uint32_t>(seed), static_cast<int>(mutations), argv[5]);
    }
    return Usage("bad arguments");
}
