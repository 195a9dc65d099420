#pragma once
// Registers the level spine's components (level controller, sound bank, tool drag behaviour).

#include "platform/core/engine.hpp"

void registerLevelComponents(vel::ComponentRegistry& registry);
