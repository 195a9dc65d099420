#pragma once
// The held-tool benchmarks on a real level scene: the scene in the engine wired like the
// program, the player's taps, button presses and drags through the input path, and the
// measured loop, where the pointer stays down at one place, moving a little each frame, while
// the engine steps one frame per iteration.

#include "../tests/support/game_engine.hpp"
#include "level/level3.hpp"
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

class HeldToolLevel {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit HeldToolLevel(const char* scene) : loader_(VELVETINA_ASSETS_DIR) {
        testsupport::wireLikeTheProgram(engine, loader_);
        engine.loadSceneNow(scene);
        engine.step(kFrame);
        level = level3::Instance();
        input = engine.system<vel::InputSystem>();
    }

    void frames(int n) { engine.runFrames(n, kFrame); }
    void tap(vel::GameObject& object, int thenFrames) {
        vel::Vec3 at = object.transform().position();
        input->script().tap({at.x, at.y});
        play();
        frames(thenFrames);
    }
    void pressUi(vel::GameObject& object, int thenFrames) {
        input->script().pressUi(object);
        play();
        frames(thenFrames);
    }
    // Takes `tool` up and drags it to `to`; true when it is held there.
    bool hold(vel::GameObject& tool, vel::Vec2 to) {
        vel::Vec3 from = tool.transform().position();
        input->script().press({from.x, from.y}).dragTo(to, 20);
        play();
        return input->pressedObject() == &tool;
    }
    // The measured frames, the tool held at `at`.
    void run(benchmark::State& state, vel::Vec2 at) { framesWithToolHeld(state, engine, *input, at); }

private:
    void play() {
        while (!input->script().idle()) engine.step(kFrame);
    }

    vel::SceneLoader loader_;

public:
    vel::Engine engine;
    level3* level = nullptr;
    vel::InputSystem* input = nullptr;
};

}  // namespace bench
