// Pictures held per shipped scene: every picture its objects name, made ready at 1920x1080 the
// way a window holds them at load, as counters: references, distinct pictures held (textures)
// and their bytes; the time is the loading itself, from SVG (no disk cache).

#include "game_engine.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

void PicturesHeldPerScene(benchmark::State& state, const std::string& scene) {
    bench::GameEngine game(true);
    game.engine.loadSceneNow(scene);
    std::vector<vel::Picture> pictures = game.renderer->scenePictures();
    std::set<std::string> references;
    for (const auto& p : pictures)
        if (!p.empty()) references.insert(p.key());
    vel::PictureCache& cache = game.renderer->pictures();
    for (auto _ : state) {
        cache.clear();
        cache.preload(pictures);
    }
    state.counters["references"] = static_cast<double>(references.size());
    state.counters["textures"] = static_cast<double>(cache.textureCount());
    state.counters["MiB"] = static_cast<double>(cache.heldBytes()) / (1 << 20);
}

const bool registered = bench::registerPerScene("PicturesHeldPerScene", PicturesHeldPerScene);

}  // namespace
