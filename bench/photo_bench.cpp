// The photo's cost, headless at 1920x1080 in "level0" after its entrance: drawing the frame with
// its pictures already held, capturing it, and encoding the PNG; and the same from a cold start
// (every picture rasterised first, as a run without the disk cache does).

#include "game_engine.hpp"

#include "platform/system/image.hpp"

#include <benchmark/benchmark.h>

namespace {

struct Level0Photo {
    bench::GameEngine game{true};
    Level0Photo() {
        game.engine.loadSceneNow("level0");
        game.frames(60);
    }
    vel::RgbImage draw() {
        game.renderer->draw(true);
        return game.renderer->captureScreen();
    }
};

void PhotoDrawAndCapture(benchmark::State& state) {
    Level0Photo photo;
    photo.draw();
    for (auto _ : state) benchmark::DoNotOptimize(photo.draw().pixels.data());
}
BENCHMARK(PhotoDrawAndCapture)->Unit(benchmark::kMillisecond);

void PhotoPngEncoding(benchmark::State& state) {
    Level0Photo photo;
    vel::RgbImage shot = photo.draw();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = vel::encodePng(shot).size();
    state.counters["KiB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(PhotoPngEncoding)->Unit(benchmark::kMillisecond)->UseRealTime();

void PhotoFromColdPictures(benchmark::State& state) {
    Level0Photo photo;
    for (auto _ : state) {
        photo.game.renderer->pictures().clear();
        benchmark::DoNotOptimize(vel::encodePng(photo.draw()).size());
    }
}
BENCHMARK(PhotoFromColdPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
