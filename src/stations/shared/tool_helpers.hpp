#pragma once
// What every station family does to its tools and layers: colliders, pulse, sensor, scale,
// sprites and their alpha, mask patches, and tray slides. What they look for in a scene: a
// layer group's patch layer, named kPatches, and a tool's sensor, the child with a drag
// behaviour that the tool rows' contact rows name (`sensorOf`).

#include "level/level3.hpp"
#include "level/scene_pieces.hpp"
#include "platform/core/game_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "shell/motion/motion_behaviours.hpp"

namespace velvetina {

// Each child in turn, by index: a visit may add children to `group` but must not take any away.
template <typename F>
void forEachChild(vel::GameObject& group, F&& visit) {
    for (std::size_t i = 0; i < group.childCount(); ++i) visit(*group.children()[i]);
}
// The patches of a layer group.
template <typename F>
void forEachPatch(vel::GameObject& group, F&& visit) {
    forEachChild(piece(group, kPatches), visit);
}

inline void setBoxCollider(vel::GameObject& object, bool on) { object.require<vel::BoxCollider>().setEnabled(on); }

// What the tool rows do to a tool: its pulse, its sensor, its scale, its sprite.
inline void setPulse(vel::GameObject& tool, bool on) { tool.require<ScaleHelper2>().setEnabled(on); }
// A tool without a sensor child is reported as missing scene data.
void setSensor(vel::GameObject& tool, bool on);
inline void scaleTo(vel::GameObject& tool, float s) { tool.transform().setLocalScale({s, s, s}); }
inline void growBy(vel::GameObject& tool, float d) {
    tool.transform().setLocalScale(tool.transform().localScale() + vel::Vec3{d, d, d});
}
inline void showSprite(vel::GameObject& object, bool shown) { object.require<vel::SpriteRenderer>().visible = shown; }

// A mask patch: its object, its sprite mask (what the masked sprites show through) and its
// circle collider (touchable once).
void setMaskPatch(vel::GameObject& patch, bool active, bool mask, bool collider);
inline void setMaskPatches(vel::GameObject& group, bool active, bool mask, bool collider) {
    forEachChild(group, [&](vel::GameObject& patch) { setMaskPatch(patch, active, mask, collider); });
}

// Changes a sprite's alpha through the controller's scratch colour, keeping its tint.
inline void setOpacity(level3& level, vel::GameObject& object, float alpha) {
    vel::SpriteRenderer& sprite = object.require<vel::SpriteRenderer>();
    level.cl = sprite.color;
    level.cl.a = alpha;
    sprite.setColor(level.cl);
}

// Slides a tray to local (x, 0, 0) the way every tray move of the level goes.
void slideTray(vel::GameObject& tray, float x, float time = 1.8f);

}  // namespace velvetina
