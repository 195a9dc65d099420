#pragma once
// Registration of the menu, exit panel and doll component classes.

#include "platform/core/engine.hpp"

void registerShellComponents(vel::ComponentRegistry& registry);
