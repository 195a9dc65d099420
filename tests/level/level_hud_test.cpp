/*
 * Loads the level_hud prefab from the real assets and checks it as built, without running a frame.
 * One test follows the references and button bindings between the controller and its feedback
 * objects, the other measures the top row against the strip kept for the ad banner. Both take
 * their objects from a shared fixture that registers the component types and builds the prefab
 * from a small scene text.
 */
#include "level/drag_tool.hpp"
#include "level/level3.hpp"
#include "level/level_components.hpp"
#include "level/sounds_manager.hpp"
#include "platform/fx/animator.hpp"
#include "platform/fx/fx_components.hpp"
#include "platform/render/render_system.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/input/physics_and_ui.hpp"
#include "shell/motion/motion_behaviours.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Hud {
    // The component types are registered before the text is built, since the loader has to create
    // the prefab's components from their names.
    Hud() {
        engine.setSceneSource(&loader);
        auto& registry = engine.components();
        vel::registerPhysicsAndUi(registry);
        vel::registerRenderComponents(registry);
        vel::registerFxAndAudio(registry);
        registerMotionBehaviours(registry);
        registerLevelComponents(registry);
        // The override gives the next button its level, as a level scene would; the binding check
        // below expects that same argument.
        roots = loader.buildFromText(engine, R"({ "objects": [ { "prefab": "level_hud", "overrides": {
            "NextBtn": { "components": { "Button": { "onClickArgument": "level1" } } } } } ] })", "hud.json");
    }
    vel::Engine engine;
    vel::SceneLoader loader{VELVETINA_ASSETS_DIR};
    // Declared last, so the objects are destroyed before the loader and the engine they were built
    // with.
    std::vector<std::unique_ptr<vel::GameObject>> roots;
};

TEST(LevelHud, ThePrefabWiresTheControllerToItsFeedbackAndButtons) {
    Hud fixture;
    auto& roots = fixture.roots;
    ASSERT_EQ(roots.size(), 1u);
    vel::GameObject& hud = *roots[0];
    auto* level = hud.findInSubtree("Controller")->getComponent<level3>();
    ASSERT_NE(level, nullptr);

    for (auto* ref : {&level->FingerEffect, &level->handIndi, &level->rays, &level->levelUp, &level->cameraBtn,
                      &level->flash})
        EXPECT_TRUE(*ref) << ref->label();
    // Combined into one check, so a failure here does not tell which of the references is empty.
    EXPECT_TRUE(level->statusSlider && level->clickSound && level->completion && level->rubSound &&
                level->levelUpSound && level->levelUpParticle && level->CaptureSound);
    EXPECT_EQ(level->explosion.size(), 3u);
    EXPECT_FALSE(level->flash->activeSelf());
    EXPECT_FALSE(level->cameraBtn->activeSelf());

    auto& hand = level->handIndi->require<vel::Animator>();
    EXPECT_TRUE(hand.hasClip("handTap"));
    EXPECT_TRUE(hand.hasClip("handIndiEyeBrow"));

    auto* bank = hud.findInSubtree("Controller")->getComponent<SoundsManagerr>();
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->ExpressionSound.size(), 5u);

    struct Binding {
        const char* button;
        const char* operation;
        const char* argument;
    };
    // The first three arguments are empty; "level1" comes from the override in the fixture, which
    // shows that overrides reach a button inside the prefab.
    for (Binding b : {Binding{"cameraBtn", "CaptureScreenShot", ""}, Binding{"Replay", "replay", ""},
                      Binding{"Levels", "GoToSelection", ""}, Binding{"NextBtn", "nextlevel", "level1"}}) {
        auto& button = hud.findInSubtree(b.button)->require<vel::Button>();
        // Compares addresses: the click must go to the very object that holds this controller.
        EXPECT_EQ(button.onClickTarget.get(), &level->gameObject()) << b.button;
        EXPECT_EQ(button.onClickOperation, b.operation) << b.button;
        EXPECT_EQ(button.onClickArgument, b.argument) << b.button;
        // Operations are bound by name, so a misspelt one would otherwise go unnoticed until the
        // button is pressed.
        EXPECT_NE(level->findOperation(b.operation), nullptr) << b.operation;
    }
}

TEST(LevelHud, TheTopRowSitsBelowTheAdBannerAtItsLargestBeat) {
    // The banner strip is a twelfth of the screen height, 90 px on the 1080 px design: 0.9 units
    // down from the top edge at y = 5.4.
    constexpr float kBannerBottom = 5.4f - 0.9f;
    Hud fixture;
    ASSERT_EQ(fixture.roots.size(), 1u);
    vel::GameObject& hud = *fixture.roots[0];
    // Zero means that no centre line has been noted yet; the first element sets it and the others
    // are compared with it.
    float rowY = 0;
    for (const char* name : {"Replay", "Levels", "NextBtn", "Meter"}) {
        vel::GameObject* o = hud.findInSubtree(name);
        ASSERT_NE(o, nullptr) << name;
        auto* element = o->getComponent<vel::UiElement>();
        ASSERT_NE(element, nullptr) << name;
        // An element without a heartbeat keeps the factor 1 and is measured at its resting size.
        float beat = 1;
        if (auto* heart = o->getComponent<HeartBeatAnimationEffect>()) beat = heart->intensity;
        // Starting from zero works because the row lies in the upper half of the screen, where y
        // is positive.
        float top = 0;
        for (vel::Vec2 corner : element->rectWorld().corners()) top = std::max(top, corner.y);
        vel::Vec2 centre = element->rectWorld().center();
        // The beat scales about the centre, so only the distance from centre to top grows. With a
        // centre at 4, a top at 4.4 and a beat of 1.2, the top would reach 4.48, just under the
        // limit of 4.5.
        top = centre.y + (top - centre.y) * beat;
        EXPECT_LT(top, kBannerBottom) << name << " reaches under the banner";
        // One row: every element on the same centre line.
        if (rowY == 0) rowY = centre.y;
        EXPECT_NEAR(centre.y, rowY, 1e-4f) << name;
    }
}

}  // namespace
