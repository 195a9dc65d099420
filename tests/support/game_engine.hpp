#pragma once
// An engine wired like the program for tests that load the real scenes: the game's components,
// contacts, UI, tweens, effects and silent sound, scenes read from `loader`.

#include "app/game_hooks.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/core/engine.hpp"
#include "platform/fx/fx_system.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/input/physics_and_ui.hpp"

#include <memory>

namespace testsupport {

inline void wireLikeTheProgram(vel::Engine& engine, vel::SceneLoader& loader,
                               vel::AudioMode sound = vel::AudioMode::silent) {
    engine.setSceneSource(&loader);
    registerAllComponents(engine.components());
    vel::addPhysicsAndUiSystems(engine);
    engine.addSystem(std::make_unique<vel::TweenSystem>(engine));
    engine.addSystem(std::make_unique<vel::FxSystem>(engine));
    engine.addSystem(std::make_unique<vel::AudioSystem>(engine, sound));
}

}  // namespace testsupport
