// Washing with soap or shampoo, and rinsing the foam (or the face mask) off with the shower.

#include "level/level3.hpp"
#include "platform/fx/animator.hpp"
#include "stations/spa/spa_common.hpp"

using namespace velvetina::salon;
using namespace velvetina::spa;

vel::Routine level3::soapBlink() {
    co_await vel::seconds(0.1f);
    foam->child(0).setActive(true);
    offerTool(*soap, true);
}

vel::Routine level3::shampooBlink() {
    co_await vel::seconds(0.1f);
    foam->child(0).setActive(true);
    offerTool(*shampoo, true);
}

void level3::soapRub(vel::GameObject& collision) {
    if (!rubSound->isPlaying()) {
        rubSound->play();
        bubbles->play();
    }
    showMeter();
    if (!patchFill(collision, *foam)) return;

    finishPatchTool(*this, *soap, soap->child(0), rubSound.get());
    startSequence(showerCome2(), "showerCome2");
}

void level3::shampooApply(vel::GameObject& collision) {
    if (!dropSound->isPlaying()) {
        dropSound->play();
        eyeBlink2->setActive(true);
        bubbles->play();
    }
    vel::ParticleSystem& pour = shampoo->child(0).require<vel::ParticleSystem>();
    vel::Animator& bottle = shampoo->child(2).require<vel::Animator>();
    pour.play();
    bottle.play();
    showMeter();
    if (!patchFill(collision, *foam)) return;

    finishPatchTool(*this, *shampoo, shampoo->child(1), dropSound.get());
    pour.stop();
    bottle.stop();
    startSequence(showerCome2(), "showerCome2");
}

vel::Routine level3::showerCome2() {
    co_await vel::seconds(0.8f);
    if (inScene({"level0", "level1", "level2"}) && isMaskTurn) {
        slideTray(*group1, 0.0f);
        co_await vel::seconds(1.5f);
    }
    offerTool(*shower2, true);
    // Armed to shrink away: the next enabling of each pulse takes the patch to scale 0.
    forEachPatch(*foam, [](vel::GameObject& patch) {
        setBoxCollider(patch, true);
        ScaleHelper2& pulse = patch.require<ScaleHelper2>();
        pulse.setEnabled(false);
        pulse.FinalScale = {0, 0, 0};
        pulse.easeType = vel::Ease::easeInSine;
        pulse.time = 0.8f;
    });
}

void level3::showerRub2(vel::GameObject& collision) {
    if (!showerSound->isPlaying()) {
        showerSound->play();
        bubbles->play();
    }
    showMeter();
    bool complete = patchFill(collision, *foam);
    setOpacity(*this, *waterDrops, statusSlider->value);
    if (!complete) return;

    retireTool(*shower2);
    shower2->child(0).setActive(false);
    sendHome(*shower2, kHomeSlow.ease, kHomeSlow.time);
    foam->setActive(false);
    resetAndHideMeter();
    // Any alpha of 1 or more draws fully opaque.
    setOpacity(*this, *waterDrops, 255.0f);
    completionFeedback(false, showerSound.get(), bubbles.get());
    hideRays(kRaysAway);
    eyeBlink2->setActive(false);
    if (isMaskTurn && !inScene({"level5"})) {
        foam2->setActive(false);
        isMaskTurn = false;
        startSequence(dryerBlink(), "dryerBlink");
    } else {
        startSequence(towelBlink(), "towelBlink");
    }
}
