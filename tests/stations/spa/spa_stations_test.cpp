/*
 * Drives the teeth, washing, towel, mask and dryer stations on the scene built by SpaRig and
 * checks how each step counts, completes and hands over to the next. Most tests offer a tool, call
 * the station's contact handler directly once per touch, and then read the meter, the tool's
 * isStop and what is offered afterwards. Where the hand-over is timed, the rig is run for the sum
 * of the expected delays plus a little slack. Table-driven tests build a new rig for each case, so
 * no meter or flag carries over.
 */
#include "spa_fixture.hpp"

#include <functional>

namespace {

using velvetina::test::SpaRig;

float alphaOf(vel::GameObject& o) { return o.getComponent<vel::SpriteRenderer>()->color.a; }

// The first tap must retire the tube at once, with its collider off and isStop set, so that a
// later tap finds nothing to start. The clip's own time shows whether it was started again.
TEST(TeethStation, ASecondTapOnTheTubeDoesNotRestartTheSqueeze) {
    SpaRig rig;
    vel::GameObject& paste = *rig.level->part<Teeth>().paste;
    rig.level->salon().offerTool(paste);
    vel::Vec2 at = paste.transform().position().xy();
    rig.input->script().tap(at);
    rig.playInput();
    EXPECT_FALSE(paste.getComponent<vel::BoxCollider>()->enabled());
    EXPECT_TRUE(paste.getComponent<level3DragTool>()->isStop);

    rig.seconds(0.5);
    rig.input->script().tap(at);
    rig.playInput();
    auto& clip = rig.level->group2->require<vel::Animator>();
    EXPECT_EQ(clip.currentClip(), "pasteApply");
    // A restart by the second tap would have put the clip time back near zero, so a value above
    // 0.5 s means the first squeeze is still running.
    EXPECT_GT(clip.clipTime(), 0.5f);  // not started again by the second tap

    rig.seconds(2.0);  // squeeze over, then the brush is offered after 1 s
    // About 2.5 s after the first tap the brush is still waiting, and 0.6 s later it is offered.
    // The pair of checks brackets the end of the delay.
    EXPECT_FALSE(SpaRig::offered(*rig.level->part<Teeth>().brushT));
    rig.seconds(0.6);
    EXPECT_TRUE(SpaRig::offered(*rig.level->part<Teeth>().brushT));
}

// Brushes to the half, lifts the brush, waits, and goes on to the end. The meter must survive the
// pause, and the total number of contacts must not change.
TEST(TeethStation, LiftingTheBrushKeepsTheMeterAndThePasteFadesWithIt) {
    SpaRig rig;
    level3& L = *rig.level;
    vel::GameObject& brush = *L.part<Teeth>().brushT;
    auto& tool = brush.require<level3DragTool>();
    // Child 0 is the brush's sensor; child 1 is the paste blob.
    vel::GameObject& paste = brush.child(1);
    rig.frames(1);
    L.salon().offerTool(brush, false);

    int steps = 0;
    tool.onPointerDown();
    // The blob is hidden while the brush is held and comes back on release, with an alpha that
    // reflects the work done so far.
    EXPECT_FALSE(paste.activeSelf());
    while (L.fillValue < 0.5f) {
        L.part<Teeth>().brushTRubbing();
        ++steps;
    }
    float lifted = L.fillValue;
    tool.onPointerUp();
    EXPECT_TRUE(paste.activeSelf());
    // The paste is the complement of the meter: a brush lifted at about 0.5 shows its paste at
    // about 0.5.
    EXPECT_FLOAT_EQ(alphaOf(paste), 1.0f - lifted);
    EXPECT_FALSE(L.part<Teeth>().teeth->getComponent<vel::BoxCollider>()->enabled());
    EXPECT_FALSE(L.part<Teeth>().teetRubSound->isPlaying());

    // Half a second's worth of frames at 60 per second without contact must leave the meter as it
    // was when the brush was lifted.
    rig.frames(30);
    tool.onPointerDown();
    EXPECT_FLOAT_EQ(L.fillValue, lifted);
    // Goes on counting in the same variable, so steps covers both strokes. The cap keeps a brush
    // that never retires from hanging the test.
    do {
        L.part<Teeth>().brushTRubbing();
        ++steps;
    } while (!tool.isStop && steps < 1000);
    EXPECT_EQ(steps, 255);  // the same count as one uninterrupted brushing
    EXPECT_FALSE(L.part<Teeth>().teeth->activeSelf());
    EXPECT_FLOAT_EQ(alphaOf(paste), 0.0f);
    EXPECT_FALSE(L.statusSlider->gameObject().activeSelf());
    EXPECT_EQ(L.rays->transform().localPosition(), (vel::Vec3{0, -100, 0}));
}

// The working sound of a station starts when it is silent and is not restarted while it plays.
TEST(SpaStations, AWorkingSoundStartsOnlyWhenSilent) {
    struct Case {
        const char* name;
        // The lambdas spell out the reference as their return type. A deduced one would yield a
        // copy of the source, and changes to its clip and loop would miss the one the station
        // plays.
        std::function<vel::SoundSource&(level3&)> sound;
        // The index matters only to the soap and the shower, which need a different patch for each
        // contact. The others ignore it.
        std::function<void(SpaRig&, int)> touch;  // the i-th contact of the station
    };
    const Case cases[] = {
        {"toothbrush", [](level3& L) -> vel::SoundSource& { return *L.part<Teeth>().teetRubSound; },
         [](SpaRig& r, int) { r.level->part<Teeth>().brushTRubbing(); }},
        {"soap", [](level3& L) -> vel::SoundSource& { return *L.rubSound; },
         [](SpaRig& r, int i) { r.level->part<Washing>().soapRub(SpaRig::patch(*r.level->part<SpaShared>().foam, i)); }},
        {"shower", [](level3& L) -> vel::SoundSource& { return *L.part<Washing>().showerSound; },
         [](SpaRig& r, int i) { r.level->part<Washing>().showerRub2(SpaRig::patch(*r.level->part<SpaShared>().foam, i)); }},
        {"towel", [](level3& L) -> vel::SoundSource& { return *L.rubSound; },
         [](SpaRig& r, int) { r.level->part<TowelMaskDryer>().towelRub(); }},
        {"dryer", [](level3& L) -> vel::SoundSource& { return *L.part<TowelMaskDryer>().dryerSound; },
         [](SpaRig& r, int) { r.level->part<TowelMaskDryer>().dryerRub(); }},
    };
    for (const Case& c : cases) {
        SpaRig rig;
        vel::SoundSource& s = c.sound(*rig.level);
        // A one-shot makes a restart visible: it would still be playing after its length.
        s.clip.path = "audio/drop.ogg";
        // A looping source would never fall silent by itself, and then neither of the later checks
        // could tell anything.
        s.loop = false;
        c.touch(rig, 0);
        ASSERT_TRUE(s.isPlaying()) << c.name;
        float length = s.clipLength();
        // With a clip of no length the waits below would be empty and the silence check would pass
        // without proving anything.
        ASSERT_GT(length, 0.1f) << c.name;
        rig.seconds(length * 0.6);
        // Take a clip of 0.5 s: the contacts come at 0 and 0.3 s and the check at 0.6 s. Played
        // once, the sound ended at 0.5 s; restarted at 0.3 s, it would last until 0.8 s.
        c.touch(rig, 1);
        rig.seconds(length * 0.6);
        EXPECT_FALSE(s.isPlaying()) << c.name << ": restarted while playing";
        // The sound is silent by now, so this contact has to start it again. A station that plays
        // its sound only on the first contact fails here.
        c.touch(rig, 2);
        EXPECT_TRUE(s.isPlaying()) << c.name << ": not started again once silent";
    }
}

// Ten patches: the single-precision meter passes 0.8 on the eighth touch.
TEST(SpaStations, EightOfTenPatchesCompleteAPatchStep) {
    struct Case {
        const char* name;
        // As with the sounds, the accessors return references, so that the checks read the rig's
        // own objects.
        std::function<vel::GameObject&(level3&)> tool;
        std::function<vel::GameObject&(level3&)> layer;
        std::function<void(level3&, vel::GameObject&)> touch;
    };
    const Case cases[] = {
        {"soap", [](level3& L) -> vel::GameObject& { return *L.part<Washing>().soap; },
         [](level3& L) -> vel::GameObject& { return *L.part<SpaShared>().foam; },
         [](level3& L, vel::GameObject& p) { L.part<Washing>().soapRub(p); }},
        {"shampoo", [](level3& L) -> vel::GameObject& { return *L.part<Washing>().shampoo; },
         [](level3& L) -> vel::GameObject& { return *L.part<SpaShared>().foam; },
         [](level3& L, vel::GameObject& p) { L.part<Washing>().shampooApply(p); }},
        {"mask brush", [](level3& L) -> vel::GameObject& { return *L.part<TowelMaskDryer>().brushM; },
         [](level3& L) -> vel::GameObject& { return *L.part<SpaShared>().foam2; },
         [](level3& L, vel::GameObject& p) { L.part<TowelMaskDryer>().maskApply(p); }},
        {"shower", [](level3& L) -> vel::GameObject& { return *L.part<Washing>().shower2; },
         [](level3& L) -> vel::GameObject& { return *L.part<SpaShared>().foam; },
         [](level3& L, vel::GameObject& p) { L.part<Washing>().showerRub2(p); }},
    };
    for (const Case& c : cases) {
        SpaRig rig;
        level3& L = *rig.level;
        vel::GameObject& tool = c.tool(L);
        vel::GameObject& layer = c.layer(L);
        // The layer is built inactive, and the handlers are called here without the sequence that
        // normally leads up to them, so the test switches it on itself.
        layer.child(0).setActive(true);
        L.salon().offerTool(tool);
        // Each call gets a patch not touched before. Seven of ten leave the meter near 0.7, below
        // the 0.8 that completes the step.
        for (int i = 0; i < 7; ++i) c.touch(L, SpaRig::patch(layer, i));
        EXPECT_FALSE(tool.require<level3DragTool>().isStop) << c.name << " completed before the 8th patch";
        EXPECT_TRUE(L.statusSlider->gameObject().activeSelf()) << c.name;
        c.touch(L, SpaRig::patch(layer, 7));
        EXPECT_TRUE(tool.require<level3DragTool>().isStop) << c.name << " not complete on the 8th patch";
        EXPECT_FALSE(tool.require<vel::BoxCollider>().enabled()) << c.name;
        // Completion also resets the meter and hides it, so the next step starts from zero.
        EXPECT_FLOAT_EQ(L.statusSlider->value, 0.0f) << c.name;
        EXPECT_FALSE(L.statusSlider->gameObject().activeSelf()) << c.name;
        // Goes over all ten, although patches 8 and 9 were never touched. They were built hidden
        // with their colliders on, so the checks pass only if the step finishes the untouched
        // patches as well.
        for (int i = 0; i < 10; ++i) {
            vel::GameObject& p = SpaRig::patch(layer, i);
            EXPECT_TRUE(p.getComponent<vel::SpriteRenderer>()->visible) << c.name << " patch " << i;
            EXPECT_FALSE(p.getComponent<vel::BoxCollider>()->enabled()) << c.name << " patch " << i;
        }
    }
}

// Follows the mask from brush to rinse to dryer. The counts differ on purpose, 10 foam patches and
// 4 mask patches, so a meter that divides by the wrong layer shows at once.
TEST(WashingStation, TheRinseAfterTheMaskCountsAndShrinksTheMaskPatches) {
    SpaRig rig("level0", 10, 4);
    level3& L = *rig.level;
    vel::GameObject& foam2 = *L.part<SpaShared>().foam2;
    L.part<SpaShared>().foam->setActive(false);  // washed off earlier
    rig.frames(1);
    L.startSequence("brushMBlink");
    // The expected delays add up to 4.1 s, and 0.1 s of slack is added. The rinse and the dryer
    // below are timed the same way.
    rig.seconds(0.8 + 1.8 + 1.5 + 0.1);
    ASSERT_TRUE(SpaRig::offered(*L.part<TowelMaskDryer>().brushM));
    EXPECT_TRUE(L.part<SpaShared>().isMaskTurn);
    EXPECT_TRUE(foam2.child(0).activeSelf());
    // Three of four patches give 0.75, which is below 0.8, so it takes the fourth to complete the
    // mask.
    for (int i = 0; i < 4; ++i) L.part<TowelMaskDryer>().maskApply(SpaRig::patch(foam2, i));
    EXPECT_TRUE(SpaRig::patch(foam2, 3).child(0).activeSelf());
    // Finishing the mask points the shared foam at the mask group. The rinse works through that
    // pointer, which is how the same showerRub2 can wash off either layer.
    EXPECT_EQ(L.part<SpaShared>().foam.get(), &foam2);
    EXPECT_FLOAT_EQ(L.part<TowelMaskDryer>().brushM->transform().localRotation(), 46.0f);

    rig.seconds(0.8 + 1.5 + 0.1);
    ASSERT_TRUE(SpaRig::offered(*L.part<Washing>().shower2));
    // The patches' scale helpers must be set up before the first rinse contact: a shrink to
    // nothing over 0.8 s.
    auto& shrink = SpaRig::patch(foam2, 0).require<ScaleHelper2>();
    EXPECT_EQ(shrink.FinalScale, (vel::Vec3{0, 0, 0}));
    EXPECT_EQ(shrink.easeType, vel::Ease::easeInSine);
    EXPECT_FLOAT_EQ(shrink.time, 0.8f);
    for (int i = 0; i < 3; ++i) L.part<Washing>().showerRub2(SpaRig::patch(foam2, i));
    EXPECT_FLOAT_EQ(L.statusSlider->value, 0.75f);  // quarters: four mask patches, not ten foam ones
    EXPECT_FALSE(L.part<Washing>().shower2->require<level3DragTool>().isStop);
    L.part<Washing>().showerRub2(SpaRig::patch(foam2, 3));
    EXPECT_TRUE(L.part<Washing>().shower2->require<level3DragTool>().isStop);
    // The last patch ends the rinse: the layer is switched off, and the mask turn is cleared in
    // this level.
    EXPECT_FALSE(foam2.activeSelf());
    EXPECT_FALSE(L.part<SpaShared>().isMaskTurn);

    rig.seconds(0.2);
    EXPECT_FLOAT_EQ(SpaRig::patch(foam2, 0).transform().localScale().x, 0.0f);  // inactive, paused
    rig.seconds(1.0 + 1.8 + 1.5);
    EXPECT_TRUE(SpaRig::offered(*L.part<TowelMaskDryer>().dryer));  // after the mask rinse comes the dryer
    EXPECT_FALSE(SpaRig::offered(*L.part<TowelMaskDryer>().towel));
}

TEST(WashingStation, TheSecondRinseBringsTheSpaTrayBackOnlyInTheHairAndTeethLevels) {
    struct Case {
        const char* scene;
        bool slides;
        const char* next;  // offered after the rinse
    };
    // The two scenes differ in all three respects: "level0" slides its tray back, clears the mask
    // turn and goes on to the dryer, while "level5" does none of this and goes on to the towel.
    for (Case c : {Case{"level0", true, "dryer"}, Case{"level5", false, "towel"}}) {
        SpaRig rig(c.scene, 3, 3);
        level3& L = *rig.level;
        rig.countStation("groupCome1");  // the tray stays where the test puts it
        L.group1->transform().setLocalPosition({-6.7f, 0, 0});
        // Puts the rig straight into the state the mask step leaves behind, with the turn flag set
        // and foam pointing at the mask group, so the second rinse can be tested alone.
        L.part<SpaShared>().isMaskTurn = true;
        L.part<SpaShared>().foam = L.part<SpaShared>().foam2;
        rig.frames(1);
        L.startSequence("showerCome2");
        rig.seconds(0.9);
        // After 0.9 s the shower is out only where no tray has to move. Where it slides, the offer
        // waits for the slide and has come by 2.8 s.
        EXPECT_EQ(SpaRig::offered(*L.part<Washing>().shower2), !c.slides) << c.scene;
        rig.seconds(1.9);
        EXPECT_TRUE(SpaRig::offered(*L.part<Washing>().shower2)) << c.scene;
        vel::Vec3 tray = L.group1->transform().localPosition();
        // The slide takes the tray from -6.7 to 0. In the other scene it must not have moved from
        // where the test put it.
        EXPECT_FLOAT_EQ(tray.x, c.slides ? 0.0f : -6.7f) << c.scene;

        // With three patches a touch is worth a third: two give about 0.67, and the third passes
        // 0.8.
        for (int i = 0; i < 3; ++i) L.part<Washing>().showerRub2(SpaRig::patch(*L.part<SpaShared>().foam, i));
        EXPECT_EQ(L.part<SpaShared>().isMaskTurn, !c.slides) << c.scene;  // "level5" keeps it for the nails
        rig.seconds(3.0);
        vel::GameObject& expected = std::string(c.next) == "dryer" ? *L.part<TowelMaskDryer>().dryer : *L.part<TowelMaskDryer>().towel;
        EXPECT_TRUE(SpaRig::offered(expected)) << c.scene << ": " << c.next << " not offered";
    }
}

TEST(SpaStations, WaterDropsAreFullAfterARinseAndGoneAfterTowelOrDryer) {
    struct Case {
        const char* name;
        std::function<vel::GameObject&(level3&)> tool;
        std::function<void(level3&)> rub;
    };
    const Case cases[] = {
        {"towel", [](level3& L) -> vel::GameObject& { return *L.part<TowelMaskDryer>().towel; }, [](level3& L) { L.part<TowelMaskDryer>().towelRub(); }},
        {"dryer", [](level3& L) -> vel::GameObject& { return *L.part<TowelMaskDryer>().dryer; }, [](level3& L) { L.part<TowelMaskDryer>().dryerRub(); }},
    };
    for (const Case& c : cases) {
        // Three patches keep the rinse short while still leaving a partly filled meter to compare
        // with after the first touch.
        SpaRig rig("level0", 3, 3);
        level3& L = *rig.level;
        L.part<SpaShared>().foam->child(0).setActive(true);
        L.salon().offerTool(*L.part<Washing>().shower2);
        L.part<Washing>().showerRub2(SpaRig::patch(*L.part<SpaShared>().foam, 0));
        // While rinsing, the drops' alpha equals the meter, about 0.33 after one patch of three.
        EXPECT_FLOAT_EQ(rig.dropsAlpha(), L.statusSlider->value);
        L.part<Washing>().showerRub2(SpaRig::patch(*L.part<SpaShared>().foam, 1));
        L.part<Washing>().showerRub2(SpaRig::patch(*L.part<SpaShared>().foam, 2));
        // Compared with 1 and not with the meter, because completion has already set the meter
        // back to zero.
        EXPECT_GE(rig.dropsAlpha(), 1.0f) << "rinse ends with the doll fully wet";

        vel::GameObject& tool = c.tool(L);
        L.salon().offerTool(tool, false);
        // 100 rubs are well short of the 255 that dry the doll, so the fade is checked while it is
        // still under way.
        for (int i = 0; i < 100; ++i) c.rub(L);
        // Drying runs the other way round from rinsing: the alpha is one minus the meter.
        EXPECT_FLOAT_EQ(rig.dropsAlpha(), 1.0f - L.statusSlider->value) << c.name;
        EXPECT_GT(rig.dropsAlpha(), 0.0f) << c.name;
        while (!tool.require<level3DragTool>().isStop) c.rub(L);
        EXPECT_FLOAT_EQ(rig.dropsAlpha(), 0.0f) << c.name;
        // The head's collider and the blinking eyes belong to the time of drying, and both must be
        // off once the tool retires.
        EXPECT_FALSE(L.headCollider->getComponent<vel::BoxCollider>()->enabled()) << c.name;
        EXPECT_FALSE(L.eyeBlink2->activeSelf()) << c.name;
    }
}

// The same dryer step ends differently by scene: "level0" shows the photo and next buttons,
// "level1" goes on to the oil and "level2" to the scissors.
TEST(DryerStation, TheDryerEndsLevel0WithThePhotoAndAPulsingNextButton) {
    for (const char* scene : {"level0", "level1", "level2"}) {
        SpaRig rig(scene);
        level3& L = *rig.level;
        // Both counters are taken before the dryer runs, and both are checked in each scene, so a
        // hand-over to the wrong station fails too.
        int& oil = rig.countStation("oilBlink");
        int& scissors = rig.countStation("scissorBlink");
        rig.frames(1);
        L.salon().offerTool(*L.part<TowelMaskDryer>().dryer, false);
        // Picking the dryer up is what enables the head's collider and the blinking eyes, so it
        // has to come before the rubbing.
        L.part<TowelMaskDryer>().dryer->require<level3DragTool>().onPointerDown();
        EXPECT_TRUE(L.eyeBlink2->activeSelf());
        EXPECT_TRUE(L.headCollider->getComponent<vel::BoxCollider>()->enabled());
        int steps = 0;
        while (!L.part<TowelMaskDryer>().dryer->require<level3DragTool>().isStop && steps < 1000) {
            L.part<TowelMaskDryer>().dryerRub();
            ++steps;
        }
        EXPECT_EQ(steps, 255) << scene;
        // One flag drives the three button checks: outside "level0" both buttons must stay hidden
        // and the pulse off.
        bool ends = std::string(scene) == "level0";
        EXPECT_EQ(L.cameraBtn->activeSelf(), ends) << scene;
        EXPECT_EQ(L.NextBtn->activeSelf(), ends) << scene;
        EXPECT_EQ(L.NextBtn->require<HeartBeatAnimationEffect>().enabled(), ends) << scene;
        // Child 0 is the hot air, which must stop with the step even though the dryer was never
        // released.
        EXPECT_FALSE(L.part<TowelMaskDryer>().dryer->child(0).require<vel::ParticleSystem>().isEmitting()) << scene;
        EXPECT_EQ(L.rays->transform().localPosition(), (vel::Vec3{100, 0, 0})) << scene;
        // The hair levels go on to the oil and to the scissors.
        EXPECT_EQ(oil, std::string(scene) == "level1" ? 1 : 0) << scene;
        EXPECT_EQ(scissors, std::string(scene) == "level2" ? 1 : 0) << scene;
    }
}

// In "level5" the towel is used twice, and isMaskTurn alone tells the two uses apart: cleared, the
// mask brush follows; set, the nails do.
TEST(TowelStation, TheSecondTowelOfLevel5GoesOnToTheNails) {
    for (bool maskTurn : {false, true}) {
        SpaRig rig("level5");
        level3& L = *rig.level;
        int& nails = rig.countStation("nailCuttingWorking");
        rig.frames(1);
        // Set by hand in place of playing through the mask and its rinse, which in this level
        // leaves the flag on.
        L.part<SpaShared>().isMaskTurn = maskTurn;
        L.salon().offerTool(*L.part<TowelMaskDryer>().towel, false);
        while (!L.part<TowelMaskDryer>().towel->require<level3DragTool>().isStop) L.part<TowelMaskDryer>().towelRub();
        rig.seconds(2.5);  // the mask brush comes after 0.8 s and the tray's slide
        EXPECT_EQ(nails, maskTurn ? 1 : 0) << maskTurn;
        // The two outcomes exclude each other, so each pass also checks that the other path was
        // not taken.
        EXPECT_EQ(SpaRig::offered(*L.part<TowelMaskDryer>().brushM), !maskTurn) << maskTurn;
    }
}

}  // namespace
