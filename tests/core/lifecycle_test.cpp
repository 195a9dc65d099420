/*
 * Pins down the order of component callbacks, the engine's clock, scene changes, world transforms
 * and the lookups that objects keep between questions. A recorder component writes each callback
 * to one global journal; a test clears it, acts, and usually compares the whole list, so an extra
 * or misplaced call fails just as a missing one does. The journal outlives each engine, so the
 * tests that read it begin by clearing it. The transform tests need no frames: they change local
 * or world values and read the result at once.
 */
#include "platform/core/engine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using vel::Engine;
using vel::GameObject;

// One list for all recorders, so calls on different objects and in different scenes can be
// compared in a single order.
std::vector<std::string> journal;

class Recorder : public vel::Behaviour {
    VEL_COMPONENT(Recorder)
public:
    // On a live object awake and enable run inside addComponent, before a test can set the id, so
    // they are logged as "r". Tests that name such a recorder clear the journal afterwards. In a
    // scene being built the id is set before the object wakes, which is why "two.awake" carries
    // its name.
    std::string id = "r";
    void awake() override { journal.push_back(id + ".awake"); }
    void onEnable() override { journal.push_back(id + ".enable"); }
    void onDisable() override { journal.push_back(id + ".disable"); }
    void start() override { journal.push_back(id + ".start"); }
    void update() override { journal.push_back(id + ".update"); }
    void fixedUpdate() override { journal.push_back(id + ".fixed"); }
    void onDestroy() override { journal.push_back(id + ".destroy"); }
};

// Gives any scene name a single root with one recorder, both named after the scene, so the journal
// shows which scene a callback came from. The roots are handed over detached, and the engine wakes
// them.
class SourceOf : public vel::SceneSource {
public:
    std::vector<std::unique_ptr<GameObject>> build(Engine& engine, std::string_view name) override {
        std::vector<std::unique_ptr<GameObject>> roots;
        auto root = std::make_unique<GameObject>(engine, std::string(name) + "-root");
        root->addComponent<Recorder>().id = std::string(name);
        roots.push_back(std::move(root));
        return roots;
    }
};

TEST(Lifecycle, OrderOfCallbacksWithinFrames) {
    journal.clear();
    Engine engine;
    GameObject& object = engine.createObject("a");
    object.addComponent<Recorder>();
    EXPECT_EQ(journal, (std::vector<std::string>{"r.awake", "r.enable"}));

    journal.clear();
    engine.step(0.02);  // exactly one fixed step
    EXPECT_EQ(journal, (std::vector<std::string>{"r.start", "r.fixed", "r.update"}));

    journal.clear();
    engine.step(0.01);  // not enough for a fixed step
    EXPECT_EQ(journal, (std::vector<std::string>{"r.update"}));

    journal.clear();
    object.setActive(false);
    // The 0.01 s left from the frame before plus 0.02 s is enough for a fixed step, yet an
    // inactive object gets neither that nor an update.
    engine.step(0.02);
    // Already disabled, so destroying it logs no second disable. The destroy callback waits for
    // the next step, and only then does the object leave the roots.
    object.destroy();
    EXPECT_EQ(journal, (std::vector<std::string>{"r.disable"}));
    engine.step(0.02);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.disable", "r.destroy"}));
    EXPECT_EQ(engine.roots().size(), 0u);

    // Destroyed while active, before its first frame: disabled at once, and no start, step or
    // update in the frame it still exists.
    GameObject& doomed = engine.createObject("b");
    doomed.addComponent<Recorder>().id = "b";
    // Drops the awake and enable that were logged during addComponent.
    journal.clear();
    doomed.destroy();
    engine.step(0.02);
    EXPECT_EQ(journal, (std::vector<std::string>{"b.disable", "b.destroy"}));
}

TEST(Lifecycle, FixedStepsFollowAccumulatedTime) {
    journal.clear();
    Engine engine;
    engine.createObject("a").addComponent<Recorder>();
    // One second of frames at 1/60 s against fixed steps of 0.02 s: 50 steps over 60 frames, so
    // some frames run none.
    engine.runFrames(60, 1.0 / 60.0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.fixed"), 50);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.update"), 60);
    EXPECT_EQ(engine.time().frameCount, 60);
    EXPECT_NEAR(engine.time().time, 1.0, 1e-9);
}

TEST(Lifecycle, ABrokenFrameDeltaCountsAsNoTime) {
    Engine engine;
    engine.step(0.5);
    // None of these may reach either clock. A single NaN or infinity added to a sum would stay in
    // it for good, and a negative delta would turn time back.
    for (double broken : {std::nan(""), std::numeric_limits<double>::infinity(), -1.0}) engine.step(broken);
    engine.step(0.1);
    // Game time takes at most 1/3 s from one frame, so the 0.5 s step counts as 1/3, while real
    // time takes it whole: 0.5 + 0.1 = 0.6.
    EXPECT_NEAR(engine.time().time, 1.0 / 3.0 + 0.1, 1e-9);
    EXPECT_NEAR(engine.time().realTime, 0.6, 1e-9);
}

TEST(Lifecycle, SceneLoadAtFrameEndKeepsSurvivors) {
    journal.clear();
    Engine engine;
    SourceOf source;
    engine.setSceneSource(&source);
    engine.loadSceneNow("one");
    GameObject& survivor = engine.createObject("survivor");
    survivor.addComponent<Recorder>().id = "s";
    survivor.keepAcrossLoads();
    // Uses up both start callbacks, so the next frame logs only updates. The two steps of 0.005 s
    // add up to 0.01 s, too little for a fixed step to appear in the journal.
    engine.step(0.005);

    journal.clear();
    // Only a request: the current scene stays, by name and by objects, until the end of the next
    // step.
    engine.loadScene("two");
    EXPECT_EQ(engine.sceneName(), "one");
    engine.step(0.005);
    EXPECT_EQ(engine.sceneName(), "two");
    // Old scene destroyed after the frame's updates; new scene created; the survivor stays.
    EXPECT_EQ(journal, (std::vector<std::string>{"one.update", "s.update", "one.disable", "one.destroy",
                                                 "two.awake", "two.enable"}));
    // Kept objects are listed apart from the scene's own roots, so each list holds one.
    ASSERT_EQ(engine.roots().size(), 1u);
    EXPECT_EQ(engine.roots()[0]->name(), "two-root");
    EXPECT_EQ(engine.keptRoots().size(), 1u);
}

TEST(Lifecycle, InactiveObjectAwakesWhenFirstActivated) {
    journal.clear();
    Engine engine;
    GameObject& parent = engine.createObject("p");
    // The child is active itself but its parent is not, so its recorder must not wake when added.
    // Activating the parent later brings awake and enable at once, without a step.
    parent.setActive(false);
    GameObject& child = engine.createObject("c", &parent);
    child.addComponent<Recorder>();
    EXPECT_TRUE(journal.empty());
    parent.setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.awake", "r.enable"}));
    EXPECT_TRUE(child.activeInHierarchy());
}

TEST(Transform, WorldConversionsWithRotationAndScale) {
    Engine engine;
    GameObject& parent = engine.createObject("p");
    parent.transform().setLocalPosition({2, 1, 0});
    parent.transform().setLocalRotation(90);
    parent.transform().setLocalScale({2, 3, 1});
    GameObject& child = engine.createObject("c", &parent);
    child.transform().setLocalPosition({1, 1, 0.5f});

    // The order is scale, turn, move: (1, 1) becomes (2, 3), then (-3, 2), then (-1, 3).
    vel::Vec3 world = child.transform().position();
    EXPECT_NEAR(world.x, 2 - 3, 1e-5);  // local y scaled by 3, rotated onto -x
    EXPECT_NEAR(world.y, 1 + 2, 1e-5);  // local x scaled by 2, rotated onto +y
    EXPECT_NEAR(world.z, 0.5f, 1e-6);

    // Setting a world position has to undo the parent's map: the offset (-2, -1) turned back is
    // (-1, 2), and divided by the scale gives a local position of about (-0.5, 0.67).
    child.transform().setPosition({0, 0, 0});
    vel::Vec3 back = child.transform().position();
    EXPECT_NEAR(back.x, 0, 1e-5);
    EXPECT_NEAR(back.y, 0, 1e-5);

    // Re-parenting keeps the world placement, or keeps the local values.
    child.transform().setPosition({5, 5, 0});
    child.setParent(nullptr, true);
    // At the root local and world values are the same, so the object now holds the world position
    // itself, along with the 90 degrees it had from its parent.
    EXPECT_NEAR(child.transform().localPosition().x, 5, 1e-5);
    EXPECT_NEAR(child.transform().rotation(), 90, 1e-5);
    child.setParent(&parent, false);
    // The local 5 is kept as it is, so this time the object moves in the world.
    EXPECT_NEAR(child.transform().localPosition().x, 5, 1e-5);
    EXPECT_EQ(&parent.child(0), &child);
    EXPECT_THROW(parent.child(1), vel::MissingData);
}

// Moving an object under another parent (or to the root) keeping its world pose keeps where it
// is, how it is turned and how big it looks, whatever the scales of the old and new parents.
TEST(Transform, ReparentingKeepingTheWorldPoseKeepsTheWorldScale) {
    Engine engine;
    GameObject& big = engine.createObject("big");
    big.transform().setLocalScale({2, 4, 1});
    big.transform().setLocalRotation(30);
    GameObject& small = engine.createObject("small");
    small.transform().setLocalPosition({3, -1, 0});
    small.transform().setLocalScale({0.5f, 0.25f, 2});
    GameObject& inner = engine.createObject("inner", &small);
    inner.transform().setLocalScale({-1, 3, 1});  // mirrored
    GameObject& piece = engine.createObject("piece", &big);
    piece.transform().setLocalPosition({1, 1, 0});
    piece.transform().setLocalScale({1.5f, 1, 1});

    // The piece goes round and ends under its first parent. The cast gives the null entry the same
    // pointer type as the others, without which the list's type could not be deduced.
    for (GameObject* to : {&small, &inner, static_cast<GameObject*>(nullptr), &big}) {
        SCOPED_TRACE(to ? to->name() : "root");
        // Copies taken before the move, so each round compares against the pose just before it.
        // The signed scale is checked too, which matters under the mirrored parent.
        const vel::Vec3 position = piece.transform().position();
        const vel::Vec3 scale = piece.transform().lossyScale();
        const float rotation = piece.transform().rotation();
        piece.setParent(to, true);
        EXPECT_EQ(piece.parent(), to);
        EXPECT_NEAR(piece.transform().position().x, position.x, 1e-4);
        EXPECT_NEAR(piece.transform().position().y, position.y, 1e-4);
        EXPECT_NEAR(piece.transform().rotation(), rotation, 1e-4);
        EXPECT_NEAR(piece.transform().lossyScale().x, scale.x, 1e-5);
        EXPECT_NEAR(piece.transform().lossyScale().y, scale.y, 1e-5);
        EXPECT_NEAR(piece.transform().lossyScale().z, scale.z, 1e-5);
    }
    // The first parent's scale times the piece's own: 2 * 1.5 and 4 * 1.
    EXPECT_NEAR(piece.transform().lossyScale().x, 3, 1e-5);  // back where it began
    EXPECT_NEAR(piece.transform().lossyScale().y, 4, 1e-5);
}

// World maps and component lookups are kept between questions: every change that moves an
// object, gives it a new parent or changes its components must show in the next answer.
TEST(Transform, KeptWorldMapsFollowEveryChange) {
    Engine engine;
    GameObject& top = engine.createObject("top");
    GameObject& other = engine.createObject("other");
    other.transform().setLocalPosition({100, 0, 0});
    GameObject& middle = engine.createObject("middle", &top);
    GameObject& leaf = engine.createObject("leaf", &middle);
    leaf.transform().setLocalPosition({1, 0, 0});

    struct Case {
        const char* what;
        std::function<void()> change;
        float x, y;  // the leaf's world position afterwards
    };
    // Each case starts from where the one before left off, so the order is part of the expected
    // numbers. Placing the leaf at (5, 5) under a parent turned by 90 degrees and scaled by 3
    // makes its local position (5/3, -5/3). The parent's own local position is (0, 10) by then, so
    // under the object at x = 100 the leaf lands at (100 + 5, 10 - 5). At the root only its local
    // values remain.
    const Case cases[] = {
        {"grandparent moved", [&] { top.transform().setLocalPosition({10, 0, 0}); }, 11, 0},
        {"grandparent turned", [&] { top.transform().rotate(90); }, 10, 1},
        {"parent scaled", [&] { middle.transform().setLocalScale({3, 3, 1}); }, 10, 3},
        {"parent placed in world", [&] { middle.transform().setPosition({0, 0, 0}); }, 0, 3},
        {"leaf moved in world", [&] { leaf.transform().setPosition({5, 5, 0}); }, 5, 5},
        {"parent under another, local kept", [&] { middle.setParent(&other, false); }, 105, 5},
        {"leaf to the root, local kept", [&] { leaf.setParent(nullptr, false); }, 5.0f / 3, -5.0f / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)leaf.transform().position();  // kept before the change
        c.change();
        EXPECT_NEAR(leaf.transform().position().x, c.x, 1e-4);
        EXPECT_NEAR(leaf.transform().position().y, c.y, 1e-4);
    }
}

TEST(GameObject, KeptComponentLookupsFollowAddsAndRemovals) {
    journal.clear();
    Engine engine;
    GameObject& object = engine.createObject("a");
    EXPECT_EQ(object.getComponent<Recorder>(), nullptr);  // a kept "none"
    Recorder& first = object.addComponent<Recorder>();
    EXPECT_EQ(object.getComponent<Recorder>(), &first);
    EXPECT_EQ(object.getComponent<vel::Behaviour>(), &first);  // a base type is looked up on its own
    Recorder& second = object.addComponent<Recorder>();
    // With the first gone the second must take its place in both lookups, the exact type and the
    // base type, since each keeps its own answer.
    object.removeComponent(first);
    EXPECT_EQ(object.getComponent<Recorder>(), &second);
    EXPECT_EQ(object.getComponent<vel::Behaviour>(), &second);
    object.removeComponent(second);
    EXPECT_EQ(object.getComponent<Recorder>(), nullptr);
    EXPECT_EQ(object.getComponent<vel::Behaviour>(), nullptr);
    // After this step a kept pointer to a removed component would point at freed memory, so the
    // lookup must still answer null.
    engine.step(0.02);  // the removed ones are freed
    EXPECT_EQ(object.getComponent<Recorder>(), nullptr);
}

}  // namespace
