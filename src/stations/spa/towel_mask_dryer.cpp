// Towel, face mask and hair dryer: two rub tools over the head and one patch-painting brush.

#include "level/level3.hpp"
#include "stations/spa/spa_common.hpp"

#include <optional>

using namespace velvetina::salon;
using namespace velvetina::spa;

namespace {

// Where the spa tray stands while the mask brush or the dryer is offered; nullopt: no slide.
std::optional<float> trayOffsetFor(const level3& level, bool forDryer) {
    if (level.inScene({"level0"})) return -6.7f;
    if (level.inScene({"level1", "level2"})) return -6.58f;
    if (!forDryer && level.inScene({"level5"})) return -2.27f;
    return std::nullopt;
}

}  // namespace

vel::Routine level3::towelBlink() {
    co_await vel::seconds(1.0f);
    offerTool(*towel, false);
}

void level3::towelRub() {
    ++MaskCounter;
    if (!rubSound->isPlaying()) rubSound->play();
    showMeter();
    bool complete = rubFill(kRubRate);
    setOpacity(*this, *waterDrops, 1.0f - statusSlider->value);
    if (!complete) return;

    finishRubTool(*this, *towel, *headCollider);
    setOpacity(*this, *waterDrops, 0.0f);
    towel->require<vel::SpriteRenderer>().visible = true;
    towel->child(0).require<vel::SpriteRenderer>().visible = false;
    completionFeedback(true, rubSound.get());
    eyeBlink2->setActive(false);
    hideRays(kRaysAway);
    // The second towel of "level5" leads to the nail stations.
    if (inScene({"level5"}) && isMaskTurn) startStation("nailCuttingWorking");
    else startSequence(brushMBlink(), "brushMBlink");
}

vel::Routine level3::brushMBlink() {
    co_await vel::seconds(0.8f);
    if (std::optional<float> x = trayOffsetFor(*this, false)) {
        slideTray(*group1, *x);
        co_await vel::seconds(1.5f);
    }
    foam2->child(0).setActive(true);
    offerTool(*brushM, true);
    // The brush rests in its bowl, so the rays circle the slot that holds the bowl.
    vel::GameObject& holder = vel::need(brushM->parent(), "parent of brushM");
    rays->setParent(inScene({"level5"}) ? &holder : holder.parent());  // no slot: the scene root
    rays->transform().setLocalPosition({0, 0, 0});
    isMaskTurn = true;
}

void level3::maskApply(vel::GameObject& collision) {
    if (!rubSound->isPlaying()) {
        rubSound->play();
        bubbles->play();
    }
    showMeter();
    bool complete = patchFill(collision, *foam2);
    collision.child(0).setActive(true);
    if (!complete) return;

    forEachPatch(*foam2, [](vel::GameObject& patch) { patch.child(0).setActive(true); });
    finishPatchTool(*this, *brushM, brushM->child(0), rubSound.get());
    brushM->transform().setLocalRotation(46.0f);
    // The rinse that follows works on the mask patches.
    foam = foam2;
    startSequence(showerCome2(), "showerCome2");
}

vel::Routine level3::dryerBlink() {
    co_await vel::seconds(1.0f);
    if (std::optional<float> x = trayOffsetFor(*this, true)) {
        slideTray(*group1, *x);
        co_await vel::seconds(1.5f);
    }
    offerTool(*dryer, false);
}

void level3::dryerRub() {
    if (!dryerSound->isPlaying()) dryerSound->play();
    bool hairLevel = inScene({"level1", "level2"});
    if (hairLevel) hairDryer->setActive(true);
    showMeter();
    bool complete = rubFill(kRubRate);
    vel::ParticleSystem& hotAir = dryer->child(0).require<vel::ParticleSystem>();
    hotAir.play();
    setOpacity(*this, *waterDrops, 1.0f - statusSlider->value);
    if (!complete) return;

    finishRubTool(*this, *dryer, *headCollider);
    setOpacity(*this, *waterDrops, 0.0f);
    completionFeedback(true, dryerSound.get());
    if (hairLevel) hairDryer->setActive(false);
    hotAir.stop();
    hideRays(kRaysAway);
    eyeBlink2->setActive(false);
    if (inScene({"level0"})) {
        cameraBtn->setActive(true);
        NextBtn->setActive(true);
        NextBtn->require<HeartBeatAnimationEffect>().setEnabled(true);
    } else if (inScene({"level1"})) {
        startStation("oilBlink");
    } else if (inScene({"level2"})) {
        startStation("scissorBlink");
    }
}
