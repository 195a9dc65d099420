// The oil, the massage and the steamer on the real hair-level scenes.

#include "level/drag_tool.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "stations/spa/oil_steamer.hpp"
#include "support/scene_rig.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::SceneRig;
using velvetina::spa::OilSteamer;

float alphaOf(vel::GameObject& o) { return o.require<vel::SpriteRenderer>().color.a; }

// Steps of `rub` until `tool` is retired.
int stepsUntilRetired(vel::GameObject& tool, const std::function<void()>& rub) {
    // A tool whose isStop is already set gives 0 steps. The cap of 1000 ends the loop for a tool
    // that never retires, so the test fails on a wrong count instead of hanging.
    int steps = 0;
    while (!tool.require<level3DragTool>().isStop && steps < 1000) {
        rub();
        ++steps;
    }
    return steps;
}

// Runs both halves of the oil step on one rig: oilRub until the bottle retires, then
// oilRubWithHand until the film does. Each half has to take 255 calls.
TEST(OilStation, DripAndMassageTake255StepsAndTheFilmTurnsAt77) {
    SceneRig rig("level1");
    OilSteamer& S = rig.part<OilSteamer>();
    int& handOffer = rig.countStarts("handIndiOil");
    rig.level->salon().offerTool(*S.oil);
    EXPECT_EQ(stepsUntilRetired(*S.oil, [&] { S.oilRub(); }), 255);
    EXPECT_EQ(handOffer, 1);
    for (auto& drop : S.oilDrops->children()) EXPECT_FLOAT_EQ(alphaOf(*drop), 1.0f);

    rig.starts.clear();
    int& steamer = rig.countStarts("steamerIndi");
    vel::GameObject& film = *S.oilLayer;
    // The film is armed by hand, because stepsUntilRetired would return 0 at once if isStop were
    // still set.
    film.require<level3DragTool>().isStop = false;
    vel::Vec3 filmScale = film.transform().localScale();
    vel::Vec3 dropScale = S.oilDrops->child(0).transform().localScale();
    std::vector<float> filmAlpha;
    // The alpha is sampled after each call, so filmAlpha[i] is the value left by step i + 1.
    EXPECT_EQ(stepsUntilRetired(film, [&] {
        S.oilRubWithHand();
        filmAlpha.push_back(alphaOf(film));
    }), 255);
    // Rising with the meter until fillValue reaches 0.5 at the 77th step, then soaking in.
    auto top = std::max_element(filmAlpha.begin(), filmAlpha.end() - 1);
    // Turns the index of the highest sample into a step number: index 76 is step 77. The sample
    // taken after the retiring step is left out of the search.
    EXPECT_EQ(top - filmAlpha.begin() + 1, 77);
    EXPECT_FALSE(film.activeSelf());
    EXPECT_EQ(film.transform().localScale(), filmScale);  // grows only where the massage heals
    vel::Vec3 shrunk = S.oilDrops->child(0).transform().localScale();
    // 255 steps at 0.001 each make 0.255. The drops shrink in the plane only, and z keeps its
    // value.
    EXPECT_NEAR(dropScale.x - shrunk.x, 0.255f, 1e-3f);
    EXPECT_FLOAT_EQ(shrunk.z, dropScale.z);
    EXPECT_EQ(steamer, 1);
}

TEST(OilStation, WhereTheMassageHealsTheTrayComesBackFirstAndTheDamageFades) {
    SceneRig rig("level2");
    OilSteamer& S = rig.part<OilSteamer>();
    rig.level->startStation("oilBlink");
    rig.seconds(2.0);
    EXPECT_FALSE(S.oil->require<vel::BoxCollider>().enabled());  // 0.7 s, then the tray's 1.4 s
    // The delays add up to 2.1 s, so the checks at 2.0 s and 2.2 s sit on either side of the
    // moment the bottle becomes touchable.
    rig.seconds(0.2);
    EXPECT_TRUE(S.oil->require<vel::BoxCollider>().enabled());
    EXPECT_NEAR(rig.level->group1->transform().localPosition().x, -6.58f, 1e-3f);

    int& style = rig.countStarts("hairStyleWorkingCome");
    vel::GameObject& film = *S.oilLayer;
    float before = film.transform().localScale().x;
    film.require<level3DragTool>().isStop = false;
    EXPECT_EQ(stepsUntilRetired(film, [&] { S.oilRubWithHand(); }), 255);
    // Each step widens the film by 0.006, so 255 steps add 1.53 to its x scale. In "level1" the
    // same calls leave the scale alone.
    EXPECT_NEAR(film.transform().localScale().x - before, 255 * 0.006f, 1e-3f);
    EXPECT_FLOAT_EQ(alphaOf(*S.damageHair), 0.0f);
    EXPECT_EQ(style, 1);  // no steamer in this level
}

TEST(SteamerStation, MeterFillsInAboutEightSecondsOfHoldingAtAnyFrameRateAndCompletesOnce) {
    for (double fps : {20.0, 30.0, 60.0, 144.0}) {
        SCOPED_TRACE(fps);
        SceneRig rig("level1");
        OilSteamer& S = rig.part<OilSteamer>();
        int& style = rig.countStarts("hairStyleWorkingCome");
        // The flag is set directly, without a press on the tool, so this test covers only the
        // meter and its completion.
        S.isSteamerWorking = true;
        rig.engine.runFrames(1, 1.0 / fps);
        EXPECT_TRUE(rig.level->statusSlider->gameObject().activeSelf());
        // Starts at one frame, not zero, because the frame run above already counted towards the
        // hold.
        double held = 1.0 / fps;
        while (S.isSteamerWorking && held < 30) {  // the completion clears it at once
            rig.engine.runFrames(1, 1.0 / fps);
            held += 1.0 / fps;
        }
        // 486 frames at 60 per second make 8.1 s. The tolerance of 0.25 s equals five frames at 20
        // fps, the coarsest rate in the list.
        EXPECT_NEAR(held, 8.1, 0.25);
        EXPECT_FALSE(rig.level->statusSlider->gameObject().activeSelf());
        // Two more seconds at the same rate, such as 40 frames at 20 fps, give a second completion
        // time to show up in the count.
        rig.engine.runFrames(static_cast<int>(2 * fps), 1.0 / fps);
        EXPECT_EQ(style, 1);  // completed once: the step ended once
    }

    // Stopping below the threshold leaves the meter where it is.
    SceneRig early("level1");
    OilSteamer& S = early.part<OilSteamer>();
    S.isSteamerWorking = true;
    // 100 frames are far below the 486 that fill the meter, so the flag is cleared here by the
    // test and not by the completion.
    early.frames(100);
    S.isSteamerWorking = false;
    float held = early.level->statusSlider->value;
    early.frames(50);
    EXPECT_EQ(early.level->statusSlider->value, held);
}

TEST(SteamerStation, HoldingFor486FramesInAllFillsItAndReleasingKeepsTheMeter) {
    SceneRig rig("level1");
    OilSteamer& S = rig.part<OilSteamer>();
    level3& L = *rig.level;
    rig.level->startStation("steamerIndi");
    rig.seconds(1.9);
    // The assertions stop the test here if the steamer has not been offered, since the frame
    // counts below mean nothing without a live tool.
    auto& drag = S.steamer->require<level3DragTool>();
    ASSERT_FALSE(drag.isStop);
    ASSERT_TRUE(L.handIndi->activeSelf());

    drag.onPointerDown();
    EXPECT_FALSE(L.handIndi->activeSelf());
    // The hold is split into 200 + 285 + 1 = 486 frames. The 60 frames spent released in between
    // must add nothing.
    rig.frames(200);
    drag.onPointerUp();
    float kept = L.statusSlider->value;
    EXPECT_TRUE(L.handIndi->activeSelf());  // shown again on every release
    rig.frames(60);
    EXPECT_FLOAT_EQ(L.statusSlider->value, kept);

    drag.onPointerDown();
    rig.frames(285);
    EXPECT_LE(L.statusSlider->value, 0.97f);
    rig.frames(1);  // the 486th frame of holding passes 0.97
    EXPECT_GT(L.statusSlider->value, 0.97f);
    // The counter has to be in place before the next frame, because the completion runs there, one
    // frame after the meter has passed 0.97.
    int& style = rig.countStarts("hairStyleWorkingCome");
    rig.frames(1);
    EXPECT_TRUE(drag.isStop);
    EXPECT_FALSE(S.isSteamerWorking);
    EXPECT_FALSE(L.statusSlider->gameObject().activeSelf());
    rig.seconds(2.0);  // the completion runs once, and the step ends once
    EXPECT_EQ(style, 1);
    EXPECT_FLOAT_EQ(L.statusSlider->value, 0.0f);

    drag.onPointerUp();  // retired: the release does nothing
    EXPECT_FALSE(L.handIndi->activeSelf());
}

}  // namespace
