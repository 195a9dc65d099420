// Start-up to the first drawn frame: engine, systems, renderer, the first scene, its pictures.

#include "app/game_hooks.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/fx/fx_system.hpp"
#include "platform/input/input_system.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/render/render_system.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/ui/ui_system.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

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
    fs::path assets = VELVETINA_ASSETS_DIR;
    bool real = fs::exists(assets / "scenes/MainScene.json");
    std::string text = real ? std::string() : standInScene();
    for (auto _ : state) {
        vel::SceneLoader loader(assets);
        vel::Engine engine;
        engine.setSceneSource(&loader);
        registerAllComponents(engine.components());
        engine.addSystem(std::make_unique<vel::InputSystem>(engine));
        engine.addSystem(std::make_unique<vel::PhysicsSystem>(engine));
        engine.addSystem(std::make_unique<vel::UiSystem>(engine));
        engine.addSystem(std::make_unique<vel::TweenSystem>(engine));
        engine.addSystem(std::make_unique<vel::FxSystem>(engine));
        engine.addSystem(std::make_unique<vel::AudioSystem>(engine, vel::AudioMode::off));
        vel::RenderOptions options;
        options.headless = true;
        options.assetsDir = assets;
        auto& renderer = engine.addSystem(std::make_unique<vel::RenderSystem>(engine, options));
        if (real) engine.loadSceneNow("MainScene");
        else engine.addRoots(loader.buildFromText(engine, text, "stand-in.json"));
        engine.requestPixels();
        engine.step(1.0 / 60.0);
        benchmark::DoNotOptimize(renderer.framesDrawn());
    }
    state.SetLabel(real ? "MainScene" : "stand-in scene of 8 game pictures");
}
BENCHMARK(StartupToFirstDrawnFrame)->Unit(benchmark::kMillisecond);

}  // namespace
