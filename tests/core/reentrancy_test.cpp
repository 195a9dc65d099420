// Callbacks that change the engine under the loop that called them.

#include "platform/core/engine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using vel::Engine;
using vel::GameObject;

std::vector<std::string> journal;

// Runs the hooks it is given; notes its own destruction.
class Hooked : public vel::Behaviour {
    VEL_COMPONENT(Hooked)
public:
    ~Hooked() override { journal.push_back(id + ".freed"); }
    std::string id = "h";
    std::function<void(Hooked&)> onAwake, onEnabled, onUpdate, onDestroyed;
    void awake() override {
        journal.push_back(id + ".awake");
        if (onAwake) onAwake(*this);
    }
    void onEnable() override {
        journal.push_back(id + ".enable");
        if (onEnabled) onEnabled(*this);
    }
    void onDisable() override { journal.push_back(id + ".disable"); }
    void update() override {
        if (onUpdate) onUpdate(*this);
    }
    void onDestroy() override {
        journal.push_back(id + ".destroy");
        if (onDestroyed) onDestroyed(*this);
    }
    void activeChanged(bool now) override { journal.push_back(id + (now ? ".on" : ".off")); }
    vel::Routine wait() { co_await vel::seconds(10); }
};

// Counts how many components joined and left the engine.
struct Membership : public vel::Component {
    VEL_COMPONENT(Membership)
    static inline int joined = 0, left = 0;
    void attached() override { ++joined; }
    void detached() override { ++left; }
};

class TwoScenes : public vel::SceneSource {
public:
    std::function<void(Hooked&)> awakeOfOne;
    std::vector<std::unique_ptr<GameObject>> build(Engine& engine, std::string_view name) override {
        std::vector<std::unique_ptr<GameObject>> roots;
        auto root = std::make_unique<GameObject>(engine, std::string(name));
        auto& hooked = root->addComponent<Hooked>();
        hooked.id = std::string(name);
        if (name == "one") hooked.onAwake = awakeOfOne;
        roots.push_back(std::move(root));
        return roots;
    }
};

class Reentrancy : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        Membership::joined = Membership::left = 0;
        engine.setSceneSource(&scenes);
    }
    TwoScenes scenes;
    Engine engine;
};

TEST_F(Reentrancy, ABehaviourRemovedFromItsOwnCallbackLivesToTheFrameEnd) {
    GameObject& object = engine.createObject("o");
    auto& self = object.addComponent<Hooked>();
    self.id = "self";
    bool aliveAfterRemoval = false;
    self.onUpdate = [&](Hooked& h) {
        h.gameObject().removeComponent(h);
        aliveAfterRemoval = std::find(journal.begin(), journal.end(), "self.freed") == journal.end();
    };
    // Removing itself again from its onDestroy is harmless.
    self.onDestroyed = [](Hooked& h) { h.gameObject().removeComponent(h); };
    journal.clear();
    engine.step(0.02);
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_EQ(journal, (std::vector<std::string>{"self.disable", "self.off", "self.destroy", "self.freed"}));
    EXPECT_EQ(object.getComponent<Hooked>(), nullptr);
    engine.step(0.02);
}

TEST_F(Reentrancy, ASceneLoadAskedForNowFromACallbackWaitsForTheFrameEnd) {
    // From awake while a scene is being loaded.
    scenes.awakeOfOne = [](Hooked& h) { h.engine().loadSceneNow("two"); };
    engine.loadSceneNow("one");
    EXPECT_EQ(engine.sceneName(), "one");
    EXPECT_TRUE(engine.sceneLoadPending());
    engine.step(0.02);
    EXPECT_EQ(engine.sceneName(), "two");

    // From update: the object running its update is not destroyed under it.
    std::string seenDuringUpdate;
    engine.roots()[0]->getComponent<Hooked>()->onUpdate = [&](Hooked& h) {
        h.engine().loadSceneNow("three");
        seenDuringUpdate = h.engine().sceneName() + "/" + h.id;
    };
    engine.step(0.02);
    EXPECT_EQ(seenDuringUpdate, "two/two");
    EXPECT_EQ(engine.sceneName(), "three");
}

TEST_F(Reentrancy, WhatOnDestroyAddsToADyingSubtreeLeavesWithIt) {
    GameObject& root = engine.createObject("root");
    auto& rootHooked = root.addComponent<Hooked>();
    rootHooked.id = "root";
    GameObject& child = engine.createObject("child", &root);
    auto& childHooked = child.addComponent<Hooked>();
    childHooked.id = "child";
    // The root is taken down first; the child's onDestroy then adds to it and to itself.
    childHooked.onDestroyed = [&](Hooked& h) {
        root.addComponent<Membership>();
        rootHooked.startSequence(rootHooked.wait(), "late");
        GameObject& grandchild = h.engine().createObject("grandchild", &h.gameObject());
        grandchild.addComponent<Membership>();
        grandchild.addComponent<Hooked>().id = "grandchild";
    };
    engine.step(0.02);
    root.destroy();
    engine.step(0.02);
    EXPECT_EQ(Membership::joined, 2);
    EXPECT_EQ(Membership::left, 2);
    EXPECT_EQ(engine.runningSequenceCount(), 0u);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "grandchild.destroy"), journal.end());
    EXPECT_TRUE(engine.roots().empty());
    engine.step(0.02);  // nothing of the subtree is updated any more
}

TEST_F(Reentrancy, EnableCallbacksThatSwitchTheirOwnStateBack) {
    // awake switching its object off: no onEnable on an inactive object.
    GameObject& other = engine.createObject("other");
    other.setActive(false);
    auto& h = other.addComponent<Hooked>();
    h.id = "a";
    h.onAwake = [](Hooked& self) { self.gameObject().setActive(false); };
    other.setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.awake"}));
    EXPECT_FALSE(h.liveState());

    // onEnable disabling itself: the last state systems hear of is "off".
    journal.clear();
    GameObject& third = engine.createObject("third");
    third.setActive(false);
    auto& b = third.addComponent<Hooked>();
    b.id = "b";
    b.onEnabled = [](Hooked& self) { self.setEnabled(false); };
    third.setActive(true);
    EXPECT_EQ(journal.back(), "b.off");
    EXPECT_FALSE(b.liveState());
}

// Adds more systems from inside a frame hook (a tween started by a click adds the tween
// system on first use).
class Spawner : public vel::EngineSystem {
public:
    explicit Spawner(Engine& engine) : engine_(engine) {}
    void pointerPhase() override {
        for (int i = 0; i < 16; ++i) engine_.addSystem(std::make_unique<Late>());
    }
    struct Late : vel::EngineSystem {
        void lateUpdate() override { ++ran; }
        static inline int ran = 0;
    };

private:
    Engine& engine_;
};

TEST_F(Reentrancy, SystemsAddedDuringAFrameJoinItSafely) {
    Spawner::Late::ran = 0;
    engine.addSystem(std::make_unique<Spawner>(engine));
    engine.step(0.02);
    EXPECT_EQ(Spawner::Late::ran, 16);
}

}  // namespace

// Destroying a child and then its parent (or the other way round, or down three generations) in
// one frame: each object's onDestroy runs once, may look at its family, and nothing is touched
// after it is freed (the sanitizer builds watch the frees).
TEST_F(Reentrancy, DestroyingAChildAndItsParentInOneFrame) {
    struct Case {
        const char* name;
        std::vector<const char*> order;  // the objects destroyed, in this order, in one update
    };
    for (const Case& c : {Case{"child then parent", {"kid", "mum"}}, Case{"parent then child", {"mum", "kid"}},
                          Case{"grandchild, parent, child", {"baby", "mum", "kid"}},
                          Case{"the same child twice", {"kid", "kid", "mum"}}}) {
        SCOPED_TRACE(c.name);
        journal.clear();
        GameObject& mum = engine.createObject("mum");
        GameObject& kid = engine.createObject("kid", &mum);
        GameObject& baby = engine.createObject("baby", &kid);
        for (GameObject* o : {&mum, &kid, &baby}) {
            auto& h = o->addComponent<Hooked>();
            h.id = o->name();
            // What a dying behaviour often does: look at its family.
            h.onDestroyed = [](Hooked& self) {
                GameObject& me = self.gameObject();
                std::string family = me.parent() ? me.parent()->name() : "";
                for (auto& child : me.children()) family += child->name();
                journal.push_back(self.id + " sees " + family);
            };
        }
        GameObject& trigger = engine.createObject("trigger");
        trigger.addComponent<Hooked>().onUpdate = [&, order = c.order](Hooked& self) {
            for (const char* name : order) engine.find(name)->destroy();
            self.gameObject().destroy();
        };
        journal.clear();
        engine.runFrames(2);

        for (const char* id : {"mum", "kid", "baby"}) {
            EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string(id) + ".destroy"), 1) << id;
            EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string(id) + ".freed"), 1) << id;
            EXPECT_EQ(engine.find(id), nullptr) << id;
        }
        EXPECT_TRUE(engine.roots().empty());
    }
}
