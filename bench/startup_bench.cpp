// Start-up to the first drawn frame: engine, systems, renderer, the first scene, its pictures.

#include "game_engine.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The real first scene when it exists, else a stand-in of a menu's size built from game art.
std::string standInScene() {
    std::string objects;
    const char* pictures[] = {"sprites/spa/bg_salon.svg", "sprites/hud/tray.svg",    "sprites/doll/body_0.svg",
                              "sprites/doll/face_0.svg",  "sprites/doll/hair_back_0.svg", "sprites/ui/btn_play.svg",
                              "sprites/hud/rays.svg",     "sprites/spa/towel.svg"};
    int i = 0;
    for (const char* p : pictures) {
        if (!objects.empty()) objects += ",";
        objects += R"({"name": "o)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i % 4 - 2) +
                   R"(, 0], "components": [{"type": "SpriteRenderer", "sprite": ")" + p + R"(", "sortingOrder": )" +
                   std::to_string(i) + "}]}";
        ++i;
    }
    return R"({"objects": [)" + objects + "]}";
}

void StartupToFirstDrawnFrame(benchmark::State& state) {
    bool real = bench::shippedScene("MainScene");
    std::string text = real ? std::string() : standInScene();
    for (auto _ : state) {
        bench::GameEngine game(true);
        if (real) game.engine.loadSceneNow("MainScene");
        else game.engine.addRoots(game.loader.buildFromText(game.engine, text, "stand-in.json"));
        game.engine.requestPixels();
        game.frames(1);
        benchmark::DoNotOptimize(game.renderer->framesDrawn());
    }
    state.SetLabel(real ? "MainScene" : "stand-in scene of 8 game pictures");
}
BENCHMARK(StartupToFirstDrawnFrame)->Unit(benchmark::kMillisecond);

}  // namespace
