/*
 * Runs the motion components in a small engine at a fixed 60 frames per second and compares the
 * object's transform with the value the movement should have at chosen moments. The fixture holds
 * the engine and one object; a test adds a component, sets its fields, runs frames and looks at
 * the result. Several tests disable the component while its fields are set, so that the enabling
 * which starts the movement comes with the values in place. The heartbeat tests sample the scale
 * frame by frame and count the rises. The last test works on the component registry alone and
 * compares names and field lists.
 */
#include "shell/motion/motion_behaviours.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using vel::Ease;
using vel::GameObject;
using vel::LoopType;
using vel::Vec3;

constexpr double kFrame = 1.0 / 60.0;

class Motion : public ::testing::Test {
protected:
    // The engine is declared before the object because members are built in that order and the
    // object's initialiser calls the engine.
    vel::Engine engine;
    GameObject& obj = engine.createObject("obj");

    // Adding 0.5 before the cast rounds to the nearest whole frame: 0.25 s gives 15.5, cut to 15
    // frames. Without it a quotient just under a whole number would lose a frame.
    void seconds(double s) { engine.runFrames(static_cast<int>(s / kFrame + 0.5), kFrame); }
};

TEST_F(Motion, ScaleHelper2PausesEveryTweenOfItsObject) {
    auto& pulse = obj.addComponent<ScaleHelper2>();
    pulse.FinalScale = {1.2f, 1.2f, 1};
    pulse.loopType = LoopType::pingPong;
    // Off and on again, so that the enabling that starts the pulse comes after the fields were
    // set.
    pulse.setEnabled(false);
    pulse.setEnabled(true);
    // This tween does not belong to the pulse. It lasts 1 s and is interrupted after 0.5 s, near x
    // = 3, so a move that went on running would show in the comparison below.
    vel::tween::move(obj, {6, 0, 0}, 1.0f).ease(Ease::linear);
    seconds(0.5);
    pulse.setEnabled(false);
    Vec3 scale = obj.transform().localScale();
    Vec3 position = obj.transform().position();
    seconds(0.5);
    EXPECT_EQ(obj.transform().localScale(), scale);
    EXPECT_EQ(obj.transform().position(), position) << "the earlier move is paused too";

    // Sending the tool home after the pulse is off: the new move runs.
    bool home = false;
    vel::tween::move(obj, {0, 0, 0}, 0.5f).onComplete([&] { home = true; });
    seconds(0.5);
    EXPECT_TRUE(home);
    // Compared exactly: a finished move has to land on its target, not close to it. The scale must
    // still be the held one, so the new move did not wake the paused pulse.
    EXPECT_EQ(obj.transform().position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(obj.transform().localScale(), scale);

    pulse.setEnabled(true);
    seconds(0.25);
    EXPECT_NE(obj.transform().localScale(), scale) << "enabled again, the pulse moves";
}

TEST_F(Motion, ScaleHelper2SetUpBeforeEnablingShrinksAPatchAwayOnce) {
    obj.transform().setLocalScale({0.9f, 0.9f, 1});
    auto& pulse = obj.addComponent<ScaleHelper2>();
    pulse.setEnabled(false);
    // Written again after the component was added and disabled, so the shrink starts from 0.9
    // whatever adding it did to the scale.
    obj.transform().setLocalScale({0.9f, 0.9f, 1});
    pulse.FinalScale = {0, 0, 0};
    pulse.easeType = Ease::easeInSine;
    pulse.time = 0.8f;
    pulse.setEnabled(true);
    seconds(0.4);
    float half = obj.transform().localScale().x;
    // An ease-in sine has covered 1 - cos(45 degrees) of the way at half time, so 0.9 times cos(45
    // degrees), about 0.636, is left.
    EXPECT_NEAR(half, 0.9f * std::cos(3.14159265f / 4), 0.02f);  // ease-in sine at half time
    seconds(0.4);
    EXPECT_EQ(obj.transform().localScale(), (Vec3{0, 0, 0}));
    // Two more seconds are two and a half durations of 0.8 s, so a shrink that looped would be
    // caught in the middle of a pass here.
    seconds(2.0);
    EXPECT_EQ(obj.transform().localScale(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(vel::tweens(engine).isTweening(obj));
}

TEST_F(Motion, MoveHelperGenMovesLinearlyInLocalSpaceWhateverItsEasing) {
    GameObject& parent = engine.createObject("parent");
    parent.transform().setLocalPosition({5, 5, 0});
    GameObject& child = engine.createObject("child", &parent);
    auto& mover = child.addComponent<MoveHelperGen>();
    mover.setEnabled(false);
    mover.FinalScale = {0, 2, 0};
    mover.easeType = Ease::easeOutBack;
    mover.loopType = LoopType::pingPong;
    mover.setEnabled(true);
    seconds(0.5);
    // Halfway through a linear second, 1.0 of the 2 units are covered. With easeOutBack the child
    // would already be past its target.
    EXPECT_NEAR(child.transform().localPosition().y, 1.0f, 1e-3);
    seconds(0.75);
    // After 1.25 s the child has gone up 2 and come back for a quarter of a second: 2 - 0.5 = 1.5.
    // The parent's 5 makes that 6.5 in world space.
    EXPECT_NEAR(child.transform().localPosition().y, 1.5f, 1e-3) << "on its way back";
    EXPECT_NEAR(child.transform().position().y, 6.5f, 1e-3);
}

TEST_F(Motion, RotateHelperWaitsItsDelayAndRotateSpinsPerPhysicsStep) {
    auto& helper = obj.addComponent<RotateHelper>();
    helper.setEnabled(false);
    helper.FinalScale = {0, 0, 90};
    helper.delay = 0.5f;
    helper.setEnabled(true);
    GameObject& spinner = engine.createObject("spinner");
    spinner.addComponent<Rotate>().speed = 2;
    seconds(0.5);
    // The delay has just run out, so the turn has not begun. Half a second later it is halfway to
    // 90 degrees, and after another half it is complete.
    EXPECT_NEAR(obj.transform().rotation(), 0, 1e-3);
    seconds(0.5);
    EXPECT_NEAR(obj.transform().rotation(), 45, 0.5);
    seconds(0.5);
    EXPECT_NEAR(obj.transform().rotation(), 90, 1e-4);
    // The 1.5 s played hold 90 frames but 75 physics steps, and each step adds the speed of 2
    // degrees, which makes 150.
    EXPECT_NEAR(spinner.transform().localRotation(), 2.0f * 75, 1e-3);  // 50 steps per second
}

struct ScaleRange {
    // The limits start the wrong way round, so the first sampled frame replaces both of them.
    float low = 1e9f, high = -1e9f;
    int beats = 0;
};

// Runs `frames` frames recording the x scale's range and the number of beats (rises from rest).
ScaleRange watch(vel::Engine& engine, GameObject& obj, int frames, float rest) {
    ScaleRange range;
    // Starting at rest lets a rise in the very first frame count as a beat.
    bool atRest = true;
    for (int i = 0; i < frames; ++i) {
        engine.step(kFrame);
        Vec3 s = obj.transform().localScale();
        EXPECT_EQ(s.x, s.y);
        EXPECT_EQ(s.z, 1.0f);
        range.low = std::min(range.low, s.x);
        range.high = std::max(range.high, s.x);
        // A beat counts once, on the frame that leaves the rest scale. The scale has to come back
        // to rest or below before another can count, so a pulse that stopped short of it would
        // merge its beats into one.
        if (atRest && s.x > rest) ++range.beats;
        atRest = s.x <= rest;
    }
    return range;
}

TEST_F(Motion, HeartBeatBeatsBetweenRestAndIntensity) {
    obj.transform().setLocalScale({2, 2, 1});
    obj.addComponent<HeartBeatAnimationEffect>();
    ScaleRange range = watch(engine, obj, 240, 2.0f);
    EXPECT_EQ(range.low, 2.0f);
    // With the component's fields left at their defaults the peak lies a tenth above the scale the
    // object had: 2 * 1.1 = 2.2.
    EXPECT_FLOAT_EQ(range.high, 2.2f);
    // About 0.18 s up, 0.5 s down, 0.1 s rest: five beats begin in four seconds.
    EXPECT_EQ(range.beats, 5);
}

TEST_F(Motion, HeartBeatReenabledWhileEnlargedRestsThere) {
    obj.transform().setLocalScale({2, 2, 1});
    auto& beat = obj.addComponent<HeartBeatAnimationEffect>();
    engine.runFrames(12, kFrame);  // near the top of the first beat
    float enlarged = obj.transform().localScale().x;
    ASSERT_GT(enlarged, 2.15f);
    beat.setEnabled(false);
    beat.setEnabled(true);
    // The scale at the moment of enabling becomes the new rest. The beats now run from the
    // enlarged value to 1.1 times that value and do not fall back to 2.
    ScaleRange range = watch(engine, obj, 180, enlarged);
    EXPECT_FLOAT_EQ(range.low, enlarged);
    EXPECT_FLOAT_EQ(range.high, enlarged * 1.1f);
    EXPECT_GE(range.beats, 3);
}

TEST_F(Motion, HeartBeatDisabledFinishesItsBeatThenStops) {
    obj.transform().setLocalScale({2, 2, 1});
    auto& beat = obj.addComponent<HeartBeatAnimationEffect>();
    engine.runFrames(12, kFrame);
    beat.setEnabled(false);
    // Unlike ScaleHelper2, which holds the scale where it was, the heartbeat lets the running beat
    // sink back to exactly 2 before it stops.
    seconds(1.0);
    EXPECT_EQ(obj.transform().localScale(), (Vec3{2, 2, 1}));
    ScaleRange range = watch(engine, obj, 120, 2.0f);
    EXPECT_EQ(range.beats, 0);
}

TEST_F(Motion, ShakePositionJumpsEveryTwoSecondsWhileEnabled) {
    obj.transform().setPosition({1, 1, 0});
    auto& shaker = obj.addComponent<ShakePosition>();
    int jumps = 0;
    bool up = false;
    for (int i = 0; i < 360; ++i) {  // six seconds
        engine.step(kFrame);
        bool nowUp = obj.transform().position().y > 1.3f;
        // Counts the crossing of 1.3 upwards, so a jump that stays above it for several frames is
        // one jump.
        if (nowUp && !up) ++jumps;
        up = nowUp;
    }
    EXPECT_EQ(jumps, 3);

    engine.runFrames(5, kFrame);  // mid-jump
    shaker.setEnabled(false);
    Vec3 held = obj.transform().position();
    EXPECT_GT(held.y, 1.1f);
    // Three seconds are longer than the two between jumps, so a timer that kept running would have
    // moved the object.
    seconds(3.0);
    EXPECT_EQ(obj.transform().position(), held) << "paused, and no new jump";
    EXPECT_EQ(engine.runningSequenceCount(), 0u);

    shaker.setEnabled(true);  // the new jump starts from rest
    seconds(1.0);
    // The object was held above 1.1. Ending at 1.0 shows that the new jump is measured from the
    // old resting place, not from the held height.
    EXPECT_NEAR(obj.transform().position().y, 1.0f, 1e-4);
}

TEST(MotionRegistry, AllSixAreMadeByNameWithTheirSceneFields) {
    vel::ComponentRegistry registry;
    registerMotionBehaviours(registry);
    // The lists are compared whole, so the order of the fields counts as well as their names, and
    // an extra field fails the test too.
    const std::pair<const char*, std::vector<std::string>> expected[] = {
        {"ScaleHelper2", {"FinalScale", "easeType", "loopType", "time"}},
        {"MoveHelperGen", {"FinalScale", "easeType", "loopType", "time"}},
        {"RotateHelper", {"FinalScale", "easeType", "loopType", "time", "delay"}},
        {"Rotate", {"speed"}},
        {"HeartBeatAnimationEffect", {"intensity", "animSpeed", "delay"}},
        {"ShakePosition", {}},
    };
    for (const auto& [name, fields] : expected) {
        auto made = registry.create(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->typeName(), name);
        std::vector<std::string> names;
        for (const auto& f : made->fields()) names.emplace_back(f.name);
        EXPECT_EQ(names, fields) << name;
    }
    ScaleHelper2 pulse;
    EXPECT_EQ(pulse.findField("easeType")->type->typeName, "easing");
    EXPECT_EQ(pulse.findField("loopType")->type->typeName, "loop type");
}

}  // namespace
