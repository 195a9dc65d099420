#pragma once
// How a player uses a tool, read from the tool rows: what touches for it (its sensor), whether it
// is dragged, tapped or held, and which objects its contacts count on now. Self-play and the
// hints read the scene the same way.

#include "level/tool_rows.hpp"
#include "platform/core/engine.hpp"

#include <optional>
#include <vector>

namespace velvetina {

// The object whose contacts count for `tool`: its sensor (the first child with rows of its own,
// usually child 0) or itself.
vel::GameObject& sensorOf(vel::GameObject& tool);

// How the player uses `object`, if it is something to use at all.
std::optional<PressKind> useOf(vel::GameObject& object);

struct ToolTarget {
    vel::GameObject* object;
    bool continuing;  // a continue row: hold on it; else a begin row: touch and move on
};

// The objects outside `tool` with an enabled collider that a contact row of `sensor` names,
// in scene order.
std::vector<ToolTarget> targetsFor(vel::Engine& engine, vel::GameObject& tool, vel::GameObject& sensor);

// The places outside `tool` that wait with their colliders off until the tool is held: those a
// contact row of `sensor` names by name (a nail-shape piece's place on the nail), and the one an
// opens row of `tool` gives (the chosen nail, which the file's rows match by tag).
std::vector<vel::GameObject*> closedPlacesFor(vel::Engine& engine, vel::GameObject& tool, vel::GameObject& sensor);

// True when `o` is active in the hierarchy and one of its colliders is enabled.
bool colliderOn(const vel::GameObject& o);

}  // namespace velvetina
