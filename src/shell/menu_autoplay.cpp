/*
 * Plays the menus by pressing buttons until a level scene is reached. beforeFrame drives it: it
 * notices scene changes, counts frames towards a limit, and calls act once the input script is
 * idle, no load is pending and the wait has run out. act picks the next press from the scene name
 * and step_, and press queues it in the input script. Every search goes through pressableButtons,
 * so a hidden or covered button counts as absent.
 */
#include "shell/menu_autoplay.hpp"

#include "platform/input/input_system.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"

#include <cmath>
#include <vector>

namespace velvetina {
namespace {

// At 60 frames a second this is 0.2 s, which leaves about a second to press the doll choice
// button.
constexpr int kAfterLevelPressFrames = 12;  // well inside the level choice's own 1.2 s timer
constexpr float kSmallestSide = 0.05f;      // world units: a button narrower than this shows nothing
constexpr float kFaintest = 0.05f;          // alpha: a graphic fainter than this shows nothing

// Whether a button's own graphic (its Image, else its Text) shows at all.
bool graphicShows(const vel::GameObject& o) {
    // An Image decides alone: if it is disabled, empty or faint, a Text on the same object is not
    // considered.
    if (const auto* image = o.getComponent<vel::Image>())
        return image->enabled() && !image->picture.empty() && image->drawColor().a > kFaintest;
    if (const auto* text = o.getComponent<vel::Text>())
        return text->enabled() && !text->text.empty() && text->color.a > kFaintest;
    return false;
}

}  // namespace

bool seenByPlayer(const vel::UiHitTester& screen, const vel::Button& button) {
    const vel::WorldRect rect = button.rectWorld();
    const auto corners = rect.corners();
    // Sides are measured between corners, so the test also holds for a rotated button.
    if ((corners[1] - corners[0]).length() < kSmallestSide || (corners[3] - corners[0]).length() < kSmallestSide)
        return false;
    const vel::Vec2 at = rect.center();
    const float halfHeight = vel::InputSystem::kCameraHeight / 2;
    // The design screen is 16:9 around the origin. With a half height of 4.5, centres up to 8 to
    // either side would count.
    if (std::abs(at.x) > halfHeight * 16 / 9 || std::abs(at.y) > halfHeight) return false;
    if (!graphicShows(button.gameObject())) return false;
    // Topmost where it is pressed: not under a dialog, inside its scroll views.
    return screen.hit(at).button == &button;
}

std::vector<vel::Button*> pressableButtons(vel::Engine& engine) {
    std::vector<vel::Button*> found;
    // One hit tester serves the whole scan.
    const vel::UiHitTester screen(engine);
    engine.forEachObject([&](vel::GameObject& o) {
        if (!o.activeInHierarchy()) return;
        auto* b = o.getComponent<vel::Button>();
        if (b && b->enabled() && b->interactable && seenByPlayer(screen, *b)) found.push_back(b);
    });
    return found;
}

std::vector<vel::Button*> boundButtons(vel::Engine& engine, std::string_view operation) {
    std::vector<vel::Button*> found = pressableButtons(engine);
    std::erase_if(found, [&](const vel::Button* b) { return b->onClickOperation != operation; });
    return found;
}

bool isMenuScene(std::string_view name) {
    return name == "MainScene" || name == "levelSelection" || name == "girlSelection";
}

bool isLevelScene(std::string_view name) {
    // Size 5 is the bare word without a number. "level0" and "level12" pass; "levelSelection"
    // fails at its "S".
    if (!name.starts_with("level") || name.size() == 5) return false;
    for (char c : name.substr(5))
        if (c < '0' || c > '9') return false;
    return true;
}

void MenuAutoplay::start(vel::Engine& engine) {
    // Also called by beforeFrame on each scene change. lastPress_ is kept, so a later failure
    // message can name a press made in an earlier scene.
    scene_ = engine.sceneName();
    sceneFrames_ = 0;
    step_ = 0;
    waitFrames_ = kSceneSettleFrames;
}

void MenuAutoplay::beforeFrame(vel::Engine& engine) {
    if (finished_) return;
    const std::string& now = engine.sceneName();
    // Must come before the menu check, which would treat a level scene as a failure.
    if (isLevelScene(now)) {
        finished_ = succeeded_ = true;
        return;
    }
    if (now != scene_) start(engine);
    if (!isMenuScene(now)) return giveUp("scene \"" + now + "\" is not a menu scene");
    // Counted before the waits below, so a load that never completes also runs into the limit: 900
    // frames pass, the next one gives up.
    if (++sceneFrames_ > kSceneFrameLimit)
        return giveUp(now + " did not move on" + (lastPress_.empty() ? "" : " after pressing " + lastPress_));
    auto* input = engine.system<vel::InputSystem>();
    if (!input) return giveUp("no input system");
    // The wait does not count down while a press is still playing or a load is pending.
    if (!input->script().idle() || engine.sceneLoadPending()) return;
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    act(engine);
}

void MenuAutoplay::act(vel::Engine& engine) {
    const std::string& scene = engine.sceneName();
    if (scene == "MainScene") {
        if (step_ == 0 && !press(engine, "ToSelection")) return giveUp("MainScene has no play button");
    } else if (scene == "levelSelection") {
        if (step_ == 0) {
            // Prefers the element named "0", then takes the first pressable level button.
            if (!press(engine, "levelSelect", "0") && !press(engine, "levelSelect"))
                return giveUp("levelSelection has no level button");
            waitFrames_ = kAfterLevelPressFrames;
        } else if (step_ == 1) {
            // On to the doll choice before the chosen level opens; without that button the
            // chosen level opens by itself.
            press(engine, "GoToSelection");
        }
    } else if (scene == "girlSelection") {
        if (step_ == 0) {
            auto dolls = boundButtons(engine, "girlClick");
            if (dolls.empty()) return giveUp("girlSelection has no doll button");
            vel::Button* doll = dolls[static_cast<std::size_t>(engine.randomIndex(static_cast<int>(dolls.size())))];
            press(engine, "girlClick", doll->gameObject().name());
        }
    }
    // Reached even when the optional doll choice press found nothing, so each step is tried once
    // and the player then waits for the scene to change.
    ++step_;
}

bool MenuAutoplay::press(vel::Engine& engine, std::string_view operation, std::string_view wantedName) {
    for (vel::Button* b : boundButtons(engine, operation)) {
        vel::GameObject& element = b->gameObject();
        if (!wantedName.empty() && element.name() != wantedName) continue;
        // beforeFrame has already checked that the input system exists, so it is used here without
        // a test.
        engine.system<vel::InputSystem>()->script().pressUi(element);
        lastPress_ = element.name();
        report_.press(lastPress_);
        return true;
    }
    return false;
}

void MenuAutoplay::giveUp(std::string why) {
    finished_ = true;
    succeeded_ = false;
    reason_ = std::move(why);
}

std::unique_ptr<vel::Autoplay> makeMenuAutoplayer(vel::Engine& engine, vel::AutoplayReport& report) {
    if (!isMenuScene(engine.sceneName())) return nullptr;
    return std::make_unique<MenuAutoplay>(report);
}

}  // namespace velvetina
