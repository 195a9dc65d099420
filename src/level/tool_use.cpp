/*
 * Answers three questions about a tool from the rows of the global ToolRowRegistry: which object's
 * contacts count, how it is pressed, and which objects it acts on now. The caller finds the sensor
 * with sensorOf and passes it to targetsFor for objects whose colliders are on, or to
 * closedPlacesFor for those still off. Both skip the tool's own subtree, and every call reads the
 * scene afresh.
 */
#include "level/tool_use.hpp"

#include "level/drag_tool.hpp"
#include "level/level3.hpp"
#include "platform/physics/collider.hpp"

#include <algorithm>

namespace velvetina {
namespace {

bool isWithin(const vel::GameObject& o, const vel::GameObject& root) {
    // The walk starts at the object itself, so the root counts as within itself.
    for (const vel::GameObject* p = &o; p; p = p->parent())
        if (p == &root) return true;
    return false;
}

bool hasContactRow(const vel::GameObject& self) {
    bool found = false;
    auto check = [&](const ContactRow& row) {
        if (row.self.matches(self)) found = true;
        return !found;
    };
    ToolRowRegistry::global().forEachBegin(check);
    if (!found) ToolRowRegistry::global().forEachStay(check);
    return found;
}

// Waiting with its colliders off, outside the tool.
bool isClosedPlace(const vel::GameObject& o, const vel::GameObject& tool) {
    // The active check is not redundant: colliderOn is also false for an inactive object, which is
    // not a waiting place.
    return o.activeInHierarchy() && o.getComponent<vel::Collider>() && !colliderOn(o) && !isWithin(o, tool);
}

}  // namespace

bool colliderOn(const vel::GameObject& o) {
    if (!o.activeInHierarchy()) return false;
    for (auto& c : o.components())
        if (auto* collider = dynamic_cast<vel::Collider*>(c.get()); collider && collider->enabled()) return true;
    return false;
}

vel::GameObject& sensorOf(vel::GameObject& tool) {
    for (auto& child : tool.children())
        if (child->getComponent<level3DragTool>() && hasContactRow(*child)) return *child;
    // Also the answer when the tool has no contact rows, so callers test for rows themselves.
    return tool;
}

std::optional<PressKind> useOf(vel::GameObject& object) {
    std::optional<PressKind> kind;
    ToolRowRegistry::global().forEachPickup([&](const PickupRow& row) {
        if (!row.match.matches(object)) return true;
        // A drag row never replaces an earlier kind, while any other kind replaces what was found:
        // drag, then tap, then drag gives tap.
        if (!kind || row.kind != PressKind::drag) kind = row.kind;
        return true;
    });
    if (kind && *kind != PressKind::drag) return kind;
    // Contact rows make an object draggable even when no pick-up row matches it.
    if (hasContactRow(sensorOf(object))) return PressKind::drag;
    return kind;
}

std::vector<ToolTarget> targetsFor(vel::Engine& engine, vel::GameObject& tool, vel::GameObject& sensor) {
    // These pointers are used after the walks end, so the registry must pass references to rows it
    // keeps.
    std::vector<const ContactRow*> begins, stays;
    ToolRowRegistry::global().forEachBegin([&](const ContactRow& r) {
        if (r.self.matches(sensor)) begins.push_back(&r);
        return true;
    });
    ToolRowRegistry::global().forEachStay([&](const ContactRow& r) {
        if (r.self.matches(sensor)) stays.push_back(&r);
        return true;
    });
    std::vector<ToolTarget> out;
    engine.forEachObject([&](vel::GameObject& o) {
        if (isWithin(o, tool) || !colliderOn(o)) return;
        // Stay rows go first and the first match returns, so an object named by both kinds is
        // listed once, as continuing.
        for (auto* r : stays)
            if (r->other.matches(o)) return out.push_back({&o, true});
        for (auto* r : begins)
            if (r->other.matches(o)) return out.push_back({&o, false});
    });
    return out;
}

std::vector<vel::GameObject*> closedPlacesFor(vel::Engine& engine, vel::GameObject& tool, vel::GameObject& sensor) {
    std::vector<const Match*> places, named;
    auto collect = [&](const ContactRow& r) {
        if (!r.self.matches(sensor)) return true;
        places.push_back(&r.other);
        // A row without a tag picks its place on its own; a tagged one waits for an opens row
        // below.
        if (r.other.tag().empty()) named.push_back(&r.other);
        return true;
    };
    ToolRowRegistry::global().forEachBegin(collect);
    ToolRowRegistry::global().forEachStay(collect);
    std::vector<vel::GameObject*> out;
    if (places.empty()) return out;
    auto matchesAny = [](const std::vector<const Match*>& matches, const vel::GameObject& o) {
        return std::any_of(matches.begin(), matches.end(), [&](const Match* m) { return m->matches(o); });
    };
    if (!named.empty()) {
        engine.forEachObject([&](vel::GameObject& o) {
            if (isClosedPlace(o, tool) && matchesAny(named, o)) out.push_back(&o);
        });
    }
    // A tag names many places (every nail); of those only the one the pick-up opens counts.
    level3* level = level3::Instance();
    if (!level) return out;
    ToolRowRegistry::global().forEachOpening([&](const OpensRow& row) {
        if (!row.tool.matches(tool)) return true;
        vel::GameObject* place = row.place(*level);
        // The opened place must still match a contact row, and may already be listed by name.
        if (place && isClosedPlace(*place, tool) && matchesAny(places, *place) &&
            std::find(out.begin(), out.end(), place) == out.end())
            out.push_back(place);
        return true;
    });
    return out;
}

}  // namespace velvetina
