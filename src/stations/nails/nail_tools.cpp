/*
 * Switches a nail tool between usable and stopped through its collider, pulse and the isStop flag
 * of its drag component, and plays completion bursts.
 */
#include "stations/nails/nail_tools.hpp"

#include "level/drag_tool.hpp"
#include "platform/core/errors.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "shell/motion/motion_behaviours.hpp"

namespace velvetina::nails {

void enableTool(vel::GameObject& tool) {
    setBoxCollider(tool, true);
    setPulse(tool, true);
    tool.require<level3DragTool>().isStop = false;
}

void stopTool(vel::GameObject& tool) { tool.require<level3DragTool>().isStop = true; }

void retire(vel::GameObject& tool) {
    setSensor(tool, false);
    stopTool(tool);
    setBoxCollider(tool, false);
}

void playRandomBurst(level3& level) {
    // The list's size bounds the random index, so bursts can be added to explosion without a
    // change here.
    const int r = level.engine().randomIndex(static_cast<int>(level.explosion.size()));
    vel::at(level.explosion, r, "explosion")->play();
}

}  // namespace velvetina::nails
