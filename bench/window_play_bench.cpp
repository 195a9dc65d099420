// Scenes in a real window (needs DISPLAY), frame by frame (and frames drawn through the
// composite compared with the same frames drawn whole): the fill (screens of the window's
// output a frame, and the share of frames drawn at all: one that would look as the shown one
// is not drawn) while self-play uses the scene's tools and while nothing is touched, and the
// longest frame of the first two seconds after the first, while the pictures the first frame does not need
// still arrive in the background.

#include "game_engine.hpp"

#include "app/game_hooks.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>

namespace {

bool isLevel(const std::string& scene);

// A scene in a real window, played by self-play when asked; null (the benchmark skipped) when
// there is no display.
struct WindowedScene {
    std::unique_ptr<bench::GameEngine> game;
    std::ostringstream lines;
    vel::AutoplayReport report{lines};
    std::unique_ptr<vel::Autoplay> player;

    bool open(benchmark::State& state, const std::string& scene, bool play) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            state.SkipWithError("no display (set DISPLAY)");
            return false;
        }
        try {
            game = std::make_unique<bench::GameEngine>(false);
        } catch (const vel::RenderError& e) {
            state.SkipWithError(e.what());
            return false;
        }
        game->engine.loadSceneNow(scene);
        if (play) player = makeAutoplayer(game->engine, report);
        if (player) player->start(game->engine);
        return true;
    }
    // What self-play does before a frame.
    void play() {
        if (player && !player->finished()) player->beforeFrame(game->engine);
    }
};

void WindowedFrames(benchmark::State& state, const std::string& scene, bool play) {
    WindowedScene windowed;
    if (!windowed.open(state, scene, play)) return;
    bench::GameEngine* game = windowed.game.get();
    const vel::Vec2 out = game->renderer->outputSize();
    double screens = 0, longestArrivalMs = 0, totalMs = 0;
    long long frames = 0, drawn = 0;
    for (auto _ : state) {
        for (int i = 0; i < 600; ++i) {
            windowed.play();
            auto start = std::chrono::steady_clock::now();
            game->engine.step(1.0 / 60.0);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (i > 0 && i < 120) longestArrivalMs = std::max(longestArrivalMs, ms);
            totalMs += ms;
            screens += static_cast<double>(game->renderer->pixelsFilled()) / (out.x * out.y);
            drawn += game->renderer->presentedLastFrame() ? 1 : 0;
            ++frames;
        }
    }
    state.counters["screens"] = screens / static_cast<double>(frames);
    state.counters["drawn"] = static_cast<double>(drawn) / static_cast<double>(frames);
    state.counters["frame_ms"] = totalMs / static_cast<double>(frames);
    state.counters["longest_first_2s_ms"] = longestArrivalMs;
}

// Frames through the composite against the same frames drawn whole, while self-play (in the
// levels) uses the tools: every tenth frame of 600 is drawn both ways and compared.
void CompositeAgainstWhole(benchmark::State& state, const std::string& scene) {
    WindowedScene windowed;
    if (!windowed.open(state, scene, isLevel(scene))) return;
    bench::GameEngine* game = windowed.game.get();
    long long compared = 0, differing = 0, most = 0, unsteady = 0;
    for (auto _ : state) {
        for (int i = 0; i < 600; ++i) {
            windowed.play();
            game->engine.step(1.0 / 60.0);
            if (i % 10 != 9) continue;
            // A picture that arrives in between changes the frame: not compared.
            auto drawnWhole = [&] {
                game->renderer->setComposite(false);
                game->renderer->draw(true);
                game->renderer->setComposite(true);
                return game->renderer->captureScreen();
            };
            const std::size_t held = game->renderer->pictures().textureCount();
            game->renderer->draw(true);
            const vel::RgbImage shown = game->renderer->captureScreen();
            const vel::RgbImage whole = drawnWhole();
            if (game->renderer->pictures().textureCount() != held) {
                ++unsteady;
                continue;
            }
            if (shown.pixels.size() != whole.pixels.size()) return state.SkipWithError("frames of other sizes");
            for (std::size_t p = 0; p < whole.pixels.size(); p += 3) {
                int d = 0;
                for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(shown.pixels[p + c] - whole.pixels[p + c]));
                differing += d > 0;
                most = std::max<long long>(most, d);
            }
            compared += static_cast<long long>(whole.pixels.size() / 3);
        }
    }
    state.counters["pixels_compared"] = static_cast<double>(compared);
    state.counters["pixels_differing"] = static_cast<double>(differing);
    state.counters["most_difference"] = static_cast<double>(most);
    state.counters["frames_changing_between"] = static_cast<double>(unsteady);
}

bool isLevel(const std::string& scene) { return scene.starts_with("level") && scene != "levelSelection"; }

const bool registered =
    bench::registerPerScene("WindowedFramesAtRest", [](benchmark::State& s, const std::string& scene) {
        WindowedFrames(s, scene, false);
    }) &&
    bench::registerPerScene("WindowedFramesSelfPlayed",
                            [](benchmark::State& s, const std::string& scene) { WindowedFrames(s, scene, true); },
                            isLevel) &&
    bench::registerPerScene("WindowedCompositeAgainstWhole", CompositeAgainstWhole);

}  // namespace
