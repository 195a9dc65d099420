/*
 * Builds the doll prefab straight into an engine, with no menu scene, and checks its looks and
 * movement. The stored choice decides which numbered sprites the parts wear, and the blink and the
 * pupils are then followed over simulated time. The preference has to be written before the doll
 * is placed, because the tests look at the sprites just after its first frames.
 */
#include "shell/doll.hpp"
#include "shell_fixture.hpp"

#include "platform/render/sprite.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using velvetina::test::ShellRig;

class Doll : public ::testing::Test {
protected:
    ShellRig rig;
    vel::Engine& engine = rig.engine;

    void placeDoll() {
        engine.addRoots(rig.loader.buildFromText(engine, R"({"objects": [{"prefab": "doll"}]})", "t.json"));
    }
    std::string sprite(const std::string& path) {
        // A missing part is reported by path and gives an empty string, so the remaining parts are
        // still compared. A fatal assertion cannot be used here, since the function returns a
        // value.
        vel::GameObject* o = engine.find("Doll/" + path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->require<vel::SpriteRenderer>().sprite.path : "";
    }
};

TEST_F(Doll, DressesTheStoredDollWithBothEyeLayersAlike) {
    struct Case {
        int stored;  // -1: nothing stored
        int shown;
    };
    for (Case c : {Case{-1, 0}, Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(c.stored);
        // The key is deleted rather than set to -1, so the first case covers a missing preference,
        // which must give doll 0.
        if (c.stored >= 0) rig.prefs.setInt("girlSelected", c.stored);
        else rig.prefs.deleteKey("girlSelected");
        placeDoll();
        rig.frames(1);
        std::string n = std::to_string(c.shown);
        EXPECT_EQ(sprite("body"), "sprites/doll/body_" + n + ".svg");
        EXPECT_EQ(sprite("dress"), "sprites/doll/dress_" + n + ".svg");
        EXPECT_EQ(sprite("hairFront"), "sprites/doll/hair_front_" + n + ".svg");
        EXPECT_EQ(sprite("hairBack"), "sprites/doll/hair_back_" + n + ".svg");
        EXPECT_EQ(sprite("lens"), "sprites/doll/lens_" + n + ".svg");
        EXPECT_EQ(sprite("eyesOpen"), "sprites/doll/eyes_open_" + n + ".svg");
        EXPECT_EQ(sprite("eyesClosed"), sprite("eyesOpen"));
        EXPECT_EQ(sprite("eyesClosed/lids"), "sprites/doll/eyes_closed_" + n + ".svg");
        EXPECT_EQ(sprite("blinkLids"), sprite("eyesClosed/lids")) << "the blink shows the same lids";
        EXPECT_EQ(sprite("armLeft"), "sprites/doll/arm_left_" + n + ".svg");
        EXPECT_EQ(sprite("wings"), "sprites/doll/wings.svg") << "one pair of wings for every doll";
        ASSERT_NE(girlManager::Instance(), nullptr);
        EXPECT_EQ(&girlManager::Instance()->gameObject(), engine.find("Doll"));
        engine.find("Doll")->destroy();
        // The frame lets the destruction finish, so the next case finds its own doll under the
        // same path and not this one.
        rig.frames(1);
        EXPECT_EQ(girlManager::Instance(), nullptr) << "no manager left dangling";
    }
}

TEST_F(Doll, UnknownDollIndexLeavesThePrefabLooks) {
    rig.prefs.setInt("girlSelected", 9);
    placeDoll();
    rig.frames(2);
    EXPECT_EQ(sprite("body"), "sprites/doll/body_0.svg");
    EXPECT_EQ(sprite("eyesOpen"), "sprites/doll/eyes_open_0.svg");
}

TEST_F(Doll, BlinksForFourTenthsEveryThreeAndAHalfSeconds) {
    placeDoll();
    vel::GameObject& lids = *engine.find("Doll/blinkLids");
    // Samples (seconds since start, eyes closed?) around both edges of two blinks.
    struct Sample {
        double at;
        bool closed;
    };
    double now = 0;
    // Times count from the start, so each step runs only the difference: from 2.9 to 3.05 is 0.15
    // s. The first blink must begin between 2.9 and 3.05 and end between 3.35 and 3.45.
    for (Sample s : {Sample{2.9, false}, {3.05, true}, {3.35, true}, {3.45, false}, {6.35, false},
                     {6.45, true}, {6.75, true}, {6.85, false}}) {
        rig.seconds(s.at - now);
        now = s.at;
        EXPECT_EQ(lids.activeSelf(), s.closed) << "at " << s.at << " s";
    }
}

TEST_F(Doll, PupilFollowsTheHeldPointerInsideItsBoxAndGlidesBack) {
    placeDoll();
    vel::GameObject& pupil = *engine.find("Doll/pupilLeft");
    rig.frames(1);
    const vel::Vec3 rest = pupil.getComponent<EyeMovement>()->restPosition();
    EXPECT_EQ(rest, (vel::Vec3{0.62f, 1.82f, 0}));

    // Far right and well above: x and y stop at the box edge, z stays 0 all the way.
    rig.input->script().press({8, 5});
    for (int i = 0; i < 40; ++i) {
        // One hold is scripted for each frame, which keeps the pointer down while the pupil
        // travels.
        rig.input->script().hold();
        rig.frames(1);
        vel::Vec3 p = pupil.transform().localPosition();
        ASSERT_LE(p.x, rest.x + EyeMovement::kReach + 1e-5f);
        ASSERT_LE(std::abs(p.y - rest.y), EyeMovement::kReach + 1e-5f);
        ASSERT_EQ(p.z, 0.0f);
    }
    vel::Vec3 held = pupil.transform().localPosition();
    // Both axes reach the full distance together, so the limit is a square box around the rest
    // place, not a circle.
    EXPECT_NEAR(held.x, rest.x + EyeMovement::kReach, 1e-4f);
    EXPECT_NEAR(held.y, rest.y + EyeMovement::kReach, 1e-4f);

    // Restarted every frame, the glide closes in on the rest place without overshooting it.
    rig.input->script().release();
    rig.seconds(3.0);
    vel::Vec3 back = pupil.transform().localPosition();
    EXPECT_NEAR(back.x, rest.x, 1e-3f);
    EXPECT_NEAR(back.y, rest.y, 1e-3f);
    EXPECT_EQ(back.z, 0.0f);
}

}  // namespace
