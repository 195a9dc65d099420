/*
 * Makes the collider, body and UI classes known to a component registry, then gives an engine the
 * physics, UI and input systems that work on them.
 */
#include "platform/input/physics_and_ui.hpp"

#include "platform/input/input_system.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/ui/ui_system.hpp"

namespace vel {

void registerPhysicsAndUi(ComponentRegistry& registry) {
    registry.add<BoxCollider>();
    registry.add<CircleCollider>();
    registry.add<PhysicsBody>();
    registry.add<Image>();
    registry.add<Text>();
    registry.add<Button>();
    registry.add<Slider>();
    registry.add<Scrollbar>();
    registry.add<ScrollRect>();
}

void addPhysicsAndUiSystems(Engine& engine) {
    registerPhysicsAndUi(engine.components());
    // The lookup by type makes a second call on the same engine leave its present systems in
    // place.
    if (!engine.system<PhysicsSystem>()) engine.addSystem(std::make_unique<PhysicsSystem>(engine));
    if (!engine.system<UiSystem>()) engine.addSystem(std::make_unique<UiSystem>(engine));
    if (!engine.system<InputSystem>()) engine.addSystem(std::make_unique<InputSystem>(engine));
}

}  // namespace vel
