#pragma once
// Self-play of the menus: from the main menu it presses play, in the level choice a level and
// then the doll choice button, and in the doll choice a doll, all through the input path, and
// is complete when a level scene has started. Buttons are found by the operation they are bound
// to, so the player follows the scenes as they are built.

#include "platform/input/autoplay.hpp"
#include "platform/core/engine.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velvetina {

// "MainScene", "levelSelection" and "girlSelection".
bool isMenuScene(std::string_view sceneName);
// Level scenes: "level" followed by a number.
bool isLevelScene(std::string_view sceneName);
// Whether a player sees `button` and can press it: drawn (an Image with a picture, or a Text, not
// transparent), not scaled to nothing, on the design screen and topmost on `screen` at its centre.
bool seenByPlayer(const vel::UiHitTester& screen, const vel::Button& button);
// Active, enabled, interactable buttons a player sees, each once, in scene order.
std::vector<vel::Button*> pressableButtons(vel::Engine& engine);
// The pressable buttons bound to `operation`, in scene order.
std::vector<vel::Button*> boundButtons(vel::Engine& engine, std::string_view operation);

class MenuAutoplay : public vel::Autoplay {
public:
    static constexpr int kSceneSettleFrames = 70;   // let the scene's buttons come to rest
    static constexpr int kSceneFrameLimit = 60 * 15;  // a menu scene that never moves on is stuck

    explicit MenuAutoplay(vel::AutoplayReport& report) : report_(report) {}

    void start(vel::Engine& engine) override;
    void beforeFrame(vel::Engine& engine) override;
    bool finished() const override { return finished_; }
    bool succeeded() const override { return succeeded_; }
    std::string reason() const override { return reason_; }

private:
    void act(vel::Engine& engine);
    bool press(vel::Engine& engine, std::string_view operation, std::string_view wantedName = {});
    void giveUp(std::string why);

    vel::AutoplayReport& report_;
    bool finished_ = false;
    bool succeeded_ = false;
    std::string reason_;
    std::string scene_;
    int sceneFrames_ = 0;
    int step_ = 0;        // actions done in the current scene
    int waitFrames_ = 0;  // frames before the next action
    std::string lastPress_;
};

// A menu player when the loaded scene is a menu scene, else null.
std::unique_ptr<vel::Autoplay> makeMenuAutoplayer(vel::Engine& engine, vel::AutoplayReport& report);

}  // namespace velvetina
