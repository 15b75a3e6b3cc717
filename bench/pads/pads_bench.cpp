// What NextWindowEvent pays to read the game controllers: SDL's update
// (which also looks for devices plugged in), the events taken, the changes
// handed to the key table. Without a controller, with one idle, and with
// one whose button changes at every read.
#include "platform/pads/controllers.h"
#include "tests/pads/virtual_pad.h"

#include <benchmark/benchmark.h>

namespace {

enum class Pad { None, Idle, Pressing };

void Read(benchmark::State& state, Pad pad) {
    pad_test::VirtualPad device;
    if (pad != Pad::None) device.Plug();
    pads::Controllers controllers;
    controllers.Start();
    KeyTable keys;
    bool down = false;
    for (auto _ : state) {
        if (pad == Pad::Pressing) {
            down = !down;
            device.Button(SDL_CONTROLLER_BUTTON_A, down);
        }
        controllers.Poll();
        while (controllers.Pending()) benchmark::DoNotOptimize(controllers.HandOver(keys, true));
        benchmark::DoNotOptimize(keys.Held(Key::Space));
    }
    controllers.Stop();
}

BENCHMARK_CAPTURE(Read, NoController, Pad::None);
BENCHMARK_CAPTURE(Read, OneIdleController, Pad::Idle);
BENCHMARK_CAPTURE(Read, OneControllerPressing, Pad::Pressing);

}  // namespace

BENCHMARK_MAIN();
