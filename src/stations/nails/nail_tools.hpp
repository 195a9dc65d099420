#pragma once
// What the nail stations do to their tools and layers: colliders, pulse, sensor, scale, a
// sprite's alpha, enabling or stopping a tool, a random completion burst.

#include "level/level3.hpp"
#include "platform/core/game_object.hpp"

namespace velvetina::nails {

void setBox(vel::GameObject& object, bool on);
// The tool's ScaleHelper2 pulse, and its sensor (child 0's box collider).
void setPulse(vel::GameObject& tool, bool on);
void setSensor(vel::GameObject& tool, bool on);
void scaleTo(vel::GameObject& tool, float s);
// The sprite's alpha through the controller's scratch colour, keeping its tint.
void setAlpha(level3& level, vel::GameObject& object, float alpha);
// A tool is offered without rays (collider on, pulse on, isStop clear), or stopped (isStop).
void enableTool(vel::GameObject& tool);
void stopTool(vel::GameObject& tool);
// The tool can no longer be used: sensor and collider off, isStop set.
void retire(vel::GameObject& tool);
// One element of the controller's explosion, chosen uniformly, plays where it stands.
void playRandomBurst(level3& level);

}  // namespace velvetina::nails
