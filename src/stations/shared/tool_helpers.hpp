#pragma once
// What every station family does to its tools and layers: colliders, pulse, sensor, scale,
// sprites and their alpha, mask patches, and tray slides.

#include "level/level3.hpp"
#include "platform/core/game_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "shell/motion/motion_behaviours.hpp"

namespace velvetina {

// The patches of a layer group: the children of its child 0.
template <typename F>
void forEachPatch(vel::GameObject& group, F&& visit) {
    vel::GameObject& layer = group.child(0);
    for (std::size_t i = 0; i < layer.childCount(); ++i) visit(layer.child(static_cast<long long>(i)));
}
template <typename F>
void forEachChild(vel::GameObject& group, F&& visit) {
    for (std::size_t i = 0; i < group.childCount(); ++i) visit(group.child(static_cast<long long>(i)));
}

inline void setBoxCollider(vel::GameObject& object, bool on) { object.require<vel::BoxCollider>().setEnabled(on); }

// What the tool rows do to a tool: its pulse, its sensor (child 0), its scale, its sprite.
inline void setPulse(vel::GameObject& tool, bool on) { tool.require<ScaleHelper2>().setEnabled(on); }
inline void setSensor(vel::GameObject& tool, bool on) { setBoxCollider(tool.child(0), on); }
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
