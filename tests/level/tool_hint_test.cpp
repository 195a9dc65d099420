/*
 * Drives the hint hand through its waits and checks when it shows, which tool it points at and how
 * it moves. HintScene puts a brush, its target and a bell into a level rig, and the rows
 * registered beside it tell the hint what each tool is for. A tool counts as offered while its
 * collider is enabled, so the tests switch colliders to change the offer and then let time pass.
 * Rows are registered before the rig is built, and the level's own hand is put away first because
 * the hint gives way to it.
 */
#include "level/tool_hint.hpp"
#include "level/tool_rows.hpp"
#include "level_fixture.hpp"
#include "platform/ui/widgets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using velvetina::test::LevelRig;
using vel::GameObject;

// A brush to drag onto a target and a bell to tap, with the hint hand.
struct HintScene {
    explicit HintScene(LevelRig& rig, float delay = ToolHint::kDefaultDelay) : rig(rig) {
        brush = &rig.tool("fixtureHintBrush", {-5, -3, 0});
        target = &rig.object("fixtureHintTarget", {3, 1, 0});
        target->addComponent<vel::BoxCollider>().size = {1, 1, 0};
        bell = &rig.tool("fixtureHintBell", {6, -3, 0});
        // The bell starts unoffered, so a new scene offers the brush alone and the first hint is a
        // drag from x = -5 to x = 3.
        bell->getComponent<vel::BoxCollider>()->setEnabled(false);
        rig.hand->setActive(false);  // the level's own hand is away
        hand = &rig.object("hintHand");
        auto& hint = rig.object("hint").addComponent<ToolHint>();
        hint.hand.reset(hand);
        hint.delay = delay;
        this->hint = &hint;
    }
    LevelRig& rig;
    GameObject* brush = nullptr;
    GameObject* target = nullptr;
    GameObject* bell = nullptr;
    GameObject* hand = nullptr;
    ToolHint* hint = nullptr;
};

// The handlers are empty because the tests look at the hint and not at what a tool does. The begin
// row gives a drag from brush to target, the press row a tap on the bell, and the button row names
// the operation that the grid items and panel choices carry.
const velvetina::ToolRows kHintRows{
    velvetina::begin{"fixtureHintBrush", "fixtureHintTarget", [](level3&, GameObject&, GameObject&) {}},
    velvetina::press{"fixtureHintBell", [](level3&, GameObject&) {}},
    velvetina::button{"fixtureHintItem"},
};

// Registered before the panel's choices: a button beside the panel, always pressable.
const velvetina::ToolRows kBesideRows{velvetina::button{"fixtureHintBeside"}};

void offer(GameObject& tool, bool on) { tool.getComponent<vel::BoxCollider>()->setEnabled(on); }

TEST(ToolHint, AfterTheDelayTheHandShowsTheDragAndHidesAtTheNextTouch) {
    // Declared before the rig, so the rows are there when the level is built and are destroyed
    // after it, since locals go in reverse order.
    velvetina::ToolRowsRegistration registration(kHintRows);
    LevelRig rig;
    HintScene scene(rig);
    // 4.9 s without a hint and a hint by 4.9 + 0.2 = 5.1 s hold the default delay to about five
    // seconds.
    rig.seconds(4.9);
    EXPECT_FALSE(scene.hand->activeSelf());
    rig.seconds(0.2);
    ASSERT_TRUE(scene.hand->activeSelf());
    float startX = scene.hand->transform().position().x;
    // The hand came up at some moment within the last 0.2 s and may have moved already, hence the
    // wide tolerance.
    EXPECT_NEAR(startX, -5, 0.3f) << "the hand starts at the tool";
    rig.seconds(0.7);
    float midX = scene.hand->transform().position().x;
    EXPECT_GT(midX, startX + 1) << "and moves towards the target";
    EXPECT_LT(midX, 3);

    rig.input->script().press({0, 4}).release();  // a touch anywhere
    rig.playInput();
    EXPECT_FALSE(scene.hand->activeSelf());
    // 4.5 s after the touch is still too early, and 4.5 + 1.0 = 5.5 s is past the delay. Had the
    // touch not restarted the wait, the hand would be back at the first check.
    rig.seconds(4.5);
    EXPECT_FALSE(scene.hand->activeSelf()) << "the wait starts again at the touch";
    rig.seconds(1.0);
    EXPECT_TRUE(scene.hand->activeSelf());
}

TEST(ToolHint, APlaceThatOpensOnlyWhileTheToolIsHeldIsWhereTheDragGoes) {
    velvetina::ToolRowsRegistration registration(kHintRows);
    LevelRig rig;
    HintScene scene(rig);
    // The target object stays active with its collider off, like a place that opens when the tool
    // is picked up. The hint must still find it.
    scene.target->getComponent<vel::BoxCollider>()->setEnabled(false);
    rig.seconds(5.2);
    ASSERT_EQ(scene.hint->pointsAt(), scene.brush);
    rig.seconds(0.7);
    EXPECT_GT(scene.hand->transform().position().x, -4) << "the hand moves from the tool towards the place";

    // A place that is not there at all shows nothing to drag to.
    scene.target->setActive(false);
    rig.frames(1);
    EXPECT_FALSE(scene.hand->activeSelf());
    // Longer than the delay, so the hand stays away for want of a place and not because it is
    // still waiting.
    rig.seconds(6);
    EXPECT_FALSE(scene.hand->activeSelf());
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
    // The hand is followed over 60 frames because one position cannot tell a tap from a hand at
    // rest: x must stay at the bell's 6 while y changes.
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
        // The offer passes from brush to bell after 3 s. At 3 + 3 = 6 s the old wait would be
        // over, but the bell has waited only 3 s; 2.5 s more make 5.5 s and the hand shows.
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

TEST(ToolHint, TheToolOfferedLastIsShownWhileTheOneBeforeStaysOffered) {
    velvetina::ToolRowsRegistration registration(kHintRows);
    LevelRig rig;
    HintScene scene(rig);
    offer(*scene.brush, false);
    offer(*scene.bell, true);  // a style card
    rig.seconds(5.2);
    ASSERT_EQ(scene.hint->pointsAt(), scene.bell);
    offer(*scene.brush, true);  // the card brought the brush; the card stays offered
    rig.frames(1);
    EXPECT_FALSE(scene.hand->activeSelf()) << "a new offer waits again";
    rig.seconds(5.2);
    EXPECT_EQ(scene.hint->pointsAt(), scene.brush);
    rig.seconds(3);
    EXPECT_EQ(scene.hint->pointsAt(), scene.brush) << "and stays on it";
}

TEST(ToolHint, OneHandAtATimeAndNoneWhileAToolIsHeld) {
    velvetina::ToolRowsRegistration registration(kHintRows);
    LevelRig rig;
    HintScene scene(rig);
    rig.seconds(5.2);
    ASSERT_TRUE(scene.hand->activeSelf());
    rig.hand->setActive(true);  // the level points at the target itself
    rig.frames(1);
    EXPECT_FALSE(scene.hand->activeSelf());
    rig.seconds(6);
    EXPECT_FALSE(scene.hand->activeSelf()) << "never on top of the level's own hand";
    rig.hand->setActive(false);

    // With the level's hand away again, the held tool is the one thing left to keep the hint
    // hidden.
    vel::Vec3 at = scene.brush->transform().position();
    rig.input->script().press({at.x, at.y}).hold(60 * 7);  // a drag that lasts
    // The frames are run one at a time, and not with playInput, so that each of the 420 frames of
    // the hold is checked; a hint that flashed up midway would be missed by a look at the end.
    for (int i = 0; i < 60 * 7; ++i) {
        rig.frames(1);
        ASSERT_FALSE(scene.hand->activeSelf()) << "frame " << i << " of the hold";
    }
    rig.input->script().release();
    rig.playInput();
}

TEST(ToolHint, WithNoToolOfferedTheFirstGridItemIsTappedSoon) {
    velvetina::ToolRowsRegistration registration(kHintRows);
    LevelRig rig;
    HintScene scene(rig);
    offer(*scene.brush, false);
    GameObject& grid = rig.object("grid", {2, -2, 0});
    for (int i = 0; i < 3; ++i) {
        // The items stand 1.5 apart under a grid at x = 2, so at 2, 3.5 and 5; a hand at x = 2 is
        // on the first.
        GameObject& item = rig.object(std::to_string(i), {1.5f * static_cast<float>(i), 0, 0}, &grid);
        auto& image = item.addComponent<vel::Image>();
        image.size = {1, 1, 0};
        image.picture = vel::Picture{"sprites/ui/grid_btn.svg", {}};
        item.addComponent<vel::Button>().onClickOperation = "fixtureHintItem";
    }
    rig.seconds(ToolHint::kFirstGridDelay + 0.1);
    ASSERT_EQ(scene.hint->pointsAt(), &grid.child(0)) << "the grid's start needs no long wait";
    EXPECT_NEAR(scene.hand->transform().position().x, 2, 1e-4f);
    rig.input->script().tap({0, 4});
    rig.playInput();
    rig.seconds(ToolHint::kFirstGridDelay + 0.1);
    // The same short wait that brought the first grid hint is no longer enough after a touch.
    EXPECT_FALSE(scene.hand->activeSelf()) << "later hints wait the whole delay";
    rig.seconds(ToolHint::kDefaultDelay);
    EXPECT_TRUE(scene.hand->activeSelf());
}

// An open panel is the step the child is at: its first choice is shown, not a button beside it
// that some other row, found first, lets her press too.
TEST(ToolHint, AnOpenPanelsChoiceComesBeforeAButtonBesideIt) {
    velvetina::ToolRowsRegistration beside(kBesideRows);
    velvetina::ToolRowsRegistration registration(kHintRows);
    LevelRig rig;
    HintScene scene(rig);
    offer(*scene.brush, false);
    auto addButton = [&](const std::string& name, vel::Vec3 at, GameObject* parent, const char* operation) -> GameObject& {
        GameObject& o = rig.object(name, at, parent);
        auto& image = o.addComponent<vel::Image>();
        image.size = {1, 1, 0};
        image.picture = vel::Picture{"sprites/ui/grid_btn.svg", {}};
        o.addComponent<vel::Button>().onClickOperation = operation;
        return o;
    };
    addButton("dress", {-3, 2, 0}, nullptr, "fixtureHintBeside");
    GameObject& panel = rig.object("panel", {3, 0, 0});
    GameObject& viewport = rig.object("viewport", {}, &panel);
    GameObject& items = rig.object("items", {}, &viewport);
    GameObject& first = addButton("choice0", {0, 1, 0}, &items, "fixtureHintItem");
    addButton("choice1", {0, -1, 0}, &items, "fixtureHintItem");
    auto& scroll = panel.addComponent<vel::ScrollRect>();
    // The panel is 4 high, so it reaches 2 up and down from its middle. The choices at y = 1 and y
    // = -1 are 1 high and end at 1.5, so both lie inside it.
    scroll.size = {2, 4, 0};
    scroll.content = &items;
    rig.seconds(ToolHint::kFirstGridDelay + 0.1);
    EXPECT_EQ(scene.hint->pointsAt(), &first);

    panel.setActive(false);  // with the panel gone the button beside it is what is left
    rig.seconds(ToolHint::kDefaultDelay + 0.5);
    ASSERT_NE(scene.hint->pointsAt(), nullptr);
    EXPECT_EQ(scene.hint->pointsAt()->name(), "dress");
}

}  // namespace
