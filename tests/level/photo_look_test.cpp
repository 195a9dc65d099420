/*
 * Checks what a photo look hides while it lives and what it gives back when it ends. Each test
 * sets up a scene, opens a block holding a velvetina::PhotoLook on the rig's engine, and reads the
 * enabled flags inside the block and again after it, so the end of the block is the step that
 * restores them. One test builds its objects by hand; the other loads real levels with the blink
 * already on.
 */
#include "level/photo_look.hpp"
#include "level_fixture.hpp"

#include "platform/fx/particle_system.hpp"
#include "platform/render/sprite.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/doll.hpp"
#include "support/scene_rig.hpp"

#include <gtest/gtest.h>

namespace {

using velvetina::test::LevelRig;

TEST(PhotoLook, LeavesButtonsPanelsAndMarkedTraysOutAndBringsThemBack) {
    LevelRig rig;
    auto& doll = rig.object("doll").addComponent<vel::SpriteRenderer>();
    auto& button = rig.object("replay").addComponent<vel::Image>();
    auto& label = rig.object("label").addComponent<vel::Text>();
    vel::GameObject& grid = rig.object("grid");
    auto& scroll = grid.addComponent<vel::ScrollRect>();
    auto& item = rig.object("item", {}, &grid).addComponent<vel::Image>();
    vel::GameObject& tray = rig.object("tray");
    // The mark sits on the tray while the picture sits on its child. The towel has the same kind
    // of renderer as the doll, so the mark above it is what sends it away.
    tray.addComponent<NotInPhoto>();
    auto& tool = rig.object("towel", {}, &tray).addComponent<vel::SpriteRenderer>();
    auto& touch = rig.object("touch").addComponent<vel::ParticleSystem>();
    // This flag is the one difference set between the two particle systems: touch leaves the
    // photo, burst stays in it.
    touch.overUi = true;
    auto& burst = rig.object("burst").addComponent<vel::ParticleSystem>();
    auto& alreadyOff = rig.object("off").addComponent<vel::Image>();
    // Switched off before the look begins, so a look that simply enabled everything at its end
    // would be caught.
    alreadyOff.setEnabled(false);
    {
        velvetina::PhotoLook look(rig.engine);
        EXPECT_TRUE(doll.enabled()) << "the doll is the photo";
        EXPECT_TRUE(burst.enabled()) << "a completion burst belongs to the moment";
        EXPECT_TRUE(scroll.enabled()) << "only pictures go";
        for (vel::Component* gone : std::initializer_list<vel::Component*>{&button, &label, &item, &tool, &touch})
            EXPECT_FALSE(gone->enabled()) << gone->gameObject().name();
    }
    for (vel::Component* back : std::initializer_list<vel::Component*>{&button, &label, &item, &tool, &touch})
        EXPECT_TRUE(back->enabled()) << back->gameObject().name();
    EXPECT_FALSE(alreadyOff.enabled()) << "what was off before stays off";
}

TEST(PhotoLook, APhotoTakenMidBlinkShowsTheDollsEyesOpen) {
    for (const char* scene : {"level0", "level5"}) {
        SCOPED_TRACE(scene);
        testsupport::SceneRig rig(scene);
        girlManager* doll = girlManager::Instance();
        ASSERT_NE(doll, nullptr);
        vel::GameObject& lids = *doll->blinkLids;
        lids.setActive(true);  // the blink is on
        auto& lidsPicture = lids.require<vel::SpriteRenderer>();
        {
            velvetina::PhotoLook look(rig.engine);
            EXPECT_FALSE(lidsPicture.enabled());
        }
        EXPECT_TRUE(lidsPicture.enabled()) << "the blink goes on after the photo";
    }
}

}  // namespace
