#pragma once
// The measured loop of the held-tool benchmarks: the pointer stays down at `at`, moving a little
// each frame, while the engine steps one frame per iteration.

#include "platform/core/engine.hpp"
#include "platform/input/input_system.hpp"

#include <benchmark/benchmark.h>

namespace bench {

inline void framesWithToolHeld(benchmark::State& state, vel::Engine& engine, vel::InputSystem& input, vel::Vec2 at) {
    bool left = false;
    for (auto _ : state) {
        input.script().moveTo({at.x + (left ? -0.1f : 0.1f), at.y});
        left = !left;
        engine.step(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace bench
