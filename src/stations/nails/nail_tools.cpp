#include "stations/nails/nail_tools.hpp"

#include "level/drag_tool.hpp"
#include "platform/core/errors.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "shell/motion/motion_behaviours.hpp"

namespace velvetina::nails {

void setBox(vel::GameObject& object, bool on) { object.require<vel::BoxCollider>().setEnabled(on); }
void setPulse(vel::GameObject& tool, bool on) { tool.require<ScaleHelper2>().setEnabled(on); }
void setSensor(vel::GameObject& tool, bool on) { setBox(tool.child(0), on); }
void scaleTo(vel::GameObject& tool, float s) { tool.transform().setLocalScale({s, s, s}); }

void setAlpha(level3& level, vel::GameObject& object, float alpha) {
    vel::SpriteRenderer& sprite = object.require<vel::SpriteRenderer>();
    level.cl = sprite.color;
    level.cl.a = alpha;
    sprite.setColor(level.cl);
}

void enableTool(vel::GameObject& tool) {
    setBox(tool, true);
    setPulse(tool, true);
    tool.require<level3DragTool>().isStop = false;
}

void stopTool(vel::GameObject& tool) { tool.require<level3DragTool>().isStop = true; }

void retire(vel::GameObject& tool) {
    setSensor(tool, false);
    stopTool(tool);
    setBox(tool, false);
}

void playRandomBurst(level3& level) {
    const int r = level.engine().randomIndex(static_cast<int>(level.explosion.size()));
    vel::at(level.explosion, r, "explosion")->play();
}

}  // namespace velvetina::nails
