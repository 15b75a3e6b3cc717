// What NextWindowEvent pays to read the game controllers: SDL's update
// (which also looks for devices plugged in), the events taken, the changes
// handed to the key table. Without a controller, with one idle, and with
// one whose button changes at every read.
#include "platform/pads/controllers.h"
#include "tests/pads/virtual_pad.h"

#include <benchmark/benchmark.h>

namespace {

void ReadAll(pads::Controllers& controllers, KeyTable& keys) {
    controllers.Poll();
    while (controllers.Pending()) benchmark::DoNotOptimize(controllers.HandOver(keys, true));
}

void BM_ReadNoController(benchmark::State& state) {
    pad_test::VirtualPad sdl;
    pads::Controllers controllers;
    controllers.Start();
    KeyTable keys;
    for (auto _ : state) ReadAll(controllers, keys);
    controllers.Stop();
}
BENCHMARK(BM_ReadNoController);

void BM_ReadOneIdleController(benchmark::State& state) {
    pad_test::VirtualPad pad;
    pad.Plug();
    pads::Controllers controllers;
    controllers.Start();
    KeyTable keys;
    for (auto _ : state) ReadAll(controllers, keys);
    controllers.Stop();
}
BENCHMARK(BM_ReadOneIdleController);

void BM_ReadOneControllerPressing(benchmark::State& state) {
    pad_test::VirtualPad pad;
    pad.Plug();
    pads::Controllers controllers;
    controllers.Start();
    KeyTable keys;
    bool down = false;
    for (auto _ : state) {
        down = !down;
        pad.Button(SDL_CONTROLLER_BUTTON_A, down);
        ReadAll(controllers, keys);
        benchmark::DoNotOptimize(keys.Held(Key::Space));
    }
    controllers.Stop();
}
BENCHMARK(BM_ReadOneControllerPressing);

}  // namespace

BENCHMARK_MAIN();
