#pragma once
// The real "level5" scene, loaded in process with the engine wired like the program, for the
// nail stations and the grid panels: time runs by frames, taps and button presses go through
// the input path, the stations are reached by their parts.

#include "level/drag_tool.hpp"
#include "level/level3.hpp"
#include "platform/input/input_system.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/tween/tweens.hpp"
#include "stations/hair/grid_panels.hpp"
#include "stations/nails/cutting_filing.hpp"
#include "stations/nails/nail_hand.hpp"
#include "stations/nails/polish_decoration.hpp"
#include "support/game_engine.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace velvetina::test {

class Level5Rig {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    // `prefs`, when given, is the preference store the level reads (the chosen doll).
    explicit Level5Rig(vel::Preferences* prefs = nullptr) : loader(VELVETINA_ASSETS_DIR) {
        testsupport::wireLikeTheProgram(engine, loader);
        if (prefs) engine.provide(prefs);
        input = engine.system<vel::InputSystem>();
        engine.loadSceneNow("level5");
        engine.step(kFrame);
        level = level3::Instance();
    }

    void seconds(double s) { engine.runFrames(static_cast<int>(s / kFrame + 0.5), kFrame); }
    void playInput() {
        while (!input->script().idle()) engine.step(kFrame);
    }
    void tap(vel::GameObject& o) {
        vel::Vec3 at = o.transform().position();
        input->script().tap({at.x, at.y});
        playInput();
    }
    void pressUi(vel::GameObject& o) {
        input->script().pressUi(o);
        playInput();
    }
    // Counts the starts of sequence `name` instead of running it.
    int& countStarts(const std::string& name) {
        starts[name] = 0;
        level->stationOverride = [this](std::string_view sequence) {
            auto it = starts.find(std::string(sequence));
            if (it == starts.end()) return false;
            ++it->second;
            return true;
        };
        return starts[name];
    }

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

    vel::SceneLoader loader;
    vel::Engine engine;
    vel::InputSystem* input = nullptr;
    level3* level = nullptr;
    std::map<std::string, int> starts;
};

}  // namespace velvetina::test
