// Level spine: the cost of a frame while a tool rubs its target (pointer drag, contact rows,
// meter), and self-play speed on a small patch level from the first frame to the saved photo.

#include "level/autoplay.hpp"
#include "level/drag_tool.hpp"
#include "level/level3.hpp"
#include "level/level_components.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/fx/fx_components.hpp"
#include "platform/fx/fx_system.hpp"
#include "platform/input/input_system.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/screen_capture.hpp"
#include "platform/render/sprite.hpp"
#include "platform/storage/gallery.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/input/physics_and_ui.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/motion/motion_behaviours.hpp"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Builds a small level in code, without scene files or a real screen, and drives it in two ways.
// Level wires the engine, its services and the objects; kBenchRows says what the sponge does on
// touching a patch or the head. The rubbing benchmark scripts the pointer itself and times single
// frames, while the self-play benchmark hands the level to an automatic player and times whole
// runs. Both register the rows before they create a Level.
constexpr double kFrame = 1.0 / 60.0;

// Supplies no objects, so loading "benchLevel" gives an empty scene that Level fills by hand.
class EmptyScenes : public vel::SceneSource {
public:
    std::vector<std::unique_ptr<vel::GameObject>> build(vel::Engine&, std::string_view) override { return {}; }
};

// Stands in for the renderer when a photo is taken, so the cost of drawing stays out of the
// figures.
class TinyCapture : public vel::ScreenCapture {
public:
    vel::RgbImage captureScreen() const override {
        vel::RgbImage image;
        image.width = image.height = 2;
        // 2 x 2 pixels at three bytes each make 12; the count has to follow the size set above.
        image.pixels.assign(12, 128);
        return image;
    }
    vel::Vec2 screenSize() const override { return {2, 2}; }
};

struct Level {
    // The engine receives raw pointers to scenes, capture and gallery. They are declared before
    // it, so they are destroyed after it.
    EmptyScenes scenes;
    TinyCapture capture;
    std::filesystem::path dir;
    std::unique_ptr<vel::Gallery> gallery;
    vel::Engine engine;
    level3* controller = nullptr;
    vel::GameObject* tool = nullptr;
    vel::GameObject* foam = nullptr;

    explicit Level(int patchCount) {
        // The process id keeps benchmark processes running at the same time out of each other's
        // folders. Levels within one process share the path, so they must not exist at the same
        // time.
        dir = std::filesystem::temp_directory_path() / ("level-bench-" + std::to_string(::getpid()));
        gallery = std::make_unique<vel::Gallery>(dir);
        engine.setSceneSource(&scenes);
        engine.provide<vel::Gallery>(gallery.get());
        engine.provide<vel::ScreenCapture>(&capture);
        vel::registerFxAndAudio(engine.components());
        registerMotionBehaviours(engine.components());
        registerLevelComponents(engine.components());
        vel::addPhysicsAndUiSystems(engine);
        engine.addSystem(std::make_unique<vel::TweenSystem>(engine));
        engine.addSystem(std::make_unique<vel::FxSystem>(engine));
        engine.addSystem(std::make_unique<vel::AudioSystem>(engine, vel::AudioMode::silent));
        engine.loadSceneNow("benchLevel");

        vel::GameObject& root = engine.createObject("controller");
        controller = &root.addComponent<level3>();
        controller->statusSlider.reset(&engine.createObject("meter").addComponent<vel::Slider>());
        controller->handIndi.reset(&engine.createObject("hand"));
        controller->rays.reset(&engine.createObject("rays"));
        auto& burst = engine.createObject("stars").addComponent<vel::ParticleSystem>();
        burst.playOnAwake = false;
        controller->explosion.emplace_back(&burst);

        vel::GameObject& slot = engine.createObject("slot");
        slot.transform().setLocalPosition({-6, -3, 0});
        // The tool hangs from the slot with no offset, so it starts at (-6, -3), where the rubbing
        // benchmark presses.
        tool = &engine.createObject("benchSponge", &slot);
        tool->addComponent<vel::BoxCollider>().size = {0.6f, 0.6f, 0};
        tool->addComponent<ScaleHelper2>().setEnabled(false);
        tool->addComponent<level3DragTool>();
        tool->addComponent<vel::PhysicsBody>();

        foam = &engine.createObject("benchFoam");
        vel::GameObject& patches = engine.createObject("patches", foam);
        for (int i = 0; i < patchCount; ++i) {
            vel::GameObject& p = engine.createObject("p" + std::to_string(i), &patches);
            // Six patches to a row: i = 7 gives x = -2 + 0.8 = -1.2 and y = 1. Patches 0.5 wide
            // and 0.8 apart leave gaps of 0.3.
            p.transform().setLocalPosition({-2.0f + 0.8f * (i % 6), 1.0f * (i / 6), 0});
            p.setTag("mask");
            p.addComponent<vel::SpriteRenderer>().visible = false;
            p.addComponent<vel::BoxCollider>().size = {0.5f, 0.5f, 0};
        }
        vel::GameObject& head = engine.createObject("benchHead");
        head.transform().setLocalPosition({0, 3, 0});
        head.addComponent<vel::BoxCollider>().size = {2, 2, 0};

        vel::GameObject& camera = engine.createObject("cameraBtn");
        camera.transform().setLocalPosition({7, 4, 0});
        camera.addComponent<vel::Image>().size = {1, 1, 0};
        auto& button = camera.addComponent<vel::Button>();
        button.onClickTarget.reset(&root);
        button.onClickOperation = "CaptureScreenShot";
        // Hidden until the patch row finishes the foam and switches it on.
        camera.setActive(false);
        controller->cameraBtn.reset(&camera);
    }
    ~Level() { std::filesystem::remove_all(dir); }
};

const velvetina::ToolRows kBenchRows{
    velvetina::begin{"benchSponge", velvetina::tag("mask"), [](level3& L, vel::GameObject& self,
                                                                vel::GameObject& patch) {
        L.salon().showMeter();
        // Two levels up, from the patch through "patches" to "benchFoam". The row depends on this
        // nesting.
        vel::GameObject& foam = *patch.parent()->parent();
        // Touches that do not complete the foam end here; the steps below wait for the one that
        // does.
        if (!L.salon().patchFill(patch, foam)) return;
        L.salon().resetAndHideMeter();
        L.salon().completionFeedback(false);
        L.salon().retireTool(self);
        L.salon().sendHome(self, vel::Ease::linear, 0.7f);
        L.cameraBtn->setActive(true);
    }},
    velvetina::stay{"benchSponge", "benchHead", [](level3& L, vel::GameObject&, vel::GameObject&) {
        L.salon().showMeter();
        if (L.salon().rubFill(0.009f)) L.fillValue = 0;  // keeps rubbing
    }},
};

void BM_LevelFrameWhileRubbing(benchmark::State& state) {
    // Declared before the level, so the rows stay registered until the level is gone.
    velvetina::ToolRowsRegistration rows(kBenchRows);
    Level level(12);
    auto& script = level.engine.system<vel::InputSystem>()->script();
    level.engine.runFrames(2, kFrame);
    script.press({-6, -3}).dragTo({0, 3}, 10);
    while (!script.idle()) level.engine.step(kFrame);
    // The pointer swings between x = -0.2 and 0.2, well inside the head, which spans -1 to 1, so
    // the rubbing goes on in every measured frame.
    bool left = false;
    for (auto _ : state) {
        script.moveTo({left ? -0.2f : 0.2f, 3});
        left = !left;
        level.engine.step(kFrame);
    }
    // One item is one frame, so the items rate reads as frames per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LevelFrameWhileRubbing);

void BM_LevelSelfPlayPatchStep(benchmark::State& state) {
    velvetina::ToolRowsRegistration rows(kBenchRows);
    long long frames = 0;
    for (auto _ : state) {
        // A finished run leaves its level used up, so every iteration builds a new one. Building
        // it and removing its folder are therefore part of the measured time.
        Level level(static_cast<int>(state.range(0)));
        std::ostringstream out;
        vel::AutoplayReport report(out);
        velvetina::LevelAutoplay player(report, {.stuckSeconds = 20, .frameBudget = 20000});
        player.start(level.engine);
        while (!player.finished()) {
            // Runs ahead of the step so that the player can act before the engine advances that
            // frame.
            player.beforeFrame(level.engine);
            level.engine.step(kFrame);
            ++frames;
        }
        if (!player.succeeded()) state.SkipWithError(player.reason().c_str());
    }
    // Frames are summed over all iterations, so this is the average length of one run; the rate
    // below divides the same sum by elapsed time.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
// The argument is the patch count that the benchmark reads as range(0), here two full rows of six.
BENCHMARK(BM_LevelSelfPlayPatchStep)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
