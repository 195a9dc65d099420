#pragma once
// The spa stations' own helpers: the spa tray's slides and the usual ends of a tool's step (the
// helpers of every family are in stations/shared/tool_helpers.hpp).

#include "level/level3.hpp"
#include "level/salon.hpp"
#include "platform/core/errors.hpp"
#include "stations/shared/tool_helpers.hpp"
#include "stations/spa/spa_shared.hpp"

#include <optional>

namespace velvetina::spa {

// Slides the spa tray (group1) to `x` when the level gives a position; true when it slides.
// The offer then waits kTraySlideWait for it.
bool slideSpaTray(level3& level, std::optional<float> x);
inline constexpr float kTraySlideWait = 1.5f;

// The end of a patch tool's step (soap, shampoo, mask brush): tool and sensor retired, the tool
// slowly home, the meter reset, the burst and chime; `workingSound` and the bubbles stop and
// the rays go away.
void finishPatchTool(level3& level, vel::GameObject& tool, vel::GameObject& sensor, vel::SoundSource* workingSound);

// The end of a rub tool's step (toothbrush, towel, dryer): the rubbed target's collider off, the
// tool retired, back to scale 1 and quickly home, the meter reset.
void finishRubTool(level3& level, vel::GameObject& tool, vel::GameObject& target);

}  // namespace velvetina::spa
