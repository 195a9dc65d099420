// The hair phase of "level1": the cost of a frame of game logic and contacts on the real scene
// with every mask patch of the hair reveal live and the styling brush held over the hair.

#include "../tests/support/game_engine.hpp"
#include "held_tool.hpp"
#include "level/level3.hpp"
#include "platform/input/input_system.hpp"
#include "platform/physics/collider.hpp"
#include "stations/hair/hair_shared.hpp"

#include <benchmark/benchmark.h>

namespace {

constexpr double kFrame = 1.0 / 60.0;

void BM_HairPhaseFrameBrushHeld(benchmark::State& state) {
    vel::SceneLoader loader(VELVETINA_ASSETS_DIR);
    vel::Engine engine;
    testsupport::wireLikeTheProgram(engine, loader);
    engine.loadSceneNow("level1");
    engine.step(kFrame);
    level3& level = *level3::Instance();
    auto& hair = level.part<velvetina::hair::HairShared>();
    auto& input = *engine.system<vel::InputSystem>();
    auto play = [&] {
        while (!input.script().idle()) engine.step(kFrame);
    };

    // Straight to the styling table; a style chosen brings the brush.
    level.startStation("hairStyleWorkingCome");
    engine.runFrames(160, kFrame);
    vel::Vec3 style = level.table->child(0).child(0).transform().position();
    input.script().tap({style.x, style.y});
    play();
    engine.runFrames(40, kFrame);

    // The brush held beside the hair, where it touches no patch, moving a little each frame.
    vel::Vec3 brush = hair.brush1->transform().position();
    vel::Vec3 head = level.headCollider->transform().position();
    vel::Vec2 beside{head.x + 5.2f, head.y - 2.6f};
    input.script().press({brush.x, brush.y}).dragTo(beside, 20);
    play();
    int live = 0;
    for (auto& patch : hair.hairMask->children()) live += patch->require<vel::CircleCollider>().enabled() ? 1 : 0;
    if (input.pressedObject() != hair.brush1.get() || live != static_cast<int>(hair.hairMask->childCount())) {
        state.SkipWithError("the brush is not held over a fully armed hair reveal");
        return;
    }
    bench::framesWithToolHeld(state, engine, input, beside);
}
BENCHMARK(BM_HairPhaseFrameBrushHeld);

}  // namespace
