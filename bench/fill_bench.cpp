// Fill: the pixels written to draw a frame of each shipped scene half a second after it opened,
// offscreen at 1920x1080, as counters (pixels, and screens of 1920x1080); and the time of a
// "level0" frame in a window, when a display is there.

#include "game_engine.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void PixelsFilledPerFrame(benchmark::State& state, const std::string& scene) {
    bench::GameEngine game(true);
    game.engine.loadSceneNow(scene);
    game.frames(30);
    for (auto _ : state) {
        game.engine.requestPixels();
        game.frames(1);
    }
    double pixels = static_cast<double>(game.renderer->pixelsFilled());
    state.counters["pixels"] = pixels;
    state.counters["screens"] = pixels / (1920.0 * 1080.0);
}

// One benchmark per scene file shipped.
const bool registered = bench::registerPerScene("PixelsFilledPerFrame", PixelsFilledPerFrame);

// A whole "level0" frame in a window (game step and drawing, no vsync wait).
void WindowedLevel0Frame(benchmark::State& state) {
    if (!bench::shippedScene("level0")) return state.SkipWithError("no level0 scene");
    std::unique_ptr<bench::GameEngine> game;
    try {
        game = std::make_unique<bench::GameEngine>(false);
    } catch (const vel::RenderError& e) {
        return state.SkipWithError(e.what());
    }
    game->engine.loadSceneNow("level0");
    game->frames(30);
    for (auto _ : state) game->frames(1);
    vel::Vec2 out = game->renderer->outputSize();
    state.counters["screens"] = static_cast<double>(game->renderer->pixelsFilled()) / (out.x * out.y);
    state.SetLabel(std::to_string(static_cast<int>(out.x)) + "x" + std::to_string(static_cast<int>(out.y)));
}
BENCHMARK(WindowedLevel0Frame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
