#pragma once
// The seams between the program and the game code.

#include "platform/input/autoplay.hpp"
#include "platform/core/engine.hpp"

#include <memory>

// Registers every game component class (menus, level controller, stations, ads...).
void registerGameComponents(vel::ComponentRegistry& registry);

// The engine's component classes (physics, UI, drawing, effects, sound), then the game's: what a
// shipped scene file may name.
void registerAllComponents(vel::ComponentRegistry& registry);

// Once the engine's systems and services are in place, before the first scene loads: game
// objects and systems that live for the whole run (the ad controller...).
void installGame(vel::Engine& engine);

// The self-playing player for the loaded scene, or null when the game offers none. With `tour`,
// a menu scene leads through every level by the next buttons back to the level choice.
std::unique_ptr<vel::Autoplay> makeAutoplayer(vel::Engine& engine, vel::AutoplayReport& report, bool tour = false);
