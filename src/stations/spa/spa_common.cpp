#include "stations/spa/spa_common.hpp"

#include "platform/tween/tweens.hpp"

namespace velvetina::spa {

void slideTray(vel::GameObject& tray, float x, float time) {
    vel::tween::moveLocal(tray, {x, 0, 0}, time).ease(vel::Ease::easeInCubic).local();
}

void finishPatchTool(level3& level, vel::GameObject& tool, vel::GameObject& sensor, vel::SoundSource* workingSound) {
    level.retireTool(tool, &sensor);
    level.sendHome(tool, salon::kHomeSlow.ease, salon::kHomeSlow.time);
    level.resetAndHideMeter();
    level.completionFeedback(false, workingSound, level.bubbles.get());
    level.hideRays(salon::kRaysAway);
}

void finishRubTool(level3& level, vel::GameObject& tool, vel::GameObject& target) {
    setBoxCollider(target, false);
    level.retireTool(tool);
    tool.transform().setLocalScale({1, 1, 1});
    level.sendHome(tool, salon::kHomeQuick.ease, salon::kHomeQuick.time);
    level.resetAndHideMeter();
}

}  // namespace velvetina::spa
