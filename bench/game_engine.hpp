/*
 * Builds a complete engine for a benchmark and registers benchmarks by the scene files found on
 * disk. A benchmark creates a GameEngine, loads a scene through its engine and advances it with
 * fixed steps; the renderer pointer gives access to drawing and its counters. Registration happens
 * separately and earlier, while the benchmark program's globals are initialised, so the scene list
 * is read from the assets folder at that point.
 */
#pragma once
// The game's engine as the program builds it (every system, the game installed), offscreen
// or in a window, for benchmarks over the shipped scenes.

#include "app/game_hooks.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/fx/fx_system.hpp"
#include "platform/input/input_system.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/render/render_system.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/ui/ui_system.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bench {

inline bool shippedScene(const char* name) {
    return std::filesystem::exists(std::filesystem::path(VELVETINA_ASSETS_DIR) / "scenes" /
                                   (std::string(name) + ".json"));
}

// Every scene file shipped, by name, sorted.
inline std::vector<std::string> shippedScenes() {
    std::vector<std::string> scenes;
    std::error_code error;
    // With the error code, a scenes folder that cannot be opened yields an empty list instead of
    // an exception, and then no benchmark is registered.
    for (const auto& file :
         std::filesystem::directory_iterator(std::filesystem::path(VELVETINA_ASSETS_DIR) / "scenes", error))
        if (file.path().extension() == ".json") scenes.push_back(file.path().stem().string());
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

// Registers `family/SCENE` for every scene `wanted` accepts, each run once: body(state, scene).
template <typename Body, typename Wanted>
bool registerPerScene(const std::string& family, Body body, Wanted wanted) {
    // The lambda copies the scene name and the body, because it runs long after this loop's
    // strings are gone.
    for (const std::string& scene : shippedScenes())
        if (wanted(scene))
            benchmark::RegisterBenchmark((family + "/" + scene).c_str(),
                                         [scene, body](benchmark::State& s) { body(s, scene); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    // The result carries no information; it lets a namespace-scope constant be initialised by this
    // call, which runs the registration before main.
    return true;
}
template <typename Body>
bool registerPerScene(const std::string& family, Body body) {
    return registerPerScene(family, body, [](const std::string&) { return true; });
}

struct GameEngine {
    // Declared before the engine, so it is destroyed after it: the engine is handed a pointer to
    // this loader.
    vel::SceneLoader loader{VELVETINA_ASSETS_DIR};
    vel::Engine engine;
    // Not owned: the engine holds the system, and this pointer is valid only as long as the engine
    // is.
    vel::RenderSystem* renderer = nullptr;

    // Throws vel::RenderError when a window is asked for and none opens.
    explicit GameEngine(bool headless) {
        engine.setSceneSource(&loader);
        // A fixed seed, so that runs draw the same random numbers and can be compared.
        engine.seed(7);
        registerAllComponents(engine.components());
        engine.addSystem(std::make_unique<vel::InputSystem>(engine));
        engine.addSystem(std::make_unique<vel::PhysicsSystem>(engine));
        engine.addSystem(std::make_unique<vel::UiSystem>(engine));
        engine.addSystem(std::make_unique<vel::TweenSystem>(engine));
        engine.addSystem(std::make_unique<vel::FxSystem>(engine));
        engine.addSystem(std::make_unique<vel::AudioSystem>(engine, vel::AudioMode::off));
        vel::RenderOptions options;
        options.headless = headless;
        options.assetsDir = VELVETINA_ASSETS_DIR;
        // Waiting for the display would otherwise hide the real cost of a frame.
        options.vsync = false;
        renderer = &engine.addSystem(std::make_unique<vel::RenderSystem>(engine, options));
        installGame(engine);
    }

    // Time is simulated: 30 frames advance the game by half a second however long they take to
    // compute.
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine.step(1.0 / 60.0);
    }
};

}  // namespace bench
