/*
 * Gives the spa's tools their shared endings, and slides the spa tray where a level asks for it.
 */
#include "stations/spa/spa_common.hpp"

#include "platform/tween/tweens.hpp"

namespace velvetina::spa {

bool slideSpaTray(level3& level, std::optional<float> x) {
    if (!x) return false;
    // Uses slideTray's default of 1.8 s, so after kTraySlideWait (1.5 s) the tray is still
    // finishing its last 0.3 s.
    slideTray(*level.group1, *x);
    return true;
}

void finishPatchTool(level3& level, vel::GameObject& tool, vel::GameObject& sensor, vel::SoundSource* workingSound) {
    Salon& conventions = level.salon();
    conventions.retireTool(tool, &sensor);
    conventions.sendHome(tool, salon::kHomeSlow.ease, salon::kHomeSlow.time);
    conventions.resetAndHideMeter();
    conventions.completionFeedback(false, workingSound, level.part<SpaShared>().bubbles.get());
    conventions.hideRays(salon::kRaysAway);
}

// Unlike finishPatchTool, this gives no completion feedback, stops no sound and leaves the rays
// alone; the caller sees to those.
void finishRubTool(level3& level, vel::GameObject& tool, vel::GameObject& target) {
    Salon& conventions = level.salon();
    setBoxCollider(target, false);
    conventions.retireTool(tool);
    tool.transform().setLocalScale({1, 1, 1});
    conventions.sendHome(tool, salon::kHomeQuick.ease, salon::kHomeQuick.time);
    conventions.resetAndHideMeter();
}

}  // namespace velvetina::spa
