/*
 * Tests coroutine sequences as the engine runs them: where their steps fall in a frame, which
 * clock their waits follow and what ends them. Coroutines and a probe system write into one shared
 * journal, which SetUp empties and the tests compare with the order they expect. A sequence starts
 * from a behaviour, either as a Routine made by calling a coroutine or by the name of a method
 * declared with VEL_SEQUENCE. After that, time passes through engine.step and runFrames, so frame
 * lengths are chosen by the test.
 */
#include "platform/core/engine.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vel::Engine;
using vel::GameObject;
using vel::Routine;

std::vector<std::string> journal;

// Notes the frame phases that sequences are placed between.
class PhaseProbe : public vel::EngineSystem {
public:
    void lateUpdate() override { journal.push_back("late"); }
    void draw(bool pixels) override { journal.push_back(pixels ? "draw+" : "draw"); }
};

class Scripted : public vel::Behaviour {
    VEL_COMPONENT(Scripted)
public:
    std::function<Routine(Scripted&)> onStart;
    void start() override {
        if (onStart) startSequence(onStart(*this), "scripted");
    }

    Routine Tick() {
        journal.push_back("tick0");
        co_await vel::seconds(1.0);
        journal.push_back("tick1");
    }
    VEL_SEQUENCE(Tick);

    // Restarts itself by name as its last act: the new copy runs up to its own wait inside
    // startSequence, then the old one ends. That gives one "again" a frame.
    Routine Again() {
        journal.push_back("again");
        co_await vel::nextFrame();
        startSequence("Again");
    }
    VEL_SEQUENCE(Again);

    void ring() { journal.push_back("ring"); }
    VEL_OPERATION(ring);
};

// The strings and the wait are taken by value because the coroutine outlives the call. A reference
// to a caller's temporary would dangle after the first suspension.
Routine note(std::string before, vel::WaitAwaiter wait, std::string after) {
    journal.push_back(before);
    co_await wait;
    journal.push_back(after);
}

// Writes "fail0" before anything can go wrong, so the journal is the same whether it fails inside
// startSequence or a frame later. The co_await makes it a coroutine even when atOnce skips it.
Routine failing(bool missingData, bool atOnce) {
    journal.push_back("fail0");
    if (!atOnce) co_await vel::nextFrame();
    if (missingData) vel::missing("child 3 out of range");
    throw std::runtime_error("broken");
}

class Sequences : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    // The order of these three members matters: each initializer uses the one above it.
    Engine engine;
    GameObject& obj = engine.createObject("obj");
    Scripted& script = obj.addComponent<Scripted>();
};

TEST_F(Sequences, StepsBeforeTheFirstWaitRunInsideTheStartingCall) {
    EXPECT_TRUE(script.startSequence("Tick"));
    EXPECT_EQ(journal, (std::vector<std::string>{"tick0"}));
    script.startSequence(note("n0", vel::seconds(0.5), "n1"));
    EXPECT_EQ(journal, (std::vector<std::string>{"tick0", "n0"}));
    EXPECT_FALSE(script.startSequence("NoSuchSequence"));
    // 30 frames of 1/60 s make 0.5 s: enough for n1, while Tick needs the next 30 to reach its 1.0
    // s.
    engine.runFrames(30, 1.0 / 60.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"tick0", "n0", "n1"}));
    engine.runFrames(30, 1.0 / 60.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"tick0", "n0", "n1", "tick1"}));
    EXPECT_EQ(engine.runningSequenceCount(), 0u);
}

TEST_F(Sequences, EachWaitKindResumesAtItsPlaceInTheFrame) {
    engine.addSystem(std::make_unique<PhaseProbe>());
    using Frames = std::vector<std::string>;
    struct Case {
        const char* name;
        vel::WaitAwaiter wait;
        Frames expected;  // two frames; the sequence starts in the first one's update
    };
    // The place of "s1" is the point: a next-frame wait resumes ahead of the next lateUpdate, a
    // drawn-frame wait turns this frame's draw into one with pixels and resumes after it, and zero
    // seconds resumes within the same frame.
    const Case cases[] = {
        {"next frame", vel::nextFrame(), {"s0", "late", "draw", "s1", "late", "draw"}},
        {"drawn frame", vel::drawnFrame(), {"s0", "late", "draw+", "s1", "late", "draw"}},
        {"zero seconds", vel::seconds(0), {"s0", "s1", "late", "draw", "late", "draw"}},
    };
    for (const Case& c : cases) {
        journal.clear();
        GameObject& o = engine.createObject(c.name);
        o.addComponent<Scripted>().onStart = [&](Scripted&) { return note("s0", c.wait, "s1"); };
        engine.runFrames(2, 0.01);
        EXPECT_EQ(journal, c.expected) << c.name;
        // The extra frame lets the destruction finish before the next case; what the probe notes
        // in it is cleared at the top of the loop.
        o.destroy();
        engine.step(0.01);
    }
}

TEST_F(Sequences, GameAndRealSecondsPartWaysOnALongFrame) {
    script.startSequence(note("game0", vel::seconds(0.5), "game1"));
    script.startSequence(note("real0", vel::realSeconds(0.5), "real1"));
    engine.step(1.0);  // a stall: only a third of a second of game time
    EXPECT_EQ(journal, (std::vector<std::string>{"game0", "real0", "real1"}));
    // Game time is now two thirds of a second, past the 0.5 s that one capped frame could not
    // reach.
    engine.step(1.0);
    EXPECT_EQ(journal.back(), "game1");

    journal.clear();
    script.startSequence(note("g0", vel::seconds(0.1), "g1"));
    engine.runFrames(5, 0.019);
    EXPECT_EQ(journal.size(), 1u) << "0.095 s is not yet 0.1 s";
    engine.step(0.019);
    EXPECT_EQ(journal.back(), "g1");
}

TEST_F(Sequences, StopByNameAndDelayedCalls) {
    script.startSequence(note("a0", vel::seconds(0.1), "a1"), "a");
    script.startSequence(note("b0", vel::seconds(0.1), "b1"), "b");
    script.startSequence(note("a0", vel::seconds(0.1), "a1"), "a");
    script.invoke("ring", 0.2f);
    script.invoke("ring", 0.3f);
    // Stops both sequences named "a", so no "a1" follows. After 12 frames, 0.2 s, "b" has finished
    // and the first ring has come; the 0.3 s one is still pending for cancelInvoke.
    script.stopSequence("a");
    engine.runFrames(12, 1.0 / 60.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"a0", "b0", "a0", "b1", "ring"}));
    script.cancelInvoke("ring");
    engine.runFrames(30, 1.0 / 60.0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "ring"), 1);
    EXPECT_EQ(engine.runningSequenceCount(), 0u);

    // A sequence that starts itself again by name keeps exactly one copy going.
    journal.clear();
    script.startSequence("Again");
    engine.runFrames(5, 1.0 / 60.0);
    // One entry from the starting call and one for each of the five frames.
    EXPECT_EQ(journal.size(), 6u);
    EXPECT_EQ(engine.runningSequenceCount(), 1u);
    script.stopSequence("Again");
    engine.runFrames(5, 1.0 / 60.0);
    EXPECT_EQ(journal.size(), 6u);
}

class TwoScenes : public vel::SceneSource {
public:
    std::vector<std::unique_ptr<GameObject>> build(Engine& engine, std::string_view name) override {
        std::vector<std::unique_ptr<GameObject>> roots;
        auto root = std::make_unique<GameObject>(engine, std::string(name));
        root->addComponent<Scripted>();
        roots.push_back(std::move(root));
        return roots;
    }
};

TEST_F(Sequences, EndWithTheirObjectOrTheirScene) {
    TwoScenes source;
    engine.setSceneSource(&source);
    engine.loadSceneNow("one");
    auto& inScene = engine.find("one")->require<Scripted>();
    GameObject& kept = engine.createObject("kept");
    kept.keepAcrossLoads();
    auto& survivor = kept.addComponent<Scripted>();
    // A child of the kept object would survive the load, so it is destroy() that must end its
    // sequence.
    GameObject& doomed = engine.createObject("doomed", &kept);
    auto& child = doomed.addComponent<Scripted>();

    inScene.startSequence(note("scene0", vel::seconds(0.5), "scene1"));
    survivor.startSequence(note("kept0", vel::seconds(0.5), "kept1"));
    child.startSequence(note("child0", vel::seconds(0.5), "child1"));
    doomed.destroy();
    engine.loadScene("two");
    engine.step(0.1);
    EXPECT_EQ(engine.runningSequenceCount(), 1u);
    engine.runFrames(10, 0.1);
    EXPECT_EQ(journal, (std::vector<std::string>{"scene0", "kept0", "child0", "kept1"}));
}

TEST_F(Sequences, AFailureEndsOnlyItsOwnSequence) {
    for (bool missingData : {true, false}) {
        for (bool atOnce : {true, false}) {
            journal.clear();
            script.startSequence(note("ok0", vel::seconds(0.1), "ok1"));
            script.startSequence(failing(missingData, atOnce), "failing");
            engine.runFrames(10, 0.02);
            // The healthy sequence finishes after 0.1 s of the 0.2 s run, whichever way its
            // neighbour failed.
            EXPECT_EQ(journal, (std::vector<std::string>{"ok0", "fail0", "ok1"}))
                << (missingData ? "missing data" : "error") << (atOnce ? ", at once" : ", later");
            EXPECT_EQ(engine.runningSequenceCount(), 0u);
        }
    }
}

TEST_F(Sequences, ManySequencesStartedFromASequence) {
    // Starting sequences while the engine is running them must not upset the ones in flight.
    script.onStart = [](Scripted& self) -> Routine {
        // The coroutine lambda captures nothing and gets the behaviour as a parameter: captures
        // would live in the lambda object, which is gone once this return is done.
        return [](Scripted& s) -> Routine {
            co_await vel::nextFrame();
            for (int i = 0; i < 200; ++i) s.startSequence(note("m0", vel::nextFrame(), "m1"));
            co_await vel::nextFrame();
            journal.push_back("spawner done");
        }(self);
    };
    // Frame 1 starts the spawner, frame 2 starts the 200, and frame 3 resumes them and the
    // spawner. The fourth is to spare.
    engine.runFrames(4, 0.02);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "m0"), 200);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "m1"), 200);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "spawner done"), 1);
    EXPECT_EQ(engine.runningSequenceCount(), 0u);
}

}  // namespace
