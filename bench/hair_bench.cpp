// The hair phase of "level1": the cost of a frame of game logic and contacts on the real scene
// with every mask patch of the hair reveal live and the styling brush held over the hair.

#include "held_tool.hpp"
#include "platform/physics/collider.hpp"
#include "stations/hair/hair_shared.hpp"

#include <benchmark/benchmark.h>

namespace {

void BM_HairPhaseFrameBrushHeld(benchmark::State& state) {
    bench::HeldToolLevel rig("level1");
    level3& level = *rig.level;
    auto& hair = level.part<velvetina::hair::HairShared>();

    // Straight to the styling table; a style chosen brings the brush.
    level.startStation("hairStyleWorkingCome");
    rig.frames(160);
    rig.tap(level.table->child(0).child(0), 40);

    // The brush held beside the hair, where it touches no patch, moving a little each frame.
    vel::Vec3 head = level.headCollider->transform().position();
    vel::Vec2 beside{head.x + 5.2f, head.y - 2.6f};
    bool held = rig.hold(*hair.brush1, beside);
    int live = 0;
    vel::GameObject* armed = hair.armedPatches.get();
    if (armed)
        for (auto& patch : armed->children()) live += patch->require<vel::CircleCollider>().enabled() ? 1 : 0;
    if (!held || !armed || live != static_cast<int>(armed->childCount())) {
        state.SkipWithError("the brush is not held over a fully armed hair reveal");
        return;
    }
    rig.run(state, beside);
}
BENCHMARK(BM_HairPhaseFrameBrushHeld);

}  // namespace
