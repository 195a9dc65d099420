/*
 * Builds an engine around one level3 controller so that tests can run level code without the real
 * scene files. The constructor registers the component types, adds the systems, loads an empty
 * scene under the wanted name and then creates and wires the controller and its props. Tests add
 * their own objects and references before stepping the first frame, and may replace station
 * sequences by counters. Time moves in fixed steps of a sixtieth of a second, which keeps the
 * timing repeatable.
 */
#pragma once
// A level controller in a scene built in code: meter, hand, rays, sounds and bursts, with the
// engine wired like the program (input, contacts, UI, tweens, effects, silent sound).

#include "level/drag_tool.hpp"
#include "level/level3.hpp"
#include "level/level_components.hpp"
#include "level/sounds_manager.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/fx/fx_components.hpp"
#include "platform/fx/fx_system.hpp"
#include "platform/input/input_system.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/input/physics_and_ui.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/motion/motion_behaviours.hpp"
#include "support/empty_scenes.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace velvetina::test {

class LevelRig {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit LevelRig(const std::string& scene = "level0") {
        engine.setSceneSource(&scenes);
        auto& registry = engine.components();
        vel::registerFxAndAudio(registry);
        registerMotionBehaviours(registry);
        registerLevelComponents(registry);
        vel::addPhysicsAndUiSystems(engine);
        engine.addSystem(std::make_unique<vel::TweenSystem>(engine));
        engine.addSystem(std::make_unique<vel::FxSystem>(engine));
        engine.addSystem(std::make_unique<vel::AudioSystem>(engine, vel::AudioMode::silent));
        input = engine.system<vel::InputSystem>();
        engine.loadSceneNow(scene);
        build();
    }

    // Counts the starts of the station sequence `name` instead of running it.
    int& countStation(const std::string& name, std::function<void()> firstStep = {}) {
        // Registering a name again replaces its step and sets its count back to zero.
        stationSteps[name] = std::move(firstStep);
        stationStarts[name] = 0;
        // The same override is installed on each call and looks names up in the maps, so several
        // sequences can be counted side by side. Returning false leaves an unlisted one to the
        // level. It captures this, so the rig must stay where it was built.
        level->stationOverride = [this](std::string_view sequence) {
            auto it = stationSteps.find(std::string(sequence));
            if (it == stationSteps.end()) return false;
            ++stationStarts[it->first];
            if (it->second) it->second();
            return true;
        };
        // The reference stays valid when further names are added, because a std::map does not move
        // its entries.
        return stationStarts[name];
    }

    vel::GameObject& object(const std::string& name, vel::Vec3 at = {}, vel::GameObject* parent = nullptr) {
        vel::GameObject& o = engine.createObject(name, parent);
        o.transform().setLocalPosition(at);
        return o;
    }

    // A tool at `at` in its own slot: box collider, pulse, drag behaviour, body for contacts.
    vel::GameObject& tool(const std::string& name, vel::Vec3 at = {}) {
        // The slot carries the position and the tool sits at its origin, so a test can move the
        // tool within the slot or hide it by switching the slot off.
        vel::GameObject& slot = object(name + "Slot", at);
        vel::GameObject& t = object(name, {}, &slot);
        t.addComponent<vel::BoxCollider>().size = {0.6f, 0.6f, 0};
        t.addComponent<ScaleHelper2>().setEnabled(false);
        t.addComponent<level3DragTool>();
        t.addComponent<vel::PhysicsBody>();
        return t;
    }

    void frames(int n) { engine.runFrames(n, kFrame); }
    // Adding a half rounds to the nearest frame: 0.05 seconds becomes 3 frames and 1.4 seconds 84.
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }
    void playInput() {
        while (!input->script().idle()) engine.step(kFrame);
    }

    // Declared before the engine, so it is destroyed after it; the engine is given a pointer to
    // it.
    testsupport::EmptyScenes scenes;
    vel::Engine engine;
    // This pointer and those below are borrowed: the system and the objects belong to the engine.
    vel::InputSystem* input = nullptr;
    level3* level = nullptr;
    vel::Slider* meter = nullptr;
    vel::GameObject* hand = nullptr;
    vel::GameObject* rays = nullptr;
    std::map<std::string, int> stationStarts;
    std::map<std::string, std::function<void()>> stationSteps;

private:
    void build() {
        vel::GameObject& controller = object("controller");
        level = &controller.addComponent<level3>();
        vel::GameObject& meterObject = object("meter", {0, 4, 0});
        meter = &meterObject.addComponent<vel::Slider>();
        hand = &object("handIndi");
        rays = &object("rays");
        // References a test needs beyond these, such as the trays, the flash or the banner, stay
        // unset here and are wired by that test.
        level->statusSlider.reset(meter);
        level->handIndi.reset(hand);
        level->rays.reset(rays);
        level->clickSound.reset(&object("click").addComponent<vel::SoundSource>());
        level->completion.reset(&object("chime").addComponent<vel::SoundSource>());
        auto& burst = object("stars").addComponent<vel::ParticleSystem>();
        // Off, so that the burst does not start by itself when the scene begins.
        burst.playOnAwake = false;
        level->explosion.emplace_back(&burst);
        vel::GameObject& finger = object("finger");
        finger.addComponent<vel::ParticleSystem>().playOnAwake = false;
        level->FingerEffect.reset(&finger);
    }
};

}  // namespace velvetina::test
