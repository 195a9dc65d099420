#pragma once
// What the nail stations do to their tools: enabling or stopping a tool, retiring it, a random
// completion burst (the helpers of every family are in stations/shared/tool_helpers.hpp).

#include "level/level3.hpp"
#include "platform/core/game_object.hpp"
#include "stations/shared/tool_helpers.hpp"

namespace velvetina::nails {

// A tool is offered without rays (collider on, pulse on, isStop clear), or stopped (isStop).
void enableTool(vel::GameObject& tool);
void stopTool(vel::GameObject& tool);
// The tool can no longer be used: sensor and collider off, isStop set.
void retire(vel::GameObject& tool);
// One element of the controller's explosion, chosen uniformly, plays where it stands.
void playRandomBurst(level3& level);

}  // namespace velvetina::nails
