/*
 * Tests which contact events the physics system sends, to whom and in what order. The objects
 * carry boxes or circles, and a ContactLog on them appends each begin, stay and end it hears to
 * one shared journal. The tests move, scale, disable or destroy objects, run fixed steps and
 * compare the journal. Contacts are worked out in fixed steps, so a change shows only once the
 * next one has run.
 */
#include "platform/physics/physics_system.hpp"
#include "platform/input/physics_and_ui.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using vel::Engine;
using vel::GameObject;
using vel::Vec3;

// One journal for all objects, so that the order between two of them can be checked too. It
// outlives a test, which is why SetUp empties it.
std::vector<std::string> journal;

// An entry names the listener, the event and the partner: tool.begin:target is the begin as the
// tool heard it.
class ContactLog : public vel::Behaviour {
    VEL_COMPONENT(ContactLog)
public:
    std::function<void(vel::Collider&)> onBegin;
    void onContactBegin(vel::Collider& other) override {
        journal.push_back(gameObject().name() + ".begin:" + other.gameObject().name());
        // Called after the entry is written, so a callback that switches the collider off still
        // leaves its own begin in the journal.
        if (onBegin) onBegin(other);
    }
    void onContactStay(vel::Collider& other) override {
        journal.push_back(gameObject().name() + ".stay:" + other.gameObject().name());
    }
    void onContactEnd(vel::Collider& other) override {
        journal.push_back(gameObject().name() + ".end:" + other.gameObject().name());
    }
};

int count(const std::string& entry) {
    return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
}

class Contacts : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        vel::addPhysicsAndUiSystems(engine);
    }
    // The position is local to the parent: a box at 0 under a holder at 10 lies at 10. The flag
    // decides whether the object gets a PhysicsBody of its own; it gets a ContactLog in either
    // case.
    GameObject& box(const std::string& name, Vec3 at, bool body, GameObject* parent = nullptr) {
        GameObject& o = engine.createObject(name, parent);
        o.transform().setLocalPosition(at);
        o.addComponent<vel::BoxCollider>();
        if (body) o.addComponent<vel::PhysicsBody>();
        o.addComponent<ContactLog>();
        return o;
    }
    // Each frame is exactly as long as a fixed step, so n frames run n fixed steps.
    void fixedSteps(int n) {
        for (int i = 0; i < n; ++i) engine.step(vel::Time::fixedDelta);
    }
    Engine engine;
};

TEST_F(Contacts, BeginOnceStayEveryStepEndWhenApart) {
    GameObject& tool = box("tool", {-5, 0, 0}, true);
    box("target", {0, 0, 0}, false);
    fixedSteps(3);
    EXPECT_TRUE(journal.empty());

    // Held on the target for exactly 7 fixed steps, at 60 frames a second.
    tool.transform().setLocalPosition({0.4f, 0, 0});
    // Frames of 1/60 s need not line up with fixed steps, so the loop counts the steps that ran,
    // not the frames.
    long long before = engine.time().fixedStepCount;
    while (engine.time().fixedStepCount - before < 7) engine.step(1.0 / 60.0);
    tool.transform().setLocalPosition({5, 0, 0});
    fixedSteps(3);

    EXPECT_EQ(count("tool.begin:target"), 1);
    EXPECT_EQ(count("target.begin:tool"), 1);
    // The first of the seven steps gives the begin, the other six a stay each, and the first step
    // after moving away the end. That is 1 + 6 + 1 = 8 entries a side, 16 for both.
    EXPECT_EQ(count("tool.stay:target"), 6);
    EXPECT_EQ(count("target.stay:tool"), 6);
    EXPECT_EQ(count("tool.end:target"), 1);
    EXPECT_EQ(count("target.end:tool"), 1);
    EXPECT_EQ(journal.size(), 16u);
    EXPECT_EQ(journal.front(), "tool.begin:target");
    EXPECT_EQ(journal[1], "target.begin:tool");
}

TEST_F(Contacts, ReportedOnlyWithABodyOnOneSideAndBetweenDifferentBodies) {
    // No body on either side: nothing.
    box("a", {0, 0, 0}, false);
    box("b", {0.5f, 0, 0}, false);
    fixedSteps(2);
    EXPECT_TRUE(journal.empty());

    // A body on an ancestor counts for the colliders below it.
    GameObject& holder = engine.createObject("holder");
    holder.transform().setLocalPosition({10, 0, 0});
    holder.addComponent<vel::PhysicsBody>();
    // Under the holder at 10 the sensor lies at x = 10 and the sibling at 10.2. Both touch the box
    // at 10.5 and each other, but are far from a and b.
    box("sensor", {0, 0, 0}, false, &holder);
    box("other", {10.5f, 0, 0}, false);
    // Two colliders of one body never report each other.
    box("sibling", {0.2f, 0, 0}, false, &holder);
    fixedSteps(1);
    EXPECT_EQ(count("sensor.begin:other"), 1);
    EXPECT_EQ(count("sibling.begin:other"), 1);
    EXPECT_EQ(count("sensor.begin:sibling") + count("sibling.begin:sensor"), 0);
    EXPECT_EQ(count("a.begin:b"), 0);

    // A body added at run time starts reporting on the next step.
    journal.clear();
    // a and b have overlapped all along; the new body alone makes the pair count.
    engine.find("a")->addComponent<vel::PhysicsBody>();
    fixedSteps(1);
    EXPECT_EQ(count("a.begin:b"), 1);
    EXPECT_EQ(count("b.begin:a"), 1);
}

struct ShapeCase {
    const char* name;
    std::function<void(Engine&)> build;  // builds "moving" (with a body) and "still"
    bool overlap;
};

GameObject& withBox(GameObject& o, float w, float h) {
    auto& c = o.addComponent<vel::BoxCollider>();
    c.size = {w, h, 0};
    return o;
}
GameObject& withCircle(GameObject& o, float r) {
    o.addComponent<vel::CircleCollider>().radius = r;
    return o;
}
GameObject& place(GameObject& o, Vec3 at, float degrees = 0, Vec3 scale = {1, 1, 1}) {
    o.transform().setLocalPosition(at);
    o.transform().setLocalRotation(degrees);
    o.transform().setLocalScale(scale);
    return o;
}

TEST_F(Contacts, ShapesFollowRotationAndScale) {
    const std::vector<ShapeCase> cases = {
        {"long box, circle at its end", [](Engine& e) {
             // The box is 2 wide and ends at x = 1; the circle spans 0.85 to 1.05.
             withBox(place(e.createObject("moving"), {0, 0, 0}), 2, 0.2f);
             withCircle(place(e.createObject("still"), {0.95f, 0, 0}), 0.1f);
         }, true},
        {"long box turned 90, circle where its end was", [](Engine& e) {
             // Turned, the box reaches only 0.1 along x, well short of the circle's edge at 0.85.
             withBox(place(e.createObject("moving"), {0, 0, 0}, 90), 2, 0.2f);
             withCircle(place(e.createObject("still"), {0.95f, 0, 0}), 0.1f);
         }, false},
        {"long box turned 90, circle at its new end", [](Engine& e) {
             withBox(place(e.createObject("moving"), {0, 0, 0}, 90), 2, 0.2f);
             withCircle(place(e.createObject("still"), {0, 0.95f, 0}), 0.1f);
         }, true},
        {"box stretched 4x, circle inside the stretch", [](Engine& e) {
             // Half of 1 * 4 is 2, and the circle starts at 1.95; in the next case it starts at
             // 2.05.
             withBox(place(e.createObject("moving"), {0, 0, 0}, 0, {4, 1, 1}), 1, 1);
             withCircle(place(e.createObject("still"), {2.05f, 0, 0}), 0.1f);
         }, true},
        {"box stretched 4x, circle just past it", [](Engine& e) {
             withBox(place(e.createObject("moving"), {0, 0, 0}, 0, {4, 1, 1}), 1, 1);
             withCircle(place(e.createObject("still"), {2.15f, 0, 0}), 0.1f);
         }, false},
        {"stretched child of a turned parent", [](Engine& e) {
             // The parent's turn carries the child's long side onto the y axis, where it reaches 2
             // and the circle starts at 1.85. In the next case the circle starts at x = 1.85,
             // where the box reaches only 0.5.
             GameObject& parent = place(e.createObject("parent"), {0, 0, 0}, 90);
             withBox(place(e.createObject("moving", &parent), {0, 0, 0}, 0, {4, 1, 1}), 1, 1);
             withCircle(place(e.createObject("still"), {0, 1.95f, 0}), 0.1f);
         }, true},
        {"stretched child of a turned parent, circle along the old axis", [](Engine& e) {
             GameObject& parent = place(e.createObject("parent"), {0, 0, 0}, 90);
             withBox(place(e.createObject("moving", &parent), {0, 0, 0}, 0, {4, 1, 1}), 1, 1);
             withCircle(place(e.createObject("still"), {1.95f, 0, 0}), 0.1f);
         }, false},
        {"circle under uneven scale takes the larger axis", [](Engine& e) {
             // The shape stays a circle: its radius is 0.5 * 3 = 1.5 along x too, though x is not
             // stretched. The box starts at 1.45 here and at 1.55 in the next case.
             withCircle(place(e.createObject("moving"), {0, 0, 0}, 0, {1, 3, 1}), 0.5f);
             withBox(place(e.createObject("still"), {1.55f, 0, 0}), 0.2f, 0.2f);
         }, true},
        {"circle under uneven scale, box beyond the larger radius", [](Engine& e) {
             withCircle(place(e.createObject("moving"), {0, 0, 0}, 0, {1, 3, 1}), 0.5f);
             withBox(place(e.createObject("still"), {1.65f, 0, 0}), 0.2f, 0.2f);
         }, false},
        {"boxes 0.02 apart", [](Engine& e) {
             // The edges are 1.02 - 1 = 0.02 apart, so a contact tolerance of that size would fail
             // this case.
             withBox(place(e.createObject("moving"), {0, 0, 0}), 1, 1);
             withBox(place(e.createObject("still"), {1.02f, 0, 0}), 1, 1);
         }, false},
        {"box turned 45 reaches with its corner", [](Engine& e) {
             // The corner lies 0.5 * sqrt(2), about 0.707, from the centre, past the other box's
             // edge at 1.1 - 0.5 = 0.6. Unturned, the box would end at 0.5.
             withBox(place(e.createObject("moving"), {0, 0, 0}, 45), 1, 1);
             withBox(place(e.createObject("still"), {1.1f, 0, 0}), 1, 1);
         }, true},
        {"box at scale 0 takes no part", [](Engine& e) {
             withBox(place(e.createObject("moving"), {0, 0, 0}, 0, {0, 0, 0}), 1, 1);
             withBox(place(e.createObject("still"), {0, 0, 0}), 1, 1);
         }, false},
    };
    for (const auto& c : cases) {
        // This engine hides the fixture's, so no object of an earlier case remains. Only the
        // moving object gets a ContactLog, so a single count tells the result.
        Engine engine;
        vel::addPhysicsAndUiSystems(engine);
        c.build(engine);
        GameObject* moving = engine.find("moving");
        moving->addComponent<vel::PhysicsBody>();
        moving->addComponent<ContactLog>();
        journal.clear();
        engine.step(vel::Time::fixedDelta);
        EXPECT_EQ(count("moving.begin:still"), c.overlap ? 1 : 0) << c.name;
    }
}

TEST_F(Contacts, ColliderDisabledInACallbackStopsAtOnce) {
    GameObject& tool = box("tool", {0, 0, 0}, true);
    auto& second = tool.addComponent<ContactLog>();  // a second behaviour on the tool
    (void)second;
    box("first", {0.3f, 0, 0}, false);
    box("next", {-0.3f, 0, 0}, false);
    // getComponent gives the first ContactLog, the one that box added, so the second behaviour has
    // no callback.
    auto* log = tool.getComponent<ContactLog>();
    log->onBegin = [&](vel::Collider&) { tool.getComponent<vel::BoxCollider>()->setEnabled(false); };

    fixedSteps(1);
    // The tool's first behaviour saw the first contact and switched the collider off: no other
    // begin went out, and the one pair that began ended in the same step, on the tool's side.
    EXPECT_EQ(journal, (std::vector<std::string>{"tool.begin:first", "tool.end:first"}));

    journal.clear();
    fixedSteps(2);
    EXPECT_TRUE(journal.empty());

    // Switched back on, both contacts begin afresh.
    log->onBegin = nullptr;
    tool.getComponent<vel::BoxCollider>()->setEnabled(true);
    fixedSteps(1);
    EXPECT_EQ(count("tool.begin:first"), 2);  // both behaviours of the tool
    EXPECT_EQ(count("first.begin:tool"), 1);
    EXPECT_EQ(count("next.begin:tool"), 1);
}

TEST_F(Contacts, ScaleChangeRebuildsTheShapeWithoutANewContact) {
    GameObject& tool = box("tool", {0.7f, 0, 0}, true);
    box("target", {0, 0, 0}, false);
    fixedSteps(1);
    journal.clear();
    // The centres stay 0.7 apart. Taking boxes with a side of 1, the half widths add up to 0.75 +
    // 0.5 = 1.25 at scale 1.5 and to 0.9 at 0.8, so both still overlap. The pair must survive the
    // new shape: two steps give four stays, with no end or begin between them.
    tool.transform().setLocalScale({1.5f, 1.5f, 1});
    fixedSteps(1);
    tool.transform().setLocalScale({0.8f, 0.8f, 1});
    fixedSteps(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"tool.stay:target", "target.stay:tool", "tool.stay:target",
                                                 "target.stay:tool"}));
    // Shrunk away from the target, the contact ends.
    tool.transform().setLocalScale({0.1f, 0.1f, 1});
    // By the same sum, 0.05 + 0.5 = 0.55 no longer spans 0.7.
    fixedSteps(1);
    EXPECT_EQ(count("tool.end:target"), 1);
}

TEST_F(Contacts, DestroyedOrDeactivatedPartnerEndsTheContactOnce) {
    box("tool", {0, 0, 0}, true);
    GameObject& a = box("a", {0.3f, 0, 0}, false);
    GameObject& b = box("b", {-0.3f, 0, 0}, false);
    fixedSteps(1);
    journal.clear();

    a.destroy();        // gone at the end of the frame, before the next fixed step
    b.setActive(false);  // ends in the next step
    // A frame too short for a fixed step lets the destroy take effect first, so the next fixed
    // step meets a partner that is already gone.
    engine.step(0.001);
    fixedSteps(2);
    EXPECT_EQ(count("tool.end:a"), 1);
    EXPECT_EQ(count("tool.end:b"), 1);
    EXPECT_EQ(count("a.end:tool") + count("b.end:tool"), 0);  // their behaviours are not live
    // The system's own record of pairs must be empty as well, so nothing of the lost partners
    // stays behind.
    EXPECT_EQ(engine.system<vel::PhysicsSystem>()->reportedPairCount(), 0u);
}

TEST_F(Contacts, BodiesAndBehavioursFoundAgainAfterChanges) {
    GameObject& holder = engine.createObject("holder");
    auto& holderBody = holder.addComponent<vel::PhysicsBody>();
    GameObject& sensor = box("sensor", {0, 0, 0}, false, &holder);
    GameObject& other = engine.createObject("other");
    other.transform().setLocalPosition({0.5f, 0, 0});
    other.addComponent<vel::BoxCollider>();  // no behaviour yet
    fixedSteps(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"sensor.begin:other"}));

    // A behaviour added to the other side hears the stays; removed, it hears nothing more.
    journal.clear();
    // The pair was reported before this behaviour came, so it hears a stay and no begin.
    auto& late = other.addComponent<ContactLog>();
    fixedSteps(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"sensor.stay:other", "other.stay:sensor"}));
    journal.clear();
    other.removeComponent(late);
    // The sensor's behaviour is still live and hears the end; the other side has lost its own,
    // which leaves one entry.
    holderBody.setEnabled(false);  // no body on either side now: the contact ends
    fixedSteps(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"sensor.end:other"}));

    // Moved under a body of its own, the sensor reports again; moved under the other's body, never.
    journal.clear();
    holderBody.setEnabled(true);
    fixedSteps(1);
    EXPECT_EQ(count("sensor.begin:other"), 1);
    other.addComponent<vel::PhysicsBody>();
    journal.clear();
    // Both colliders now belong to the body just added to the other object, so the running contact
    // ends.
    sensor.setParent(&other);
    fixedSteps(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"sensor.end:other"}));
    // Back under the holder the two colliders have different bodies again, and the overlap counts
    // as a new contact.
    sensor.setParent(&holder);
    journal.clear();
    fixedSteps(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"sensor.begin:other"}));
}

}  // namespace
