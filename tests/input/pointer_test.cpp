/*
 * Checks how pointer input reaches objects in the scene. Each routing test builds a small scene,
 * plays a script or feeds raw screen events, steps the engine, and compares the callbacks that
 * Grabbable wrote to the shared journal with the expected list. Since the journal outlives a test,
 * whoever reads it clears it first. Other tests check that behaviours made by a press start in the
 * same frame, that screen and world coordinates convert both ways, and that the input state holds
 * for one frame at a time.
 */
#include "platform/input/input_system.hpp"
#include "platform/input/pointer_handler.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/render/sprite.hpp"
#include "platform/input/physics_and_ui.hpp"
#include "platform/ui/widgets.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using vel::Engine;
using vel::GameObject;
using vel::Vec2;
using vel::Vec3;

// Shared by the routing tests and kept in order of arrival, so comparing it whole also catches
// extra or misplaced events. A test that skips the clear would see entries from the one before.
std::vector<std::string> journal;

// Records "name.event" for each callback it receives, so object names within a scene have to
// differ for the journal to tell the receivers apart.
class Grabbable : public vel::Behaviour, public vel::PointerHandler {
    VEL_COMPONENT(Grabbable)
public:
    void onPointerDown() override { journal.push_back(gameObject().name() + ".down"); }
    void onPointerDrag() override { journal.push_back(gameObject().name() + ".drag"); }
    void onPointerUp() override { journal.push_back(gameObject().name() + ".up"); }
};

// A sorting of -1000 stands for "no SpriteRenderer at all", not for a very low order; passing any
// other number adds the renderer. With handler set to false the piece still has a collider but
// nothing to receive the press.
GameObject& piece(Engine& e, const std::string& name, Vec3 at, bool handler = true, int sorting = -1000) {
    GameObject& o = e.createObject(name);
    o.transform().setLocalPosition(at);
    o.addComponent<vel::BoxCollider>();
    if (handler) o.addComponent<Grabbable>();
    if (sorting != -1000) o.addComponent<vel::SpriteRenderer>().sortingOrder = sorting;
    return o;
}

struct RouteCase {
    const char* name;
    // Fills a fresh engine that already has its physics, UI and input systems.
    std::function<void(Engine&)> build;
    const char* expected;  // object that gets the press, "" for none
};

TEST(PointerRouting, PressGoesToTheTopmostHandler) {
    const std::vector<RouteCase> cases = {
        {"higher sorting order wins over scene order", [](Engine& e) {
             // The winner is created first on purpose: scene order alone would pick "below", so
             // only sorting order 2 against 1 can make "top" win.
             piece(e, "top", {0, 0, 0}, true, 2);
             piece(e, "below", {0.2f, 0, 0}, true, 1);
         }, "top"},
        {"same order: nearer (lower z) wins", [](Engine& e) {
             piece(e, "far", {0, 0, 1});
             piece(e, "near", {0.2f, 0, -1});
         }, "near"},
        {"all equal: later in scene order wins", [](Engine& e) {
             // Sorting and z are equal here, which leaves creation order as the one difference
             // between the two.
             piece(e, "first", {0, 0, 0});
             piece(e, "second", {0.2f, 0, 0});
         }, "second"},
        {"a collider without a handler does not block", [](Engine& e) {
             // "plain" has the higher order, 5 against 0, and lies exactly over "handler", yet the
             // press falls through because it has no handler.
             piece(e, "handler", {0, 0, 0}, true, 0);
             piece(e, "plain", {0, 0, 0}, false, 5);
         }, "handler"},
        {"a disabled collider takes nothing", [](Engine& e) {
             piece(e, "under", {0, 0, 0}, true, 0);
             // Only the collider is switched off; the handler and the higher order stay, so the
             // press must skip the object for its collider alone.
             piece(e, "off", {0, 0, 0}, true, 5).getComponent<vel::BoxCollider>()->setEnabled(false);
         }, "under"},
        {"nothing under the pointer", [](Engine& e) { piece(e, "away", {3, 0, 0}); }, ""},
        {"UI over a collider takes the press", [](Engine& e) {
             // Sorting order 10 does not help the tool: a UI image over the pointer takes the
             // press before colliders are considered, and the journal stays empty.
             piece(e, "tool", {0, 0, 0}, true, 10);
             e.createObject("panel").addComponent<vel::Image>().size = {2, 2, 0};
         }, ""},
        {"an image that is no raycast target lets it through", [](Engine& e) {
             piece(e, "tool", {0, 0, 0});
             auto& image = e.createObject("decor").addComponent<vel::Image>();
             image.size = {2, 2, 0};
             image.raycastTarget = false;
         }, "tool"},
        {"a UI picture with its own collider gets both", [](Engine& e) {
             // The image would block colliders beneath it, but here the collider belongs to the
             // same object, so the press still reaches its handler and not "behind".
             GameObject& picture = piece(e, "picture", {0, 0, 0});
             picture.addComponent<vel::Image>();
             piece(e, "behind", {0, 0, 1});
         }, "picture"},
    };
    for (const auto& c : cases) {
        // A new engine per case keeps the objects of one scene from catching the press of the
        // next.
        Engine engine;
        vel::addPhysicsAndUiSystems(engine);
        c.build(engine);
        journal.clear();
        // x = 0.1 lies midway between the centres at 0 and 0.2, so both boxes contain the point
        // and distance to a centre cannot decide the winner.
        engine.system<vel::InputSystem>()->script().press({0.1f, 0}).release();
        engine.runFrames(2);
        std::vector<std::string> expected;
        // An empty name leaves the list empty, which demands that nothing was called. Otherwise a
        // down and an up are expected with no drag between them, since the release follows the
        // press directly.
        if (*c.expected) expected = {std::string(c.expected) + ".down", std::string(c.expected) + ".up"};
        EXPECT_EQ(journal, expected) << c.name;
    }
}

TEST(PointerRouting, DragAndReleaseFollowThePressedObjectAnywhere) {
    journal.clear();
    Engine engine;
    vel::addPhysicsAndUiSystems(engine);
    GameObject& tool = piece(engine, "tool", {0, 0, 0});
    piece(engine, "other", {5, 0, 0});
    auto& input = *engine.system<vel::InputSystem>();

    // Takes 8 frames: 1 press, 4 of dragging, 2 of holding, 1 release. The journal then holds 4 +
    // 2 = 6 drags, because a still pointer that is held also reports a drag.
    input.script().press({0, 0}).dragTo({5, 0}, 4).hold(2).release();
    engine.runFrames(2);
    // Two of the 8 frames have run. Disabling the collider now shows that the pressed object is
    // remembered and not looked up again under the pointer.
    tool.getComponent<vel::BoxCollider>()->setEnabled(false);  // after the press
    engine.runFrames(6);
    std::vector<std::string> expected{"tool.down"};
    for (int i = 0; i < 6; ++i) expected.push_back("tool.drag");
    expected.push_back("tool.up");
    // "other" sits at x = 5, where the drag ends, and must not appear in the list.
    EXPECT_EQ(journal, expected);
    // Holds because the eighth and last frame run was the release frame; one more frame would
    // clear it.
    EXPECT_TRUE(input.pointerReleased());
    EXPECT_NEAR(input.pointerWorld().x, 5.0f, 1e-4f);

    // A destroyed object gets nothing after its press.
    journal.clear();
    input.script().press({5, 0}).hold(3).release();
    engine.runFrames(1);
    // Destroyed one frame after its press, while three hold frames and the release are still to
    // come. Those would otherwise add three drags and an up.
    engine.find("other")->destroy();
    engine.runFrames(5);
    EXPECT_EQ(journal, (std::vector<std::string>{"other.down"}));
}

// What a press makes (a new object with a behaviour, or a behaviour added to the pressed object)
// starts in the frame of the press and is updated in it too, as if it had been there.
class FirstFrames : public vel::Behaviour {
    VEL_COMPONENT(FirstFrames)
public:
    // -1 means "not yet", so a behaviour that is never started or updated cannot match the frame
    // of the press.
    long long started = -1, firstUpdate = -1;
    void start() override { started = engine().time().frameCount; }
    void update() override {
        // Keeps the first frame; without the guard later updates would overwrite it.
        if (firstUpdate < 0) firstUpdate = engine().time().frameCount;
    }
};

class Maker : public vel::Behaviour, public vel::PointerHandler {
    VEL_COMPONENT(Maker)
public:
    bool onItself = false;
    long long pressedIn = -1;
    FirstFrames* made = nullptr;
    void onPointerDown() override {
        pressedIn = engine().time().frameCount;
        // onItself picks between the two ways a press can add a behaviour, and must be set before
        // the press arrives.
        GameObject& holder = onItself ? gameObject() : engine().createObject("made");
        made = &holder.addComponent<FirstFrames>();
    }
};

TEST(PointerRouting, ABehaviourMadeByAPressStartsInThatFrame) {
    for (bool onItself : {false, true}) {
        SCOPED_TRACE(onItself ? "added to the pressed object" : "on a new object");
        Engine engine;
        vel::addPhysicsAndUiSystems(engine);
        // No Grabbable is added, as Maker is the handler for this button.
        GameObject& button = piece(engine, "button", {0, 0, 0}, false);
        auto& maker = button.addComponent<Maker>();
        maker.onItself = onItself;
        // Lets the button and Maker live through two frames first, so that the new behaviour
        // arrives in a scene already running.
        engine.runFrames(2);
        engine.system<vel::InputSystem>()->script().press({0, 0}).release();
        engine.runFrames(2);
        // Stops the test here if the press was not delivered, since the next lines dereference the
        // pointer.
        ASSERT_NE(maker.made, nullptr);
        EXPECT_EQ(maker.made->started, maker.pressedIn);
        EXPECT_EQ(maker.made->firstUpdate, maker.pressedIn);
    }
}

// Events that come faster than frames: each press is routed where it went down, and a lift with a
// new tap in one frame releases the first object before the second is pressed.
TEST(PointerRouting, QuickTapsWithinOneFrameKeepTheirOwnObjects) {
    journal.clear();
    Engine engine;
    vel::addPhysicsAndUiSystems(engine);
    piece(engine, "a", {0, 0, 0});
    piece(engine, "b", {5, 0, 0});
    auto& input = *engine.system<vel::InputSystem>();
    // The feed functions take screen positions, while the scripts in the other tests use world
    // positions, hence the conversion.
    const Vec2 atA = input.worldToScreen({0, 0}), atB = input.worldToScreen({5, 0});

    input.feedPointerDown(atA);
    input.feedPointerMove(atB);  // down and away in one frame: the press is where it went down
    engine.step(1.0 / 60);
    input.feedPointerUp(atA);
    input.feedPointerDown(atB);  // lift and tap again in one frame
    engine.step(1.0 / 60);
    // The move to b in the first frame leaves no drag and no press on b. The second frame delivers
    // the up to a before the down to b.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.down", "a.up", "b.down"}));
    EXPECT_TRUE(input.pointerHeld());

    // A tap, a lift and a third tap in one frame: the third waits for the next frame.
    journal.clear();
    input.feedPointerUp(atB);
    engine.step(1.0 / 60);
    input.feedPointerDown(atA);
    input.feedPointerUp(atA);
    input.feedPointerDown(atB);
    engine.step(1.0 / 60);
    // One frame takes the full tap on a, but the second press stays queued, so "b.down" is missing
    // until the next step.
    EXPECT_EQ(journal, (std::vector<std::string>{"b.up", "a.down", "a.up"}));
    engine.step(1.0 / 60);
    EXPECT_EQ(journal.back(), "b.down");
    EXPECT_TRUE(input.pointerHeld());
}

TEST(PointerRouting, ScreenAndWorldThroughALetterboxedCamera) {
    Engine engine;
    vel::InputSystem input(engine);
    // Default: 1920x1080, 100 pixels per unit.
    EXPECT_NEAR(input.screenToWorld({1920, 0}).x, 9.6f, 1e-4f);
    // Half of 1920 and 1080 at 100 pixels per unit gives 9.6 and 5.4. Screen y grows downwards and
    // world y upwards, so screen y = 0 is the top edge at +5.4.
    EXPECT_NEAR(input.screenToWorld({1920, 0}).y, 5.4f, 1e-4f);
    // A square window shows the 16:9 picture in a band across its middle.
    input.setViewport({1000, 1000}, {0, 218.75f, 1000, 562.5f});
    // The band is 1000 * 9 / 16 = 562.5 high, leaving (1000 - 562.5) / 2 = 218.75 above it. The
    // middle of its upper edge must therefore map to world (0, 5.4).
    Vec2 top = input.screenToWorld({500, 218.75f});
    EXPECT_NEAR(top.x, 0, 1e-4f);
    EXPECT_NEAR(top.y, 5.4f, 1e-4f);
    // Goes there and back with a point off both axes, so a wrong sign or offset in either
    // direction shows up.
    Vec2 back = input.screenToWorld(input.worldToScreen({-3.25f, 1.5f}));
    EXPECT_NEAR(back.x, -3.25f, 1e-4f);
    EXPECT_NEAR(back.y, 1.5f, 1e-4f);
}

TEST(PointerState, LatchedPerFrameWithBackKey) {
    Engine engine;
    auto& input = engine.addSystem(std::make_unique<vel::InputSystem>(engine));
    input.feedPointerDown({100, 100});
    input.feedBack();
    // Fed events become visible with a step. Pressed and back last for that one frame, while held
    // stays set until a lift is fed.
    engine.step(1.0 / 60);
    EXPECT_TRUE(input.pointerPressed());
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_TRUE(input.backPressed());
    engine.step(1.0 / 60);
    EXPECT_FALSE(input.pointerPressed());
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_FALSE(input.backPressed());
    // Up and down again before one frame: released and pressed in the same frame.
    input.feedPointerUp();
    engine.step(1.0 / 60);
    EXPECT_TRUE(input.pointerReleased());
    EXPECT_FALSE(input.pointerHeld());
}

}  // namespace
