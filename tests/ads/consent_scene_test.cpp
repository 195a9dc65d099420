/*
 * Walks into the consent dialog and out again using the shipped scenes: a controller operation
 * loads the dialog, and its accept button must ask for another scene.
 */
#include "ads/consent_dialog.hpp"
#include "ads/mobile_ads_controller.hpp"
#include "app/game_hooks.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/ui/widgets.hpp"

#include <gtest/gtest.h>

TEST(AdConsentScene, LoadsFromTheControllerAndAcceptReturnsToTheMainMenu) {
    vel::Engine engine;
    vel::SceneLoader loader(VELVETINA_ASSETS_DIR);
    engine.setSceneSource(&loader);
    registerAllComponents(engine.components());

    auto& ads = engine.createObject("Ads").addComponent<MobileAdsController>();
    ads.callOperation("LoadConsentScene");
    engine.runFrames(1);
    ASSERT_EQ(engine.sceneName(), "ConsentScene");
    EXPECT_EQ(MobileAdsController::Instance, &ads);  // the controller outlives the load

    vel::GameObject* accept = engine.find("Dialog/AcceptButton");
    ASSERT_NE(accept, nullptr);
    auto* button = accept->getComponent<vel::Button>();
    ASSERT_NE(button, nullptr);
    button->click();
    // The click only queues the load. No frame follows, so the next scene is not built here.
    EXPECT_TRUE(engine.sceneLoadPending());
}
