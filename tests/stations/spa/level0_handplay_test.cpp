// The real "level0" scene played in process the way a child plays it: every tool is first
// picked up and put down again before its step is done, then used; the scene data must hold up
// (no handler ends on a missing object).

#include "level/autoplay.hpp"
#include "level/drag_tool.hpp"
#include "level/level3.hpp"
#include "platform/input/input_system.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/system/log.hpp"
#include "platform/tween/tweens.hpp"
#include "support/game_engine.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Collects the debug lines of the engine log while it lives.
class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096)), was_(vel::log::level()) {
        sink_->set_pattern("%v");
        vel::log::logger().sinks().push_back(sink_);
        vel::log::setLevel(vel::log::Level::debug);
    }
    ~LogCapture() {
        auto& sinks = vel::log::logger().sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
        vel::log::setLevel(was_);
    }
    std::vector<std::string> lines() const { return sink_->last_formatted(); }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
    vel::log::Level was_;
};

TEST(Level0HandPlay, PuttingEachToolDownHalfwayLeavesNoMissingSceneData) {
    LogCapture log;
    vel::Engine engine;
    vel::SceneLoader loader(VELVETINA_ASSETS_DIR);
    testsupport::wireLikeTheProgram(engine, loader);
    auto* input = engine.system<vel::InputSystem>();
    engine.loadSceneNow("level0");

    std::ostringstream out;
    vel::AutoplayReport report(out);
    velvetina::LevelAutoplay player(report, {.stuckSeconds = 20});
    player.start(engine);
    // Each tool, when it is first offered, is dragged over the head, off it again and put down;
    // self-play then finishes the step.
    constexpr double kFrame = 1.0 / 60.0;
    std::vector<vel::GameObject*> before, pending;
    for (int i = 0; i < 9000 && !player.finished(); ++i) {
        std::vector<vel::GameObject*> now = velvetina::offeredTools(engine);
        for (vel::GameObject* t : now)
            if (std::find(before.begin(), before.end(), t) == before.end()) pending.push_back(t);
        before = now;
        if (!pending.empty() && input->script().idle() && !input->pressedObject()) {
            vel::GameObject* tool = pending.front();
            pending.erase(pending.begin());
            vel::Vec3 at = tool->transform().position();
            vel::Vec3 head = level3::Instance()->headCollider->transform().position();
            input->script().press({at.x, at.y}).dragTo({head.x, head.y}, 20).hold(8).dragTo({head.x + 3, head.y}, 10)
                .release().hold(30);
        }
        // Now and then a tap on the background.
        if (i % 97 == 0 && input->script().idle() && !input->pressedObject())
            input->script().tap({-6.0f + static_cast<float>(i % 7), 2.0f});
        player.beforeFrame(engine);
        engine.step(kFrame);
    }
    // The photo is taken (no screen here, so none is saved); the photo button is pressed again
    // and the level replayed.
    EXPECT_TRUE(player.finished()) << out.str();
    EXPECT_NE(out.str().find("autoplay: press cameraBtn"), std::string::npos) << out.str();
    for (const char* name : {"cameraBtn", "Replay"}) {
        vel::GameObject* button = engine.find(name);
        ASSERT_NE(button, nullptr) << name;
        input->script().pressUi(*button).hold(60);
        while (!input->script().idle()) engine.step(kFrame);
    }
    engine.runFrames(240, kFrame);
    EXPECT_EQ(engine.sceneName(), "level0");

    std::string missing;
    for (const std::string& line : log.lines())
        if (line.find(" is empty") != std::string::npos || line.find("out of range") != std::string::npos)
            missing += line + "\n";
    EXPECT_EQ(missing, "") << out.str();
}

}  // namespace
