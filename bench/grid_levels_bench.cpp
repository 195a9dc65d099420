// The grid levels on their real scenes: the cost of a frame of game logic and contacts while a
// makeup brush is held beside the doll's armed patches ("level3"), and while a picture's drag
// proxy follows the finger over the doll, every picture of every panel reading the pointer
// ("level4").

#include "game_engine.hpp"
#include "held_tool.hpp"
#include "level/level3.hpp"
#include "platform/ui/widgets.hpp"
#include "stations/shared/grid_panels.hpp"
#include "stations/nails/makeup.hpp"

#include <benchmark/benchmark.h>


namespace {

constexpr double kFrame = 1.0 / 60.0;

struct GridLevel {
    explicit GridLevel(const char* scene) {
        engine.loadSceneNow(scene);
        engine.runFrames(90, kFrame);  // the first panel is on screen
        level = level3::Instance();
        input = engine.system<vel::InputSystem>();
    }
    void play() {
        while (!input->script().idle()) engine.step(kFrame);
    }
    vel::GameObject& item(int k) {
        return velvetina::grids::content(*level->part<velvetina::GridPanels>().DecoGrid.at(0)).child(k);
    }
    // Moves the held pointer to and fro around `at`, one frame per iteration.
    void run(benchmark::State& state, vel::Vec2 at) { bench::framesWithToolHeld(state, engine, *input, at); }

    bench::GameEngine game{true};
    vel::Engine& engine = game.engine;
    level3* level = nullptr;
    vel::InputSystem* input = nullptr;
};

void BM_Level3MakeupFrameBrushHeld(benchmark::State& state) {
    GridLevel g("level3");
    g.input->script().pressUi(g.item(1));
    g.play();
    g.engine.runFrames(30, kFrame);
    auto& makeup = g.level->part<velvetina::nails::Makeup>();
    vel::Vec3 brush = makeup.brush->transform().position();
    vel::Vec3 cheek = makeup.maskMakeUp->child(0).transform().position();
    vel::Vec2 beside{cheek.x - 1.5f, cheek.y - 0.8f};
    g.input->script().press({brush.x, brush.y}).dragTo(beside, 20);
    g.play();
    if (g.input->pressedObject() != makeup.brush.get()) return state.SkipWithError("the brush is not held");
    g.run(state, beside);
}
BENCHMARK(BM_Level3MakeupFrameBrushHeld);

void BM_Level4DragFrameProxyFollowing(benchmark::State& state) {
    GridLevel g("level4");
    vel::Vec2 picture = g.item(2).require<vel::Image>().rectWorld().center();
    vel::Vec2 over{-3.0f, 0.5f};
    g.input->script().press(picture).hold(60).dragTo(over, 20);
    g.play();
    if (g.input->pressedObject() != &g.item(2)) return state.SkipWithError("the picture is not held");
    g.run(state, over);
}
BENCHMARK(BM_Level4DragFrameProxyFollowing);

}  // namespace
