#pragma once
// The real "level5" scene, loaded in process with the engine wired like the program, for the
// nail stations and the grid panels: time runs by frames, taps and button presses go through
// the input path, the stations are reached by their parts.

#include "level/drag_tool.hpp"
#include "level/level3.hpp"
#include "level/tool_hint.hpp"
#include "platform/input/input_system.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/tween/tweens.hpp"
#include "stations/shared/grid_panels.hpp"
#include "stations/nails/cutting_filing.hpp"
#include "stations/nails/nail_hand.hpp"
#include "stations/nails/polish_decoration.hpp"
#include "support/scene_rig.hpp"

#include <gtest/gtest.h>

namespace velvetina::test {

class Level5Rig : public testsupport::SceneRig {
public:
    explicit Level5Rig(vel::Preferences* prefs = nullptr) : SceneRig("level5", prefs) {}

    nails::NailHand& hand() { return level->part<nails::NailHand>(); }
    nails::CuttingFiling& cutting() { return level->part<nails::CuttingFiling>(); }
    nails::PolishDecoration& polish() { return level->part<nails::PolishDecoration>(); }
    GridPanels& grids() { return level->part<GridPanels>(); }
    vel::GameObject& circle(vel::GameObject& group, int i) { return group.child(i); }
    vel::GameObject& panelItem(int panel, int item) {
        return grids::content(*grids().decGrids.at(static_cast<std::size_t>(panel))).child(item);
    }
    static bool boxOn(vel::GameObject& o) { return o.require<vel::BoxCollider>().enabled(); }
    static bool usable(vel::GameObject& tool) { return isOfferedTool(tool); }

    ToolHint* hint() {
        ToolHint* found = nullptr;
        engine.forEachObject([&](vel::GameObject& o) {
            if (auto* h = o.getComponent<ToolHint>()) found = h;
        });
        return found;
    }
    // A child who waits with `tool` offered: the hint's hand starts at the tool and, near the end
    // of its 1.4 s move, has nearly reached `place`.
    void expectHintShowsTheWay(vel::GameObject& tool, vel::GameObject& place) {
        ToolHint* shown = hint();
        ASSERT_NE(shown, nullptr);
        for (int frame = 0; frame < (shown->delay + 1) / kFrame && !shown->showing(); ++frame) frames(1);
        ASSERT_EQ(shown->pointsAt(), &tool) << tool.name();
        vel::GameObject& hand = *shown->hand;
        const float start = distance(hand, place);
        EXPECT_LT(distance(hand, tool), 1.0f) << "the hand starts at " << tool.name();
        seconds(1.2);
        EXPECT_LT(distance(hand, place), 0.2f * start) << "the hand moves to " << place.path();
    }
    static float distance(const vel::GameObject& a, const vel::GameObject& b) {
        return (a.transform().position().xy() - b.transform().position().xy()).length();
    }
};

}  // namespace velvetina::test
