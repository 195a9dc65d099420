/*
 * Checks which drag tools count as offered to the player and how the designer aids mark them. One
 * test puts objects in different states and compares the offered list and its world-space marks;
 * the other renders offscreen and counts outline pixels. Both build their scene in LevelRig and
 * switch a tool's box on through a small helper.
 */
#include "level_fixture.hpp"

#include "level/level_aids.hpp"
#include "platform/render/render_system.hpp"

#include <algorithm>

namespace {

using velvetina::test::LevelRig;
using vel::GameObject;

// The tool must already carry a box collider, as the pointer is used unchecked; returning the same
// tool lets the call wrap its creation.
GameObject& offer(GameObject& tool) {
    tool.getComponent<vel::BoxCollider>()->setEnabled(true);
    return tool;
}

TEST(OfferedTools, OnlyActiveToolsWithTheirBoxOnAndNotStoppedAreOffered) {
    LevelRig rig;
    GameObject& offered = offer(rig.tool("offeredTool", {2, 1, 0}));
    // A sensor with its box on belongs to its tool: it is never offered itself.
    GameObject& sensor = rig.object("offeredSensor", {0.3f, 0, 0}, &offered);
    sensor.addComponent<vel::BoxCollider>();
    sensor.addComponent<level3DragTool>();
    GameObject& stopped = offer(rig.tool("stoppedTool"));
    stopped.getComponent<level3DragTool>()->isStop = true;
    GameObject& waiting = rig.tool("waitingTool");
    waiting.getComponent<vel::BoxCollider>()->setEnabled(false);
    GameObject& hidden = offer(rig.tool("hiddenTool"));
    // The slot is switched off, not the tool, so this case covers a tool hidden by its parent.
    hidden.parent()->setActive(false);
    GameObject& plain = rig.object("plainBox");
    plain.addComponent<vel::BoxCollider>();
    rig.frames(1);

    struct Case {
        GameObject* object;
        bool offered;
    };
    for (Case c : {Case{&offered, true}, Case{&sensor, false}, Case{&stopped, false}, Case{&waiting, false},
                   Case{&hidden, false}, Case{&plain, false}})
        EXPECT_EQ(velvetina::isOfferedTool(*c.object), c.offered) << c.object->name();
    EXPECT_EQ(velvetina::offeredTools(rig.engine), std::vector<GameObject*>{&offered});

    // The aids outline the box where it is in the world and name the tool.
    offered.transform().setLocalScale({2, 1, 1});
    // The marks are asked for again after the scaling. With the centre at (2, 1), the doubled half
    // width is 0.6 and the half height stays 0.3, so corner 0 is (1.4, 0.7) and corner 2 is (2.6,
    // 1.3).
    auto marks = velvetina::offeredMarks(rig.engine);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].label, "offered: offeredTool");
    EXPECT_NEAR(marks[0].corners[0].x, 2 - 0.6f, 1e-4f);  // box 0.6 wide, doubled
    EXPECT_NEAR(marks[0].corners[0].y, 1 - 0.3f, 1e-4f);
    EXPECT_NEAR(marks[0].corners[2].x, 2 + 0.6f, 1e-4f);
    EXPECT_NEAR(marks[0].corners[2].y, 1 + 0.3f, 1e-4f);
}

TEST(OfferedTools, TheDesignersAidsHighlightTheOfferedToolOnlyWhileOn) {
    LevelRig rig;
    vel::RenderOptions options;
    options.headless = true;
    options.width = 384;  // twenty pixels a unit
    options.height = 216;
    options.assetsDir = VELVETINA_ASSETS_DIR;
    vel::RenderSystem* renderer = nullptr;
    try {
        renderer = &rig.engine.addSystem(std::make_unique<vel::RenderSystem>(rig.engine, options));
    } catch (const vel::RenderError& e) {
        GTEST_SKIP() << "no offscreen renderer: " << e.what();
    }
    GameObject& tool = offer(rig.tool("offeredTool", {-4, -2, 0}));
    tool.getComponent<vel::BoxCollider>()->size = {3, 2, 0};
    rig.frames(2);  // the controller starts and installs its painter

    // Orange pixels on the outline's bottom edge (y = -3 world, x from -5.5 to -2.5).
    auto orangeOnEdge = [&] {
        renderer->drawFrame();
        vel::RgbImage shot = renderer->captureScreen();
        int count = 0;
        // Image rows run downwards, so world y = -3 lies 60 pixels below the middle row 108, at
        // row 168.
        int row = static_cast<int>(216 / 2 + 3 * 20);
        // Five rows allow for the line's thickness. Columns 92 to 131 cover world x from -5 to -3,
        // half a unit inside the edge's ends, which gives 200 sampled pixels.
        for (int dy = -2; dy <= 2; ++dy)
            for (int x = 192 - 5 * 20; x < 192 - 3 * 20; ++x) {
                const std::uint8_t* p = &shot.pixels[(static_cast<std::size_t>(row + dy) * 384 + x) * 3];
                if (p[0] > 200 && p[1] > 80 && p[1] < 170 && p[2] < 90) ++count;
            }
        return count;
    };
    EXPECT_EQ(orangeOnEdge(), 0);
    renderer->setDesignerAids(true);
    EXPECT_GT(orangeOnEdge(), 20);
    // Retired: no longer marked.
    rig.level->salon().retireTool(tool);
    EXPECT_EQ(orangeOnEdge(), 0);
}

}  // namespace
