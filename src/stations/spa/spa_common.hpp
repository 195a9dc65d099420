#pragma once
// Small helpers shared by the spa stations: scene-name tests, patch layers and opacities.

#include "level/level3.hpp"
#include "level/salon.hpp"
#include "platform/core/errors.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "shell/motion/motion_behaviours.hpp"


namespace velvetina::spa {

// The patches of a layer group: the children of its child 0.
template <typename F>
void forEachPatch(vel::GameObject& group, F&& visit) {
    vel::GameObject& layer = group.child(0);
    for (std::size_t i = 0; i < layer.childCount(); ++i) visit(layer.child(static_cast<long long>(i)));
}

inline void setBoxCollider(vel::GameObject& object, bool on) { object.require<vel::BoxCollider>().setEnabled(on); }

// Changes a sprite's alpha through the controller's scratch colour, keeping its tint.
inline void setOpacity(level3& level, vel::GameObject& object, float alpha) {
    vel::SpriteRenderer& sprite = object.require<vel::SpriteRenderer>();
    level.cl = sprite.color;
    level.cl.a = alpha;
    sprite.setColor(level.cl);
}

// Slides a tray to local (x, 0, 0) the way every tray move of the level goes.
void slideTray(vel::GameObject& tray, float x, float time = 1.8f);

// The end of a patch tool's step (soap, shampoo, mask brush): tool and sensor retired, the tool
// slowly home, the meter reset, the burst and chime; `workingSound` and the bubbles stop and
// the rays go away.
void finishPatchTool(level3& level, vel::GameObject& tool, vel::GameObject& sensor, vel::SoundSource* workingSound);

// The end of a rub tool's step (toothbrush, towel, dryer): the rubbed target's collider off, the
// tool retired, back to scale 1 and quickly home, the meter reset.
void finishRubTool(level3& level, vel::GameObject& tool, vel::GameObject& target);

}  // namespace velvetina::spa
