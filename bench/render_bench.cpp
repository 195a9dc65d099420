// Drawing: a frame of 300 sprites (a fifth of them masked, in three mask groups) at 1920x1080,
// and rasterising the game's SVG pictures.

#include "platform/core/engine.hpp"
#include "platform/render/picture_cache.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/sprite.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<vel::Picture> gamePictures() {
    std::vector<vel::Picture> out;
    fs::path root = fs::path(VELVETINA_ASSETS_DIR);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root / "sprites", ec); it != fs::recursive_directory_iterator();
         ++it)
        if (it->path().extension() == ".svg")
            out.push_back(*vel::Picture::parse(fs::relative(it->path(), root).generic_string()));
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return out;
}

struct SpriteField {
    vel::Engine engine;
    vel::RenderSystem* renderer = nullptr;

    SpriteField(bool headless, bool cpuMasks) {
        vel::RenderOptions options;
        options.headless = headless;
        options.assetsDir = VELVETINA_ASSETS_DIR;
        options.cpuMasks = cpuMasks;
        options.vsync = false;
        renderer = &engine.addSystem(std::make_unique<vel::RenderSystem>(engine, options));
        // Props, doll parts, particles and buttons: pictures up to 400 design pixels across, over
        // one full-screen background, as a level screen has them.
        std::vector<vel::Picture> pictures;
        for (const auto& p : gamePictures()) {
            vel::Vec2 size;
            auto surface = vel::rasterisePicture(VELVETINA_ASSETS_DIR, p, 0.05f, &size, nullptr);
            if (surface && size.x <= 400 && size.y <= 400) pictures.push_back(p);
        }
        engine.createObject("background").addComponent<vel::SpriteRenderer>().sprite =
            *vel::Picture::parse("sprites/spa/bg_salon.svg");
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(-9, 9), y(-5, 5), turn(-180, 180), size(0.6f, 1.2f);
        for (int i = 0; i < 300; ++i) {
            vel::GameObject& o = engine.createObject("s" + std::to_string(i));
            o.transform().setLocalPosition({x(random), y(random), static_cast<float>(i % 7)});
            o.transform().setLocalRotation(i % 3 == 0 ? turn(random) : 0);
            float s = size(random);
            o.transform().setLocalScale({s, s, 1});
            auto& sprite = o.addComponent<vel::SpriteRenderer>();
            sprite.sprite = pictures[random() % pictures.size()];
            sprite.sortingOrder = 1 + i % 4;
            if (i % 5 == 0) {
                sprite.maskMode = i % 10 == 0 ? vel::MaskMode::visibleInsideMask : vel::MaskMode::visibleOutsideMask;
                sprite.maskGroup = i % 3;
            }
        }
        for (int g = 0; g < 3; ++g) {
            vel::GameObject& o = engine.createObject("mask" + std::to_string(g));
            o.transform().setLocalPosition({-6.0f + 6.0f * g, 0, 0});
            o.transform().setLocalScale({3, 3, 1});
            auto& mask = o.addComponent<vel::SpriteMask>();
            mask.sprite = *vel::Picture::parse("sprites/fx/circle_soft.svg");
            mask.maskGroup = g;
        }
        renderer->drawFrame();  // rasterise every picture once
    }
};

// A headless frame as a capture draws it: scene, masks, and the read-back of the pixels.
void FrameOf300SpritesWithMasks(benchmark::State& state) {
    SpriteField field(true, false);
    for (auto _ : state) field.renderer->drawFrame();
    state.SetLabel("software renderer, masks on the CPU");
}
BENCHMARK(FrameOf300SpritesWithMasks)->Unit(benchmark::kMillisecond);

// The same frame in a window's accelerated renderer (masks blended there), when one opens.
void FrameOf300SpritesWithMasksInWindow(benchmark::State& state) {
    std::unique_ptr<SpriteField> field;
    try {
        field = std::make_unique<SpriteField>(false, false);
    } catch (const vel::RenderError& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) field->renderer->draw(false);
    state.SetLabel(field->renderer->gpuMasks() ? "masks blended by the renderer" : "masks on the CPU");
}
BENCHMARK(FrameOf300SpritesWithMasksInWindow)->Unit(benchmark::kMillisecond);

// Reading and rasterising every SVG of the game at 1:1, one after another.
void RasteriseGamePictures(benchmark::State& state) {
    auto pictures = gamePictures();
    for (auto _ : state) {
        for (const auto& p : pictures) {
            vel::Vec2 size;
            auto surface = vel::rasterisePicture(VELVETINA_ASSETS_DIR, p, 1.0f, &size, nullptr);
            benchmark::DoNotOptimize(surface.get());
        }
    }
    state.SetLabel(std::to_string(pictures.size()) + " pictures");
}
BENCHMARK(RasteriseGamePictures)->Unit(benchmark::kMillisecond);

// Loading a scene's pictures into the cache as textures, rasterised several at a time.
void PreloadGamePicturesIntoCache(benchmark::State& state) {
    vel::Engine engine;
    vel::RenderOptions options;
    options.headless = true;
    options.assetsDir = VELVETINA_ASSETS_DIR;
    auto& renderer = engine.addSystem(std::make_unique<vel::RenderSystem>(engine, options));
    auto pictures = gamePictures();
    for (auto _ : state) {
        renderer.pictures().clear();
        renderer.pictures().preload(pictures);
    }
    state.SetLabel(std::to_string(renderer.pictures().textureCount()) + " textures");
}
BENCHMARK(PreloadGamePicturesIntoCache)->Unit(benchmark::kMillisecond);

}  // namespace
