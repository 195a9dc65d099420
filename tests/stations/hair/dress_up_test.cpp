// Dress-up by tapping and accessories dragged onto the doll.

#include "stations/hair/grid_level_fixture.hpp"

#include "shell/doll.hpp"
#include "support/scene_rig.hpp"

#include <algorithm>
#include <string>

namespace {

using velvetina::hair::Accessories;
using velvetina::test::GridLevelRig;

// Seven panels need six changes: each of the first six ticks brings the next panel, and the
// seventh starts the level-up and brings no further panel, so the panel count stays at 6.
TEST(DressUp, TheSeventhTickOfTheWalkBringsTheLevelUp) {
    GridLevelRig rig("level4");
    int& next = rig.countStation("dressGridCome");
    int& levelUp = rig.countStation("levelUpCall");
    vel::GameObject& tick = rig.button("tick", "tickBtnDPress", {6, -4, 0});
    for (int press = 1; press <= 7; ++press) {
        rig.press(tick);
        EXPECT_EQ(next, press < 7 ? press : 6) << press;
        EXPECT_EQ(levelUp, press < 7 ? 0 : 1) << press;
    }
}

// The category bar: the child picks what to try; each category counts once, the tick brings
// the next one not tried yet, and the level-up comes when all seven were tried.
TEST(DressUp, CategoriesPickedOnTheBarCountOnceEachAndTheTickBringsOneNotTriedYet) {
    GridLevelRig rig("level4");
    int& next = rig.countStation("dressGridCome");
    int& levelUp = rig.countStation("levelUpCall");
    vel::GameObject& tick = rig.button("tick", "tickBtnDPress", {6, -4, 0});
    // The category is carried by the button's name. The height 3 - category gives each button its
    // own place, so category 5 sits at y = -2.
    auto pick = [&](int category) {
        rig.press(rig.button(std::to_string(category), "decBtnPress", {8, 3.0f - category, 0}));
    };
    pick(5);
    EXPECT_EQ(rig.grids.GridNumber, 5);
    EXPECT_EQ(next, 1) << "the chosen category's panel comes";
    rig.press(tick);
    EXPECT_EQ(rig.grids.GridNumber, 6) << "the next one not tried yet";
    // Category 6 was on show but is left without a tick, so it still counts as untried. That is
    // why the level-up has to wait for it at the end.
    pick(5);
    rig.press(tick);  // tried again: not counted twice
    pick(0);
    rig.press(tick);
    // The tick on category 0 goes to the nearest untried one, which is 1.
    EXPECT_EQ(rig.grids.GridNumber, 1);
    // Categories 0 and 5 are done. The tick on 4 passes over 5, which was tried already, and lands
    // on 6, the last one missing.
    for (int category : {1, 2, 3, 4}) {
        EXPECT_EQ(levelUp, 0);
        pick(category);
        rig.press(tick);
    }
    EXPECT_EQ(levelUp, 0) << "category 6 not tried yet";
    EXPECT_EQ(rig.grids.GridNumber, 6);
    rig.press(tick);
    EXPECT_EQ(levelUp, 1);
}

// Tapped from a panel or dragged onto the doll's dress slot.
TEST(DressUp, ADressReplacesTheDollsOwnOnlyWhereTheLevelSaysSo) {
    for (const char* scene : {"level3", "level4"}) {
        for (bool dragged : {false, true}) {
            SCOPED_TRACE(std::string(scene) + (dragged ? ", dragged" : ", tapped"));
            GridLevelRig rig(scene);
            vel::GameObject& doll = rig.object("doll");
            auto& manager = doll.addComponent<girlManager>();
            manager.dressG.reset(&rig.object("ownDress", {}, &doll));
            // The manager has to start before a dress is put on, so one frame runs first.
            rig.frames(1);  // the manager starts
            vel::GameObject& slot = rig.object("dress");
            slot.addComponent<vel::SpriteRenderer>();
            // Hidden at first, so that the tap has to switch the slot on itself.
            slot.setActive(false);
            // The index is the category: two empty entries stand before the dress slot, which is
            // category 2, the one selected below.
            rig.grids.decoIems = {{}, {}, vel::Ref<vel::GameObject>(slot)};
            rig.grids.btnSelected = 2;
            if (dragged) {
                vel::GameObject& proxy = rig.object("proxy");
                // The drag is cut short here: the number a picked-up picture would have set is
                // written directly, and the slot is handed over as if the proxy had reached it.
                rig.level->part<Accessories>().decoNUmber = 3;
                rig.level->part<Accessories>().ApplyDress(proxy, slot);
            } else {
                rig.press(rig.button("3", "dressUpApply", {0, 0, 0}));
                EXPECT_TRUE(slot.activeSelf());
            }
            // Both ways end at the same picture. Category 2 draws from the third set, and the 3
            // from the button's name or the drag is the index in it.
            EXPECT_EQ(slot.require<vel::SpriteRenderer>().sprite.path, "s3_3.svg");
            // In "level3" the doll's own dress stays on under the new one; in "level4" it is
            // switched off.
            EXPECT_EQ(manager.dressG->activeSelf(), std::string(scene) == "level3");
        }
    }
}

// "level3" as written: after the makeup walk its own bar and panels come; every category, picked
// on the bar or reached by the tick, dresses its own slot (the eyes category also the open eyes),
// and the level-up comes with the tick once each was used (ticked, or an item of it put on).
TEST(DressUp, Level3sDressUpAfterTheMakeupDressesEachCategorysOwnSlot) {
    // The three ways differ in how a category is reached and in what marks it as used: a tick
    // after each, or the item put on with a single tick at the very end.
    enum class Way { barAndTick, tickWalk, barThenOneTick };
    for (Way way : {Way::barAndTick, Way::tickWalk, Way::barThenOneTick}) {
        const bool byBar = way != Way::tickWalk;
        SCOPED_TRACE(way == Way::barAndTick ? "picked on the bar, each ticked"
                     : way == Way::tickWalk ? "ticked through"
                                            : "picked on the bar, one tick at the end");
        testsupport::SceneRig rig("level3");
        int& levelUps = rig.countStarts("levelUpCall");
        rig.seconds(1);
        EXPECT_TRUE(rig.buttonsFor("decBtnPress").empty()) << "the makeup comes first";
        // Six ticks lead through the makeup kinds. The pause after each lets the change of panels
        // finish before the next button is looked for.
        for (int kind = 0; kind < 6; ++kind) {
            rig.pressUi(*rig.buttonsFor("tickBtnMPress").at(0));
            rig.seconds(1.5);
        }
        auto& grids = rig.part<velvetina::GridPanels>();
        auto& dressUp = rig.part<velvetina::hair::DressUp>();
        ASSERT_EQ(grids.DecoGrid.size(), 7u);
        EXPECT_TRUE(rig.buttonsFor("makeUpClick").empty() && rig.buttonsFor("LensApply").empty()) << "the makeup bar left";
        // Remembered before anything is put on, to tell later whether a category other than the
        // eyes changed them.
        const std::string ownEyes = grids.eyeBlink->require<vel::SpriteRenderer>().sprite.path;
        bool eyesChosen = false;
        for (int category = 0; category < 7; ++category) {
            SCOPED_TRACE("category " + std::to_string(category));
            if (byBar) {
                std::vector<vel::GameObject*> bar = rig.buttonsFor("decBtnPress");
                ASSERT_EQ(bar.size(), 7u);
                // Taken from the last button to the first, so the categories come in another order
                // than the tick would bring them: pass 0 presses button 6, pass 6 presses button
                // 0.
                rig.pressUi(*bar.at(static_cast<std::size_t>(6 - category)));  // the bar from its end
                rig.seconds(1.5);
            }
            const int shown = byBar ? 6 - category : category;
            std::vector<vel::GameObject*> items = rig.buttonsFor("dressUpApply", grids.DecoGrid.at(static_cast<std::size_t>(shown)).get());
            ASSERT_GE(items.size(), 2u);
            // The second item, not the first, so that an index left at 0 would give the wrong
            // picture.
            rig.pressUi(*items[1]);
            vel::GameObject& slot = *grids.decoIems.at(static_cast<std::size_t>(shown));
            EXPECT_TRUE(slot.activeSelf());
            EXPECT_EQ(slot.require<vel::SpriteRenderer>().sprite.path, dressUp.dressSprites.at(static_cast<std::size_t>(shown)).at(1).path);
            // Category 4 holds the eyes. Once chosen they stay, so the flag is never reset: from
            // the bar it turns true in the third pass, with the tick in the fifth.
            eyesChosen = eyesChosen || shown == 4;
            EXPECT_EQ(grids.eyeBlink->require<vel::SpriteRenderer>().sprite.path,
                      eyesChosen ? dressUp.eyeSprites.at(1).path : ownEyes) << "only the eyes category changes the eyes";
            // Checked before the tick of this pass, so even the seventh item put on does not bring
            // the level-up by itself.
            EXPECT_EQ(levelUps, 0);
            // Here an item put on is all that marks the category as used; the one tick after the
            // loop then has to find all seven done.
            if (way == Way::barThenOneTick) continue;
            rig.pressUi(*rig.buttonsFor("tickBtnDPress").at(0));
            rig.seconds(1.5);
        }
        if (way == Way::barThenOneTick) {
            rig.pressUi(*rig.buttonsFor("tickBtnDPress").at(0));
            rig.seconds(1.5);
        }
        EXPECT_EQ(levelUps, 1);
        // The slots keep what they got: dressing one category must not undress another.
        for (std::size_t k = 0; k < grids.decoIems.size(); ++k) EXPECT_TRUE(grids.decoIems[k]->activeSelf()) << k;
    }
}

// "level4": a panel of pictures named after the slot they dress, the proxy, the doll's slots.
struct DragRig : GridLevelRig {
    // The objects declared below are already built when this body runs, since member initialisers
    // come before it, so it can wire them together freely.
    DragRig() : GridLevelRig("level4") {
        accessories.CurrentGirl.reset(&girl);
        // The resting size. The zoom has to return to exactly this value after the release.
        girl.transform().setLocalScale({0.46f, 0.46f, 0.46f});
        proxy.setTag("dummy");
        // The proxy starts unseen and with its collider off, so it touches nothing until a picture
        // is picked up.
        proxy.addComponent<vel::SpriteRenderer>().visible = false;
        proxy.addComponent<vel::BoxCollider>().setEnabled(false);
        proxy.addComponent<Drag3>();
        proxy.addComponent<vel::PhysicsBody>();
        for (auto* slot : {&crown, &shoes}) {
            // The slots are hidden through their renderers while the objects and colliders stay
            // active, so an empty slot can still be hit by the proxy.
            slot->addComponent<vel::SpriteRenderer>().visible = false;
            slot->addComponent<vel::BoxCollider>();
        }
        // The order fixes the categories: shoes are 0 and the crown is 1, which matches the panel
        // and the grid number chosen below.
        grids.decoIems = {vel::Ref<vel::GameObject>(shoes), vel::Ref<vel::GameObject>(crown)};
        vel::GameObject& panel = *grids.DecoGrid[1];
        panel.setActive(true);
        panel.transform().setPosition({5, 0, 0});
        grids.CurrentGrid.reset(&panel.require<vel::ScrollRect>());
        grids.GridNumber = 1;
        // Viewport first, then its content. The name given to the content is the one the proxy
        // takes over when a picture is picked up, and it has to equal the name of the slot.
        vel::GameObject& content = panel.child(0).child(0);
        content.setName("crown");
        picture.setParent(&content);
        picture.transform().setLocalPosition({0, 0, 0});
        picture.setTag("tool");
        picture.addComponent<vel::Image>().picture = vel::Picture{"crown_icon.svg", {}};
        picture.addComponent<vel::BoxCollider>();
        auto& drag = picture.addComponent<Drag3>();
        // The picture stays in its panel while the proxy follows the finger in its place.
        drag.isStop = true;
        drag.dragged.reset(&proxy);
        frames(1);
    }
    vel::GameObject& girl = object("CurrentGirl");
    vel::GameObject& proxy = object("proxy");
    vel::GameObject& crown = object("crown", {-4, 3, 0});
    vel::GameObject& shoes = object("shoes", {-4, -3, 0});
    // Named after its index in the set of pictures; picking it up puts this 2 into decoNUmber.
    vel::GameObject& picture = object("2");
    Accessories& accessories = level->part<Accessories>();
};

TEST(Accessories, APictureGoesOnlyOntoTheSlotOfItsKindAndReleasingZoomsBack) {
    DragRig rig;
    rig.input->script().press({5, 0}).hold(2);
    rig.playInput();
    ASSERT_EQ(rig.input->pressedObject(), &rig.picture);
    EXPECT_EQ(rig.proxy.name(), "crown");
    EXPECT_FALSE(rig.grids.CurrentGrid->vertical);  // the panel holds still while dragging
    EXPECT_EQ(rig.accessories.decoNUmber, 2);
    rig.seconds(1.0);
    EXPECT_NEAR(rig.girl.transform().localScale().x, 0.68f, 1e-4f);  // close-up for the crown panel

    // The proxy is named "crown" at this moment, so passing over the shoes must neither show them
    // nor bring the camera button.
    rig.input->script().dragTo({-4, -3}, 10).hold(3);  // the shoes: another kind
    rig.playInput();
    EXPECT_FALSE(rig.shoes.require<vel::SpriteRenderer>().visible);
    EXPECT_FALSE(rig.level->cameraBtn->activeSelf());

    const float crownScale = rig.crown.transform().localScale().x;
    rig.input->script().dragTo({-4, 3}, 10).hold(3);  // the crown
    rig.playInput();
    EXPECT_TRUE(rig.crown.require<vel::SpriteRenderer>().visible);
    float biggest = 0;
    // Half a second of frames is watched for the largest scale, because a pop that is too big
    // would be over again by the end and go unnoticed.
    for (int f = 0; f < 30; ++f, rig.frames(1)) biggest = std::max(biggest, rig.crown.transform().localScale().x);
    EXPECT_LT(biggest, crownScale * 1.2f) << "the picture pops gently and stays in its place";
    // Category 1 draws from the second set, and the picture named "2" is the index in it.
    EXPECT_EQ(rig.crown.require<vel::SpriteRenderer>().sprite.path, "s2_2.svg");
    EXPECT_FALSE(rig.proxy.require<vel::SpriteRenderer>().visible);
    EXPECT_TRUE(rig.proxy.require<vel::BoxCollider>().enabled());  // until the finger lifts
    EXPECT_TRUE(rig.level->cameraBtn->activeSelf());

    rig.input->script().release();
    rig.playInput();
    // A little more than a second, enough for the zoom to run back to 0.46.
    rig.seconds(1.1);
    EXPECT_TRUE(rig.grids.CurrentGrid->vertical);
    EXPECT_FALSE(rig.proxy.require<vel::BoxCollider>().enabled());
    EXPECT_NEAR(rig.girl.transform().localScale().x, 0.46f, 1e-4f);
    EXPECT_NEAR(rig.girl.transform().localPosition().y, -2.41f, 1e-4f);
    EXPECT_EQ(rig.picture.transform().position(), (vel::Vec3{5, 0, 0}));  // it never moved (isStop)

    // The crown went on, so its category counts as tried: a tick on category 0 passes it by.
    rig.grids.GridNumber = 0;
    rig.level->part<velvetina::hair::DressUp>().tickBtnDPress();
    // Starting from category 0, the tick would bring 1 if it were untried. The crown already
    // counted for it, so 2 comes.
    EXPECT_EQ(rig.grids.GridNumber, 2);
}

}  // namespace
