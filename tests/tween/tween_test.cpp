/*
 * Runs tweens through a real engine in fixed steps and checks what they leave behind. A test
 * starts tweens on objects, advances time with seconds() or engine.step(), then reads transforms,
 * the system's tween counts and tallies kept by callbacks. The cases cover channels where a new
 * tween replaces the old one, rest states, pausing, loops, delays, and tweens whose object, scene
 * or callback owner goes away. Expected values follow from the easing curve and the number of
 * frames run, so changing the step changes some of the counts.
 */
#include "platform/tween/tweens.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vel::Ease;
using vel::GameObject;
using vel::LoopType;
using vel::Vec3;

// Seconds per step. Tests that count update calls depend on it: half a second is 5 calls.
constexpr double kFrame = 0.1;

void expectNear(Vec3 actual, Vec3 expected, const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

class Tweens : public ::testing::Test {
protected:
    // The declaration order matters, because the initialisers of the two references below use the
    // engine. GoogleTest builds a new fixture for each test, so no tween carries over.
    vel::Engine engine;
    vel::TweenSystem& tweens = vel::tweens(engine);
    GameObject& a = engine.createObject("a");

    // Adding 0.5 rounds to the nearest frame. Without it 0.3 / 0.1, which is just under 3 in
    // doubles, would be cut to 2 frames.
    void seconds(double s) { engine.runFrames(static_cast<int>(s / kFrame + 0.5), kFrame); }
};

TEST_F(Tweens, MoveUsesEaseOutExpoByDefaultAndCompletesOnTarget) {
    EXPECT_EQ(&vel::tweens(engine), &tweens);  // one system per engine
    int completions = 0;
    vel::tween::move(a, {10, 0, 0}, 1.0f).onComplete([&] { ++completions; });
    seconds(0.5);
    // Halfway through, easeOutExpo gives 1 - 2^-5 = 0.96875, so x is 9.6875.
    expectNear(a.transform().position(), {10 * (1 - 0.03125f), 0, 0});
    seconds(0.5);
    EXPECT_EQ(a.transform().position(), (Vec3{10, 0, 0}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.count(), 0u);
    // Time runs on after the end to show that the completion does not fire a second time.
    seconds(0.5);
    EXPECT_EQ(completions, 1);
}

TEST_F(Tweens, CompletionCanChainATweenOfTheSameKind) {
    std::vector<std::string> done;
    tweens.move(a, {1, 0, 0}, 0.2f).ease(Ease::linear).onComplete([&] {
        done.push_back("first");
        // Starts a move on the channel whose own move is just completing; the system must neither
        // drop the new one nor take it for the finished one.
        tweens.move(a, {1, 1, 0}, 0.2f).ease(Ease::linear).onComplete([&] { done.push_back("second"); });
    });
    seconds(0.2);
    EXPECT_EQ(done, (std::vector<std::string>{"first"}));
    // The chained move has made no progress in the frame that created it. One frame later it is
    // halfway, at y = 0.5.
    expectNear(a.transform().position(), {1, 0, 0});
    seconds(0.1);
    expectNear(a.transform().position(), {1, 0.5f, 0});
    seconds(0.1);
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
}

TEST_F(Tweens, LocalAndWorldSpace) {
    GameObject& parent = engine.createObject("parent");
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalScale({2, 2, 1});
    parent.transform().setLocalRotation(30);
    GameObject& world = engine.createObject("world", &parent);
    GameObject& local = engine.createObject("local", &parent);
    tweens.move(world, {12, 0, 0}, 1.0f);
    tweens.moveLocal(local, {1, 0, 0}, 1.0f);
    tweens.rotate(world, {0, 0, 90}, 1.0f);
    tweens.rotateLocal(local, {0, 0, 90}, 1.0f);
    seconds(1.0);
    expectNear(world.transform().position(), {12, 0, 0});
    EXPECT_NEAR(world.transform().rotation(), 90, 1e-4);
    // The parent is turned by 30 degrees, so a world rotation of 90 leaves 60 locally.
    EXPECT_NEAR(world.transform().localRotation(), 60, 1e-4);
    expectNear(local.transform().localPosition(), {1, 0, 0});
    // Local (1, 0, 0) is scaled by 2, turned by 30 degrees and shifted by 10: x = 10 + 2 cos 30, y
    // = 2 sin 30.
    expectNear(local.transform().position(), {10 + 2 * 0.8660254f, 2 * 0.5f, 0});
    EXPECT_NEAR(local.transform().localRotation(), 90, 1e-4);
}

TEST_F(Tweens, NewTweenReplacesTheOneOnItsChannel) {
    // A pair of tween starts that compete for one channel; the second has to push out the first,
    // even when they are of different kinds, such as a move and a shake.
    struct Case {
        const char* name;
        std::function<vel::TweenHandle(vel::TweenSystem&, GameObject&)> first, second;
    };
    auto move = [](vel::TweenSystem& t, GameObject& o) { return t.move(o, {5, 0, 0}, 1.0f); };
    auto scale = [](vel::TweenSystem& t, GameObject& o) { return t.scale(o, {3, 3, 1}, 1.0f); };
    auto shake = [](vel::TweenSystem& t, GameObject& o) { return t.shake(o, {1, 1, 0}, 1.0f); };
    auto punch = [](vel::TweenSystem& t, GameObject& o) { return t.punchScale(o, {1, 1, 0}, 1.0f); };
    auto rotate = [](vel::TweenSystem& t, GameObject& o) { return t.rotate(o, {0, 0, 45}, 1.0f); };
    // Value tweens share a channel only through a common name; the unnamed ones further down run
    // side by side.
    auto named = [](vel::TweenSystem& t, GameObject& o) { return t.value(o, 0, 1, 1.0f, {}).named("fill"); };
    const Case cases[] = {
        {"move by move", move, move},   {"move by shake", move, shake}, {"scale by punch", scale, punch},
        {"punch by scale", punch, scale}, {"rotate by rotate", rotate, rotate}, {"named value", named, named},
    };
    for (const Case& c : cases) {
        GameObject& o = engine.createObject(c.name);
        bool firstDone = false;
        vel::TweenHandle first = c.first(tweens, o).onComplete([&] { firstDone = true; });
        engine.step(kFrame);
        tweens.pause(o);  // a paused tween is replaced just the same
        vel::TweenHandle second = c.second(tweens, o);
        // Resumed so that a first tween wrongly left behind could run on and betray itself by
        // completing.
        tweens.resume(o);
        EXPECT_FALSE(first.running()) << c.name;
        EXPECT_TRUE(second.running()) << c.name;
        EXPECT_EQ(tweens.count(o), 1u) << c.name;
        // Longer than the 1 second both tweens last, so a completion of the first would have shown
        // by now.
        seconds(1.5);
        EXPECT_FALSE(firstDone) << c.name << ": a replaced tween does not complete";
    }

    // Different channels and unnamed value tweens run side by side.
    int values = 0;
    tweens.move(a, {1, 0, 0}, 1.0f);
    tweens.scale(a, {2, 2, 2}, 1.0f);
    tweens.rotate(a, {0, 0, 10}, 1.0f);
    tweens.value(a, 0, 1, 1.0f, [&](float) { ++values; });
    tweens.value(a, 0, 1, 1.0f, [&](float) { ++values; });
    EXPECT_EQ(tweens.count(a), 5u);
    engine.step(kFrame);
    EXPECT_EQ(values, 2);
}

TEST_F(Tweens, ReplacedOrStoppedPunchLeavesTheObjectAtRest) {
    a.transform().setLocalScale({2, 2, 1});
    a.transform().setPosition({1, 1, 0});
    tweens.punchScale(a, {1, 1, 0}, 1.0f);
    tweens.punchPosition(a, {0, 3, 0}, 1.0f);
    seconds(0.1);
    EXPECT_GT(a.transform().localScale().x, 2.5f);
    // Tapping again restarts the punch from the rest state, not from the swung-out one.
    tweens.punchScale(a, {1, 1, 0}, 1.0f);
    // Read without a step in between: replacing the punch puts the scale back at once, and the new
    // punch takes that as its rest state.
    expectNear(a.transform().localScale(), {2, 2, 1});
    // Stopping also ends the position punch still in flight, and the position must be back at rest
    // without another frame.
    tweens.stop(a);
    expectNear(a.transform().position(), {1, 1, 0});

    tweens.shake(a, {0.5f, 0.5f, 0}, 0.5f);
    seconds(0.2);
    EXPECT_NE(a.transform().position(), (Vec3{1, 1, 0}));
    seconds(0.3);
    expectNear(a.transform().position(), {1, 1, 0});
}

TEST_F(Tweens, PauseFreezesEveryKindAndResumeContinues) {
    GameObject& other = engine.createObject("other");
    std::vector<float> values;
    int completions = 0;
    auto count = [&] { ++completions; };
    tweens.move(a, {4, 0, 0}, 1.0f).ease(Ease::linear).onComplete(count);
    tweens.scale(a, {3, 3, 1}, 1.0f).ease(Ease::linear).onComplete(count);
    tweens.rotate(a, {0, 0, 90}, 1.0f).ease(Ease::linear).onComplete(count);
    tweens.value(a, 0, 10, 1.0f, [&](float v) { values.push_back(v); }).ease(Ease::linear).onComplete(count);
    // The delay is as long as the run before the pause, so this tween is paused right where its
    // waiting ends.
    tweens.punchPosition(other, {0, 1, 0}, 1.0f).delay(0.5f);
    tweens.rotate(other, {0, 0, 30}, 1.0f);
    seconds(0.5);
    tweens.pause(a);
    tweens.pause(other);
    seconds(2.0);
    expectNear(a.transform().position(), {2, 0, 0});
    expectNear(a.transform().localScale(), {2, 2, 1});
    EXPECT_NEAR(a.transform().rotation(), 45, 1e-4);
    // Five frames ran before the pause and none of the 20 after it added a value. ASSERT ends the
    // test on a mismatch, which also keeps back() below from reading an empty vector.
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(completions, 0);

    tweens.resume(a);
    seconds(0.5);
    EXPECT_EQ(a.transform().position(), (Vec3{4, 0, 0}));
    EXPECT_EQ(a.transform().localScale(), (Vec3{3, 3, 1}));
    EXPECT_EQ(values.back(), 10.0f);
    EXPECT_EQ(completions, 4);
    EXPECT_EQ(tweens.count(other), 2u) << "pausing one object leaves the other paused, not gone";
}

TEST_F(Tweens, LoopRestartsAndPingPongTurnsBack) {
    GameObject& looped = engine.createObject("looped");
    GameObject& bounced = engine.createObject("bounced");
    GameObject& twice = engine.createObject("twice");
    bool twiceDone = false;
    tweens.scale(looped, {2, 2, 2}, 1.0f).ease(Ease::linear).loop(LoopType::loop);
    tweens.scale(bounced, {2, 2, 2}, 1.0f).ease(Ease::linear).loop(LoopType::pingPong);
    // The count is in single passes, not round trips: 1 to 2 and back to 1 takes 2 seconds, so it
    // is done by the check at 2.3 seconds and rests at its starting scale.
    tweens.scale(twice, {2, 2, 2}, 1.0f).ease(Ease::linear).loop(LoopType::pingPong, 2).onComplete([&] {
        twiceDone = true;
    });
    seconds(1.3);
    EXPECT_NEAR(looped.transform().localScale().x, 1.3f, 1e-4);
    // The second pass runs backwards: 0.3 into it the scale is 2 - 0.3 = 1.7. At 2.3 seconds the
    // third pass runs forwards again and gives 1.3.
    EXPECT_NEAR(bounced.transform().localScale().x, 1.7f, 1e-4);
    seconds(1.0);
    EXPECT_NEAR(looped.transform().localScale().x, 1.3f, 1e-4);
    EXPECT_NEAR(bounced.transform().localScale().x, 1.3f, 1e-4);
    EXPECT_TRUE(twiceDone);
    EXPECT_EQ(twice.transform().localScale(), (Vec3{1, 1, 1}));
    seconds(100.0);
    EXPECT_EQ(tweens.count(), 2u);  // endless loops keep running
}

TEST_F(Tweens, DelayAndInactiveObjectsHoldTheTweenBack) {
    GameObject& parent = engine.createObject("parent");
    GameObject& child = engine.createObject("child", &parent);
    tweens.move(a, {2, 0, 0}, 1.0f).ease(Ease::linear).delay(0.5f);
    tweens.move(child, {2, 0, 0}, 1.0f).ease(Ease::linear);
    seconds(0.3);
    a.transform().setPosition({1, 0, 0});  // the start is taken when the delay ends
    // Only the parent is switched off; that alone has to hold back the child's tween.
    parent.setActive(false);
    seconds(0.7);
    // One second in, the delay has used 0.5, so the move is halfway from its new start: 1 + 0.5 *
    // (2 - 1) = 1.5.
    expectNear(a.transform().position(), {1.5f, 0, 0});
    // Still where 0.3 seconds took it, 0.3 * 2 = 0.6. The 0.7 seconds spent inactive do not count,
    // so 0.7 more are needed to arrive.
    expectNear(child.transform().position(), {0.6f, 0, 0});
    parent.setActive(true);
    seconds(0.7);
    expectNear(child.transform().position(), {2, 0, 0});
}

// Builds scenes with one root object that bears the scene's name, so a test can find it with
// engine.find(name).
class SingleRoot : public vel::SceneSource {
public:
    std::vector<std::unique_ptr<GameObject>> build(vel::Engine& engine, std::string_view name) override {
        std::vector<std::unique_ptr<GameObject>> roots;
        roots.push_back(std::make_unique<GameObject>(engine, std::string(name)));
        return roots;
    }
};

TEST_F(Tweens, DestroyedObjectsAndUnloadedScenesLoseTheirTweens) {
    SingleRoot source;
    engine.setSceneSource(&source);
    engine.loadSceneNow("one");
    GameObject& scene = *engine.find("one");
    GameObject& kept = engine.createObject("kept");
    kept.keepAcrossLoads();
    GameObject& doomed = engine.createObject("doomed");
    bool called = false;
    tweens.move(scene, {1, 0, 0}, 1.0f).onComplete([&] { called = true; });
    tweens.move(doomed, {1, 0, 0}, 1.0f).onComplete([&] { called = true; });
    tweens.move(kept, {1, 0, 0}, 1.0f).ease(Ease::linear);
    doomed.destroy();
    // The destroyed object's tween is gone after this step, leaving those of the scene root and
    // the kept object.
    engine.step(kFrame);
    EXPECT_EQ(tweens.count(), 2u);
    // Unlike loadSceneNow, the load is carried out during the step that follows.
    engine.loadScene("two");
    engine.step(kFrame);
    EXPECT_EQ(tweens.count(), 1u);
    EXPECT_TRUE(tweens.isTweening(kept));
    // Long enough for the dropped moves to have completed, had they survived.
    seconds(1.0);
    EXPECT_FALSE(called);
    expectNear(kept.transform().position(), {1, 0, 0});
}

class Filler : public vel::Behaviour {
    VEL_COMPONENT(Filler)
public:
    std::vector<float> seen;
    void setFill(float v) {
        // Recorded before the throw, so calls that fail are counted too.
        seen.push_back(v);
        if (v > 0.5f) throw std::runtime_error("overfull");
    }
    VEL_OPERATION(setFill);
};

TEST_F(Tweens, CallbackFailuresEndOnlyTheCallback) {
    Filler& filler = a.addComponent<Filler>();
    tweens.value(filler, "setFill", 0, 1, 1.0f).ease(Ease::linear);
    // An unknown operation name gives a handle that is not running, not an exception.
    EXPECT_FALSE(tweens.value(filler, "noSuchOperation", 0, 1, 1.0f).running());
    GameObject& b = engine.createObject("b");
    int after = 0;
    // This failing completion comes at 0.2 seconds; the scale on the same object must still reach
    // its own completion at 0.4.
    tweens.move(b, {1, 0, 0}, 0.2f).onComplete([] { vel::missing("the tool is empty"); });
    tweens.scale(b, {2, 2, 2}, 0.4f).onComplete([&] { ++after; });
    seconds(1.0);
    EXPECT_EQ(filler.seen.size(), 10u) << "a throwing update callback keeps being called";
    EXPECT_EQ(filler.seen.back(), 1.0f);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(b.transform().position(), (Vec3{1, 0, 0}));
}

TEST_F(Tweens, BadTimesEndAtOnce) {
    int done = 0;
    tweens.move(a, {3, 0, 0}, 0.0f).onComplete([&] { ++done; });
    // A loop without end on a negative time must still end, and complete just once.
    tweens.scale(a, {2, 2, 2}, -1.0f).loop(LoopType::loop).onComplete([&] { ++done; });
    engine.step(kFrame);
    EXPECT_EQ(a.transform().position(), (Vec3{3, 0, 0}));
    EXPECT_EQ(a.transform().localScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(done, 2);
}

TEST_F(Tweens, CallbacksEndWithTheirOwner) {
    GameObject& manager = engine.createObject("manager");
    Filler& owner = manager.addComponent<Filler>();
    int completed = 0, updates = 0;
    // The owner sits on a different object from the one being moved, so its end can silence the
    // callback without taking the tween's target away.
    tweens.move(a, {1, 0, 0}, 0.5f).ease(Ease::linear).onComplete([&] { ++completed; }).owner(owner);
    tweens.value(a, 0, 1, 0.5f, [&](float) { ++updates; }).owner(owner);
    engine.step(kFrame);
    manager.destroy();
    engine.step(kFrame);  // gone at the end of this frame
    // Taken after the frame in which the owner goes, since updates during that frame are allowed.
    int updatesBefore = updates;
    seconds(1.0);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(updates, updatesBefore);
    expectNear(a.transform().position(), {1, 0, 0}, "the move itself goes on");
    EXPECT_EQ(tweens.count(), 0u);
}

}  // namespace
