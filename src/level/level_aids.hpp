#pragma once
// The level's part of the designers' aids (F1): every offered tool is outlined along its box
// collider and labelled "offered: NAME" over the game.

#include "platform/core/engine.hpp"

#include <array>
#include <string>
#include <vector>

namespace velvetina {

// What the aids draw for one offered tool: its box in world units and its label.
struct OfferedMark {
    const vel::GameObject* tool = nullptr;
    std::array<vel::Vec2, 4> corners{};  // bottom left, bottom right, top right, top left
    std::string label;
};

// The marks of the tools offered now (offeredTools), in scene order.
std::vector<OfferedMark> offeredMarks(vel::Engine& engine);

// Adds the offered-tool painter to the engine's renderer once; nothing without a renderer.
void installLevelAids(vel::Engine& engine);

}  // namespace velvetina
