#pragma once
// Registration of the collider, body and UI component classes, and the systems that run them.

#include "platform/core/engine.hpp"

namespace vel {

// BoxCollider, CircleCollider, PhysicsBody, Image, Text, Button, Slider, Scrollbar, ScrollRect.
void registerPhysicsAndUi(ComponentRegistry& registry);

// Adds the contact, UI and input systems to `engine` (once) and registers the components.
void addPhysicsAndUiSystems(Engine& engine);

}  // namespace vel
