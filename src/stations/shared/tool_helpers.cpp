/*
 * Switches the colliders and masks that decide what a tool or patch can touch or show, and slides
 * trays.
 */
#include "stations/shared/tool_helpers.hpp"

#include "level/tool_use.hpp"
#include "platform/core/errors.hpp"
#include "platform/tween/tweens.hpp"

namespace velvetina {

void setSensor(vel::GameObject& tool, bool on) {
    vel::GameObject& sensor = sensorOf(tool);
    // Getting the tool itself back means no sensor child was found; going on would switch the
    // tool's own box collider.
    if (&sensor == &tool) vel::missing("\"" + tool.path() + "\" has no sensor (a child its contact rows name)");
    setBoxCollider(sensor, on);
}

void setMaskPatch(vel::GameObject& patch, bool active, bool mask, bool collider) {
    patch.setActive(active);
    patch.require<vel::SpriteMask>().setEnabled(mask);
    patch.require<vel::CircleCollider>().setEnabled(collider);
}

void slideTray(vel::GameObject& tray, float x, float time) {
    vel::tween::moveLocal(tray, {x, 0, 0}, time).ease(vel::Ease::easeInCubic).local();
}

}  // namespace velvetina
