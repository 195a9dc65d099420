// The grid walks never leave a child stuck: on every panel of every grid level, the tick pressed
// first, after a choice, or after half a painting moves on, and the last tick brings the level-up.
// What was painted stays on the doll.

#include "platform/render/sprite.hpp"
#include "platform/ui/widgets.hpp"
#include "stations/shared/grid_panels.hpp"
#include "stations/nails/makeup.hpp"
#include "support/scene_rig.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vel::GameObject;

enum class Before { nothing, choice, halfPainting };

const char* describe(Before b) {
    switch (b) {
        case Before::nothing: return "the tick first";
        case Before::choice: return "a choice, then the tick";
        case Before::halfPainting: return "half a painting, then the tick";
    }
    return "";
}

// One walk of panels: its tick, its panels' item operation (empty where pictures are dragged) and
// how many panels it walks.
struct Walk {
    const char* tick;
    const char* choice;
    int panels;
};

struct GridLevel {
    const char* scene;
    std::vector<Walk> walks;  // in order; the last tick of the last walk brings the level-up
    const char* startWith;    // the sequence that brings the first panel in
};

const GridLevel kGridLevels[] = {
    {"level3", {{"tickBtnMPress", "makeUpClick", 6}, {"tickBtnDPress", "dressUpApply", 7}}, "decGridCome"},
    {"level6", {{"tickBtnMPress", "makeUpClick", 2}}, "dressGridCome"},  // after the face spa
    {"level4", {{"tickBtnDPress", "", 7}}, "decGridCome"},
};

TEST(GridWalk, EveryPanelsTickMovesOnWhateverCameBeforeAndTheLastBringsTheLevelUp) {
    for (const GridLevel& level : kGridLevels) {
        for (Before before : {Before::nothing, Before::choice, Before::halfPainting}) {
            if (before != Before::nothing && !*level.walks.front().choice) continue;  // nothing to choose
            SCOPED_TRACE(std::string(level.scene) + ": " + describe(before));
            testsupport::SceneRig rig(level.scene);
            int& levelUps = rig.countStarts("levelUpCall");
            if (std::string(level.startWith) != "decGridCome") rig.level->startStation(level.startWith);
            rig.seconds(2.5);
            velvetina::GridPanels& grids = rig.part<velvetina::GridPanels>();
            auto& makeup = rig.part<velvetina::nails::Makeup>();
            for (const Walk& walk : level.walks) {
                const bool paints = std::string(walk.choice) == "makeUpClick";
                for (int panel = 0; panel < walk.panels; ++panel) {
                    SCOPED_TRACE(std::string(walk.tick) + ", panel " + std::to_string(panel));
                    ASSERT_EQ(grids.GridNumber, panel);
                    std::vector<GameObject*> painted;
                    if (before != Before::nothing) {
                        GameObject& grid = *grids.DecoGrid.at(static_cast<std::size_t>(panel));
                        std::vector<GameObject*> items = rig.buttonsFor(walk.choice, &grid);
                        ASSERT_FALSE(items.empty());
                        rig.pressUi(*items.front());
                        rig.seconds(0.5);
                    }
                    if (before == Before::halfPainting && paints) {
                        GameObject& patches = *makeup.maskMakeUp;
                        for (std::size_t k = 0; k < std::max<std::size_t>(1, patches.childCount() / 2); ++k) {
                            painted.push_back(&patches.child(static_cast<long long>(k)));
                            makeup.brushRub(*painted.back());
                        }
                        ASSERT_FALSE(painted.empty());
                    }
                    std::vector<GameObject*> ticks = rig.buttonsFor(walk.tick);
                    ASSERT_FALSE(ticks.empty()) << "no tick to press";
                    rig.pressUi(*ticks.front());
                    rig.seconds(1.5);
                    for (GameObject* patch : painted) {
                        EXPECT_TRUE(patch->activeInHierarchy()) << "the painted " << patch->name() << " still shows";
                        EXPECT_TRUE(patch->require<vel::SpriteMask>().enabled());
                    }
                    if (!painted.empty()) EXPECT_TRUE(painted.front()->parent()->parent()->child(0).activeSelf());
                }
            }
            EXPECT_EQ(levelUps, 1) << "the last tick brings the level-up";
        }
    }
}

// In level4 the first picture put on the doll brings it (its drop step).
TEST(GridWalk, ThePhotoButtonComesWithTheFirstFinishedKind) {
    for (const GridLevel& level : kGridLevels) {
        if (std::string(level.scene) != "level3") continue;
        SCOPED_TRACE(level.scene);
        testsupport::SceneRig rig(level.scene);
        rig.seconds(4);
        EXPECT_FALSE(rig.level->cameraBtn->activeSelf()) << "nothing to show yet";
        std::vector<GameObject*> ticks = rig.buttonsFor(level.walks.front().tick);
        ASSERT_FALSE(ticks.empty());
        rig.pressUi(*ticks.front());
        rig.seconds(1.5);
        EXPECT_TRUE(rig.level->cameraBtn->activeSelf());
    }
}

}  // namespace
