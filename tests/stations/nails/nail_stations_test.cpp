// The nail stations on the real "level5" scene: the cutting and filing stages, the hand's poses,
// the polish painted patch by patch, the end of the nail work and the skip.

#include "platform/render/render_system.hpp"
#include "stations/nails/level5_rig.hpp"
#include "stations/spa/spa_shared.hpp"
#include "stations/spa/towel_mask_dryer.hpp"
#include "support/scratch.hpp"

#include <cmath>

namespace {

using velvetina::test::Level5Rig;

// The rays, about 3 units across, lie wholly outside the design screen around the camera.
bool raysOffScreen(Level5Rig& rig) {
    // Being outside on one axis is enough. The rays reach about 1.5 units from their centre, so
    // the 2 units beyond the half width or half height leave about half a unit to spare.
    const vel::Vec3 at = rig.level->rays->transform().position();
    return std::abs(at.x) > vel::kDesignWidth / vel::kPixelsPerUnit / 2 + 2 ||
           std::abs(at.y) > vel::kDesignHeight / vel::kPixelsPerUnit / 2 + 2;
}

// Only x and y are compared; a difference in z passes unnoticed.
void expectNear(vel::Vec3 a, vel::Vec3 b, const char* what, int nail) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what << " of nail " << nail;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what << " of nail " << nail;
}

TEST(NailCutting, FiveNailsInAnyOrderEachOnceWithItsOwnPoseThenTheFilingSet) {
    Level5Rig rig;
    auto& hand = rig.hand();
    auto& cut = rig.cutting();
    // The reference is taken before the stage runs, because the end of the stage makes
    // `hand.circlesN` point to the filing circles. Reading the field later would check the wrong
    // set.
    vel::GameObject& cuttingCircles = *hand.circlesN;
    rig.level->startStation("circleAppear1");
    rig.seconds(2.05);
    int shown = 0;
    // In this order no nail's index equals its turn counted from zero (turn 0 has nail 3, turn 1
    // nail 0, turn 2 nail 4, turn 3 nail 1, turn 4 nail 2). A pose picked by turn instead of by
    // nail would therefore show up wherever the two poses differ.
    for (int nail : {3, 0, 4, 1, 2}) {
        ASSERT_TRUE(cuttingCircles.activeSelf()) << nail;
        EXPECT_TRUE(raysOffScreen(rig)) << "the cutting set glows only once a nail is chosen, nothing else glows";
        // The counter runs from 1 to 5 over the loop. It goes up when the circles appear, not when
        // a nail is cut, so the run after the fifth cut is the one that closes the stage.
        EXPECT_EQ(cut.cutterCounter, ++shown) << "counted each time the circles show";
        vel::GameObject& circle = rig.circle(cuttingCircles, nail);
        ASSERT_TRUE(circle.activeSelf()) << "each nail is offered until it is cut";
        rig.tap(circle);
        EXPECT_FALSE(cuttingCircles.activeSelf());
        EXPECT_FALSE(circle.activeSelf());
        EXPECT_EQ(hand.nailCounter, nail);
        rig.seconds(2.3);  // the pose takes 1.5 s at most, the cutter comes 1.5 s after the press
        const vel::Transform& pose = hand.hand->transform();
        expectNear(pose.localPosition(), hand.handPos[nail], "position", nail);
        expectNear(pose.localScale(), hand.handScale[nail], "scale", nail);
        EXPECT_NEAR(pose.rotation(), hand.handRot[nail], 1e-2f) << nail;
        ASSERT_TRUE(Level5Rig::usable(*cut.nailCutter)) << nail;
        vel::GameObject& chosen = hand.nail(nail);
        EXPECT_TRUE(Level5Rig::boxOn(chosen));
        // The cut is called directly on the chosen nail, with no drag of the cutter. The nail's
        // box has to be open first, which the line above checks.
        cut.cutNailFun(chosen);
        EXPECT_FALSE(Level5Rig::usable(*cut.nailCutter));
        rig.seconds(2.4);
        EXPECT_FALSE(chosen.child(0).activeSelf()) << "the long tip is gone";
        EXPECT_TRUE(chosen.child(1).activeSelf()) << "the cut edge shows";
        // Together with the 2.4 s above this leaves 4.5 s after the cut, enough for the circles to
        // be back when the next turn asserts them.
        rig.seconds(2.1);
    }
    // The run after the fifth cut closes the stage.
    EXPECT_EQ(cut.cutterCounter, 0);
    // The last nail cut was 2, so a 0 here is a real reset and not a leftover choice.
    EXPECT_EQ(hand.nailCounter, 0);
    EXPECT_FALSE(cuttingCircles.activeSelf());
    rig.seconds(2.2);
    EXPECT_EQ(hand.circlesN.get(), hand.circlesN2.get());
    EXPECT_TRUE(hand.circlesN2->activeSelf());
    // The tool sets change places along with the circles: the first child of `group2` is parked at
    // x = 30 and the second stands at 0.
    EXPECT_NEAR(rig.level->group2->child(0).transform().localPosition().x, 30.0f, 1e-3f);
    EXPECT_NEAR(rig.level->group2->child(1).transform().localPosition().x, 0.0f, 1e-3f);
}

TEST(NailFiling, TheTwoHundredFiftyFifthStepFilesTheNailAndTheFifthFilingEndsTheStage) {
    Level5Rig rig;
    auto& hand = rig.hand();
    auto& file = rig.cutting();
    // Puts the hand where the cutting stage would leave it: the filing circles are the current
    // set, and the nail below has lost its long tip and shows its cut edge.
    hand.circlesN = hand.circlesN2;
    hand.circlesN->setActive(true);
    vel::GameObject& nail = hand.nail(2);
    nail.child(0).setActive(false);
    nail.child(1).setActive(true);
    rig.tap(rig.circle(*hand.circlesN2, 2));
    rig.seconds(0.6);
    ASSERT_TRUE(Level5Rig::usable(*file.nailFiler));
    int& nextStarts = rig.countStarts("circleAppear2");
    // Stops at 254 steps, one short, so that the next single step can be seen to finish the nail.
    for (int step = 1; step < 255; ++step) file.filerRub(nail);
    EXPECT_EQ(nextStarts, 0);
    const float edge = nail.child(1).require<vel::SpriteRenderer>().color.a;
    file.filerRub(nail);
    EXPECT_EQ(nextStarts, 1);
    // Each step closes 0.9 % of the gap that is left, so after n steps the meter is 1 - 0.991^n.
    // At 254 steps the rest is about 0.1006, at 255 about 0.0997: the first value under 0.1. The
    // edge's opacity is that rest, hence about 0.0997 at the end.
    const float finalMeter = 1.0f - std::pow(0.991f, 255.0f);
    const float faded = nail.child(1).require<vel::SpriteRenderer>().color.a;
    EXPECT_LT(faded, edge);
    EXPECT_NEAR(faded, 1.0f - finalMeter, 1e-3f) << "the edge keeps the last step's opacity, not 0";
    EXPECT_LE(faded, 0.1f);
    EXPECT_FALSE(Level5Rig::usable(*file.nailFiler));
    EXPECT_FALSE(rig.level->statusSlider->gameObject().activeSelf());

    // Four filings show the circles again; the fifth hides the skip button and goes on.
    rig.starts.clear();
    int& polishStarts = rig.countStarts("circleAppear3");
    // Stands in for three earlier runs of the station. The next run counts 4 and offers the
    // circles; the one after it is the fifth, which sets the counter back to 0 and starts the
    // polish.
    file.filerCounter = 3;
    rig.level->startStation("circleAppear2");
    rig.seconds(2.1);
    EXPECT_EQ(file.filerCounter, 4);
    EXPECT_TRUE(hand.circlesN->activeSelf());
    EXPECT_TRUE(hand.skipBtn->activeSelf());
    rig.level->startStation("circleAppear2");
    rig.seconds(2.2);
    EXPECT_EQ(file.filerCounter, 0);
    EXPECT_FALSE(hand.skipBtn->activeSelf());
    EXPECT_EQ(polishStarts, 1);
}

TEST(NailFiling, AChildWhoWaitsIsShownTheFileOnItsWayToTheChosenNailOnly) {
    // A fresh scene for each choice, with the first, the middle and the last index, so a hint that
    // pointed to one fixed nail would fail.
    for (int chosen : {0, 2, 4}) {
        Level5Rig rig;
        auto& hand = rig.hand();
        vel::GameObject& file = *rig.cutting().nailFiler;
        rig.level->group1->setActive(false);  // the spa tray has gone
        rig.level->startStation("filingSetCome");
        rig.seconds(2.2);
        rig.tap(rig.circle(*hand.circlesN2, chosen));
        rig.seconds(0.6);
        ASSERT_TRUE(Level5Rig::usable(file)) << chosen;
        vel::GameObject& nail = hand.nail(chosen);
        // The hint has to find its goal while the nail's box is still off, so it can't depend on
        // an enabled collider.
        EXPECT_FALSE(Level5Rig::boxOn(nail)) << "the nail opens only once the file is held";
        rig.expectHintShowsTheWay(file, nail);
        // The other nails wait closed too; the hand goes to none of them.
        const float toChosen = Level5Rig::distance(*rig.hint()->hand, nail);
        // No time passes after the hint check, so the hand still stands near the end of its move,
        // where the nearest nail tells which one it is heading for.
        for (int other = 0; other < 5; ++other) {
            if (other == chosen) continue;
            EXPECT_GT(Level5Rig::distance(*rig.hint()->hand, hand.nail(other)), toChosen) << other;
        }
        EXPECT_FALSE(Level5Rig::boxOn(nail)) << "the hint changes no collider";
    }
}

// The decoration of one nail up to the point where a colour has been chosen.
struct ChosenColour {
    // The two pointers below lead into this rig's scene and own nothing, so they hold only as long
    // as the rig does.
    Level5Rig rig;
    vel::GameObject* polish = nullptr;
    vel::GameObject* patches = nullptr;

    // `category` is used both as the button's index in the bar and as the panel's index in
    // `decGrids`; the two lists must keep the same order.
    explicit ChosenColour(int category = 1) {
        rig.level->startStation("circleAppear3");
        rig.seconds(2.0);
        // Circle 1 chooses nail 1, the same index that `decoNail` is read with below; change both
        // together.
        rig.tap(rig.circle(*rig.hand().circlesN3, 1));
        rig.seconds(0.2);
        rig.pressUi(rig.level->part<velvetina::GridPanels>().gridBtns->child(category));
        rig.seconds(1.2);
        // The panel has rolled through its items and rests on its first row.
        rig.pressUi(item(category, 0));
        polish = rig.grids().decoNail.at(1).get();
        patches = rig.grids().maskNail.get();
    }
    vel::GameObject& item(int panel, int k) {
        return velvetina::grids::content(*rig.grids().decGrids.at(static_cast<std::size_t>(panel))).child(k);
    }
    // Looks at the touch collider alone, since painting a patch switches that off while the patch
    // itself stays active.
    bool armed(int k) { return patches->child(k).require<vel::CircleCollider>().enabled(); }
};

TEST(NailPolish, EveryPatchMustBePaintedAndASecondColourStartsThePatchesAgain) {
    ChosenColour c;
    Level5Rig& rig = c.rig;
    auto& polish = rig.polish();
    // Checked here because a fatal assertion can't be used in the constructor that fetches the
    // pointer.
    ASSERT_NE(c.patches, nullptr);
    const int n = static_cast<int>(c.patches->childCount());
    // The first colour paints three patches and must leave some bare to count as half painted.
    ASSERT_GE(n, 5);
    EXPECT_TRUE(Level5Rig::usable(*polish.brushNail));
    for (int k = 0; k < n; ++k) EXPECT_TRUE(c.armed(k)) << k;

    // Half painted, then another colour: all patches armed again, the meter keeps its value.
    for (int k = 0; k < 3; ++k) polish.brushRubNail(c.patches->child(k));
    EXPECT_TRUE(c.patches->child(0).require<vel::SpriteMask>().enabled());
    EXPECT_FALSE(c.armed(0)) << "a painted patch counts once";
    const float half = rig.level->statusSlider->value;
    rig.pressUi(c.item(1, 1));
    // The count of painted patches and the meter are separate: a new colour clears the first and
    // leaves the second.
    EXPECT_EQ(rig.level->salon().MaskCounter(), 0);
    EXPECT_FLOAT_EQ(rig.level->statusSlider->value, half);
    for (int k = 0; k < n; ++k) EXPECT_TRUE(c.armed(k)) << k;

    // No early end above 0.8: only the last patch completes the colour.
    for (int k = 0; k < n - 1; ++k) polish.brushRubNail(c.patches->child(k));
    // The meter has now taken 3 strokes from the first colour and n - 1 from the second, n + 2 in
    // all for n patches. It is full with one patch still bare, so it can't be what decides that
    // the colour is done.
    EXPECT_FLOAT_EQ(rig.level->statusSlider->value, 1.0f) << "the meter is capped";
    EXPECT_FALSE(rig.grids().tickBtn1->activeSelf());
    EXPECT_FALSE(c.polish->require<vel::SpriteRenderer>().visible);
    polish.brushRubNail(c.patches->child(n - 1));
    EXPECT_TRUE(rig.grids().tickBtn1->activeSelf());
    EXPECT_TRUE(c.polish->require<vel::SpriteRenderer>().visible);
    const vel::Picture& colour = c.polish->require<vel::SpriteRenderer>().sprite;
    // The layer must take the second item's picture, the colour chosen last, not the one first
    // painted with.
    EXPECT_TRUE(colour == velvetina::grids::itemImage(c.item(1, 1)).picture) << colour.key();
    EXPECT_FALSE(c.polish->child(0).activeSelf()) << "the preview is done";
    EXPECT_FALSE(Level5Rig::usable(*polish.brushNail));
    EXPECT_FALSE(rig.level->statusSlider->gameObject().activeSelf());
}

TEST(NailPolish, TheSecondColourSetGetsTheGlitterBrush) {
    for (int category : {1, 5}) {
        ChosenColour c(category);
        EXPECT_EQ(c.rig.polish().brushNail->require<vel::SpriteRenderer>().sprite.path,
                  c.rig.polish().brushNailSprite.at(category == 5 ? 1 : 0).path)
            << category;
    }
}

TEST(NailPolish, TheTickKeepsAHalfPaintedColourAndTheSixthRoundShowsThePhotoButton) {
    ChosenColour c;
    Level5Rig& rig = c.rig;
    rig.polish().brushRubNail(c.patches->child(0));
    // Shown by hand, since the tick otherwise comes with the last patch and only one is painted
    // here.
    rig.grids().tickBtn1->setActive(true);
    rig.pressUi(*rig.grids().tickBtn1);
    EXPECT_FALSE(rig.grids().tickBtn1->activeSelf()) << "the tick hides itself in this scene";
    EXPECT_TRUE(c.polish->child(0).activeSelf()) << "the painted spot still shows";
    EXPECT_FALSE(c.polish->require<vel::SpriteRenderer>().visible) << "not a finished colour";
    EXPECT_TRUE(c.patches->child(0).activeSelf());
    EXPECT_TRUE(c.patches->child(0).require<vel::SpriteMask>().enabled());
    EXPECT_FALSE(c.patches->child(0).require<vel::CircleCollider>().enabled());
    // Bare patches are switched off, while the painted one stays on without its collider: the spot
    // remains visible and can't be painted further.
    EXPECT_FALSE(c.patches->child(1).activeSelf());
    EXPECT_FALSE(Level5Rig::usable(*rig.polish().brushNail));

    rig.seconds(2.0);
    EXPECT_TRUE(rig.hand().circlesN3->activeSelf()) << "one nail done, four to go";
    // Hidden by hand so that the last check proves the sixth round doesn't bring the circles back.
    rig.hand().circlesN3->setActive(false);
    // Takes the place of the remaining nails: with 5 already counted, the next run of the station
    // is the closing one.
    rig.polish().polishCount = 5;
    rig.level->startStation("circleAppear3");
    // Together with the 0.1 s step below, this pins the photo button's arrival between 2.55 and
    // 2.65 s after the start.
    rig.seconds(2.55);
    EXPECT_FALSE(rig.level->cameraBtn->activeSelf());
    rig.seconds(0.1);
    EXPECT_TRUE(rig.level->cameraBtn->activeSelf());
    EXPECT_TRUE(rig.level->NextBtn->activeSelf());
    EXPECT_FALSE(rig.hand().circlesN3->activeSelf());
}

TEST(NailSkip, DuringTheSpaClearsTheTraysAndFoamButNotItselfAndOffersThePolishCircles) {
    Level5Rig rig;
    rig.seconds(3.0);
    auto& spa = rig.level->part<velvetina::spa::SpaShared>();
    // Some foam is put on the hand first, so the skip has spa work under way to clear.
    spa.foam->child(0).setActive(true);
    vel::GameObject& skip = *rig.hand().skipBtn;
    rig.pressUi(skip);
    for (vel::GameObject* gone : {rig.level->table.get(), rig.level->group1.get(), rig.level->group2.get(),
                                  spa.foam.get(), spa.foam2.get(), spa.waterDrops.get(), rig.level->headCollider.get()})
        EXPECT_FALSE(gone->activeSelf()) << gone->name();
    EXPECT_TRUE(skip.activeSelf());
    for (int i = 0; i < 5; ++i) {
        // Neither the long tip nor the cut edge may remain, because the skip passes over both the
        // cutting and the filing.
        EXPECT_FALSE(rig.hand().nail(i).child(0).activeSelf()) << i;
        EXPECT_FALSE(rig.hand().nail(i).child(1).activeSelf()) << i;
    }
    // The circles must arrive between 1.8 and 2.0 s after the press.
    rig.seconds(1.8);
    EXPECT_FALSE(rig.hand().circlesN3->activeSelf());
    rig.seconds(0.2);
    EXPECT_TRUE(rig.hand().circlesN3->activeSelf());
}

TEST(NailLevel, TheHandHasTheChosenDollsSkin) {
    // Declared before the rig, which receives its address, so that it is destroyed after the rig.
    // The choice is stored before the scene loads.
    vel::Preferences prefs(testsupport::scratchPath("prefs") / "prefs.json");
    prefs.setInt("girlSelected", 2);
    Level5Rig rig(&prefs);
    rig.seconds(0.5);
    const vel::Picture& skin = rig.hand().hand->require<vel::SpriteRenderer>().sprite;
    EXPECT_TRUE(skin == rig.hand().handSkins.at(2)) << skin.key();
}

TEST(NailLevel, TheFirstTowelLeadsToTheMaskAndTheSecondToTheNails) {
    for (bool maskTurn : {false, true}) {
        Level5Rig rig;
        int& mask = rig.countStarts("brushMBlink");
        rig.starts["nailCuttingWorking"] = 0;
        // The flag reads the other way round from what one might expect: false makes the finished
        // towel start the mask, true sends it on to the nails.
        rig.part<velvetina::spa::SpaShared>().isMaskTurn = maskTurn;
        // Nearly full, so the single rub below finishes the towel.
        rig.level->fillValue = 0.95f;
        rig.level->part<velvetina::spa::TowelMaskDryer>().towelRub();
        EXPECT_EQ(mask, maskTurn ? 0 : 1) << maskTurn;
        EXPECT_EQ(rig.starts["nailCuttingWorking"], maskTurn ? 1 : 0) << maskTurn;
    }
}

}  // namespace
