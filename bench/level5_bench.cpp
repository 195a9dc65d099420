// "level5" polish: the cost of a frame of game logic and contacts on the real scene while the
// nail brush is held over the hand and every polish patch of all five nails is armed.

#include "../tests/support/game_engine.hpp"
#include "held_tool.hpp"
#include "level/level3.hpp"
#include "platform/input/input_system.hpp"
#include "platform/physics/collider.hpp"
#include "stations/shared/grid_panels.hpp"
#include "stations/nails/nail_hand.hpp"
#include "stations/nails/polish_decoration.hpp"

#include <benchmark/benchmark.h>


namespace {

constexpr double kFrame = 1.0 / 60.0;

void BM_Level5PolishFrameBrushHeld(benchmark::State& state) {
    vel::SceneLoader loader(VELVETINA_ASSETS_DIR);
    vel::Engine engine;
    testsupport::wireLikeTheProgram(engine, loader);
    engine.loadSceneNow("level5");
    engine.step(kFrame);
    level3& level = *level3::Instance();
    auto& hand = level.part<velvetina::nails::NailHand>();
    auto& polish = level.part<velvetina::nails::PolishDecoration>();
    auto& input = *engine.system<vel::InputSystem>();
    auto play = [&] {
        while (!input.script().idle()) engine.step(kFrame);
    };

    // Straight to the polish, a nail chosen, a colour chosen: the brush is offered.
    level.startStation("skip");
    engine.runFrames(150, kFrame);
    vel::Vec3 circle = hand.circlesN3->child(2).transform().position();
    input.script().tap({circle.x, circle.y});
    play();
    engine.runFrames(30, kFrame);
    input.script().pressUi(level.part<velvetina::GridPanels>().gridBtns->child(1));
    play();
    engine.runFrames(90, kFrame);
    vel::GameObject& colours = velvetina::grids::content(*level.part<velvetina::GridPanels>().decGrids.at(1));
    input.script().pressUi(colours.child(static_cast<long long>(colours.childCount()) - 1));
    play();
    engine.runFrames(30, kFrame);
    for (int i = 0; i < 5; ++i) velvetina::grids::armPatches(hand.nail(i).child(2).child(1));

    // The brush held just beside the chosen nail, moving a little each frame.
    vel::Vec3 brush = polish.brushNail->transform().position();
    vel::Vec3 nail = hand.nail(2).transform().position();
    vel::Vec2 beside{nail.x + 1.6f, nail.y + 1.0f};
    input.script().press({brush.x, brush.y}).dragTo(beside, 20);
    play();
    int armed = 0;
    for (int i = 0; i < 5; ++i) {
        vel::GameObject& patches = hand.nail(i).child(2).child(1);
        for (std::size_t k = 0; k < patches.childCount(); ++k)
            armed += patches.child(static_cast<long long>(k)).require<vel::CircleCollider>().enabled() ? 1 : 0;
    }
    if (input.pressedObject() != polish.brushNail.get() || armed < 25) {
        state.SkipWithError("the brush is not held over five armed nails");
        return;
    }
    bench::framesWithToolHeld(state, engine, input, beside);
}
BENCHMARK(BM_Level5PolishFrameBrushHeld);

}  // namespace
