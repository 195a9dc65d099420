#pragma once
// Registers the behaviours of the hair and dress-up stations that scenes name (Drag3).

#include "platform/core/engine.hpp"

void registerHairComponents(vel::ComponentRegistry& registry);
