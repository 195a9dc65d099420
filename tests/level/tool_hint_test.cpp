#include "level/tool_hint.hpp"
#include "level/tool_rows.hpp"
#include "level_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using velvetina::test::LevelRig;
using vel::GameObject;

// A brush to drag onto a target and a bell to tap, with the hint hand.
struct HintScene {
    explicit HintScene(LevelRig& rig, float delay = ToolHint::kDefaultDelay) : rig(rig) {
        brush = &rig.tool("fixtureHintBrush", {-5, -3, 0});
        GameObject& target = rig.object("fixtureHintTarget", {3, 1, 0});
        target.addComponent<vel::BoxCollider>().size = {1, 1, 0};
        bell = &rig.tool("fixtureHintBell", {6, -3, 0});
        bell->getComponent<vel::BoxCollider>()->setEnabled(false);
        hand = &rig.object("hintHand");
        auto& hint = rig.object("hint").addComponent<ToolHint>();
        hint.hand.reset(hand);
        hint.delay = delay;
        this->hint = &hint;
    }
    LevelRig& rig;
    GameObject* brush = nullptr;
    GameObject* bell = nullptr;
    GameObject* hand = nullptr;
    ToolHint* hint = nullptr;
};

const velvetina::ToolRows kHintRows{
    velvetina::begin{"fixtureHintBrush", "fixtureHintTarget", [](level3&, GameObject&, GameObject&) {}},
    velvetina::press{"fixtureHintBell", [](level3&, GameObject&) {}},
};

TEST(ToolHint, AfterTheDelayTheHandShowsTheDragAndHidesAtTheNextTouch) {
    velvetina::ToolRowsRegistration registration(kHintRows);
    LevelRig rig;
    HintScene scene(rig);
    rig.seconds(4.9);
    EXPECT_FALSE(scene.hand->activeSelf());
    rig.seconds(0.2);
    ASSERT_TRUE(scene.hand->activeSelf());
    float startX = scene.hand->transform().position().x;
    EXPECT_NEAR(startX, -5, 0.3f) << "the hand starts at the tool";
    rig.seconds(0.7);
    float midX = scene.hand->transform().position().x;
    EXPECT_GT(midX, startX + 1) << "and moves towards the target";
    EXPECT_LT(midX, 3);

    rig.input->script().press({0, 4}).release();  // a touch anywhere
    rig.playInput();
    EXPECT_FALSE(scene.hand->activeSelf());
    rig.seconds(4.5);
    EXPECT_FALSE(scene.hand->activeSelf()) << "the wait starts again at the touch";
    rig.seconds(1.0);
    EXPECT_TRUE(scene.hand->activeSelf());
}

TEST(ToolHint, APressedToolIsTappedAtItsPlace) {
    velvetina::ToolRowsRegistration registration(kHintRows);
    LevelRig rig;
    HintScene scene(rig);
    scene.brush->getComponent<vel::BoxCollider>()->setEnabled(false);
    scene.bell->getComponent<vel::BoxCollider>()->setEnabled(true);
    rig.seconds(5.2);
    ASSERT_TRUE(scene.hand->activeSelf());
    float lowest = 100, highest = -100;
    for (int i = 0; i < 60; ++i) {
        rig.frames(1);
        vel::Vec3 at = scene.hand->transform().position();
        EXPECT_NEAR(at.x, 6, 1e-4f);
        lowest = std::min(lowest, at.y), highest = std::max(highest, at.y);
    }
    EXPECT_GT(highest - lowest, 0.1f) << "the finger dips";
}

TEST(ToolHint, ANewOfferWaitsAgainAndADelayOfZeroNeverShows) {
    velvetina::ToolRowsRegistration registration(kHintRows);
    {
        LevelRig rig;
        HintScene scene(rig);
        rig.seconds(3);
        scene.brush->getComponent<vel::BoxCollider>()->setEnabled(false);
        scene.bell->getComponent<vel::BoxCollider>()->setEnabled(true);
        rig.seconds(3);
        EXPECT_FALSE(scene.hand->activeSelf()) << "the bell was offered 3 s ago";
        rig.seconds(2.5);
        EXPECT_TRUE(scene.hand->activeSelf());
        scene.bell->getComponent<vel::BoxCollider>()->setEnabled(false);
        rig.frames(1);
        EXPECT_FALSE(scene.hand->activeSelf()) << "no tool offered: no hint";
    }
    LevelRig rig;
    HintScene scene(rig, 0);
    rig.seconds(30);
    EXPECT_FALSE(scene.hand->activeSelf());
}

}  // namespace
