// "level5" polish: the cost of a frame of game logic and contacts on the real scene while the
// nail brush is held over the hand and every polish patch of all five nails is armed.

#include "held_tool.hpp"
#include "platform/physics/collider.hpp"
#include "stations/nails/nail_hand.hpp"
#include "stations/nails/polish_decoration.hpp"
#include "stations/shared/grid_panels.hpp"

#include <benchmark/benchmark.h>

namespace {

void BM_Level5PolishFrameBrushHeld(benchmark::State& state) {
    bench::HeldToolLevel rig("level5");
    level3& level = *rig.level;
    auto& hand = level.part<velvetina::nails::NailHand>();
    auto& polish = level.part<velvetina::nails::PolishDecoration>();
    auto& grids = level.part<velvetina::GridPanels>();

    // Straight to the polish, a nail chosen, a colour chosen: the brush is offered.
    level.startStation("skip");
    rig.frames(150);
    rig.tap(hand.circlesN3->child(2), 30);
    rig.pressUi(grids.gridBtns->child(1), 90);
    vel::GameObject& colours = velvetina::grids::content(*grids.decGrids.at(1));
    rig.pressUi(colours.child(static_cast<long long>(colours.childCount()) - 1), 30);
    for (int i = 0; i < 5; ++i) velvetina::grids::armPatches(hand.nail(i).child(2).child(1));

    // The brush held just beside the chosen nail, moving a little each frame.
    vel::Vec3 nail = hand.nail(2).transform().position();
    vel::Vec2 beside{nail.x + 1.6f, nail.y + 1.0f};
    bool held = rig.hold(*polish.brushNail, beside);
    int armed = 0;
    for (int i = 0; i < 5; ++i) {
        vel::GameObject& patches = hand.nail(i).child(2).child(1);
        for (std::size_t k = 0; k < patches.childCount(); ++k)
            armed += patches.child(static_cast<long long>(k)).require<vel::CircleCollider>().enabled() ? 1 : 0;
    }
    if (!held || armed < 25) {
        state.SkipWithError("the brush is not held over five armed nails");
        return;
    }
    rig.run(state, beside);
}
BENCHMARK(BM_Level5PolishFrameBrushHeld);

}  // namespace
