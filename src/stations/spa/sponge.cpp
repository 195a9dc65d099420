/*
 * Washes and rinses a shared set of patches by switching their masks. The contact handlers go
 * through touchPatch, which counts the contact, turns the patch's collider off and moves the
 * meter; on the completing contact the handler retires its tool, puts all patches in their final
 * state and signals its step with next. spongeBlink arms the patches for the wash and showerBlink2
 * arms them again for the rinse. The rinsingMaskPatches_ flag tells the shower's contact row which
 * of two rinses is running.
 */
#include "stations/spa/sponge.hpp"

#include "level/tool_rows.hpp"
#include "platform/fx/animator.hpp"
#include "stations/spa/spa_common.hpp"
#include "stations/spa/spa_pieces.hpp"
#include "stations/spa/washing.hpp"

namespace velvetina::spa {

STATION_REGISTER(Sponge);

// Looked up through SpaShared on each call, so it follows foam when maskApply points that at the
// mask's layer.
vel::GameObject& Sponge::patches() { return piece(*level().part<SpaShared>().foam, pieces::kPatches); }

bool Sponge::touchPatch(vel::GameObject& patch, bool maskOn, int shortBy) {
    level3& L = level();
    vel::ParticleSystem& bubbles = *L.part<SpaShared>().bubbles;
    L.salon().countTouch();
    bubbles.play();
    bubbles.gameObject().transform().setPosition(patch.transform().position());
    // Passing the patch's own activeSelf leaves its visibility as it was. With the collider off, a
    // counted patch gives no more contacts until the patches are armed again.
    setMaskPatch(patch, patch.activeSelf(), maskOn, false);
    const int count = static_cast<int>(patches().childCount());
    salon().showMeter();
    L.statusSlider->setValue(L.statusSlider->value + 1.0f / static_cast<float>(count));
    // Completion rests on the whole number of touches, not on the slider's sum of fractions. With
    // 8 patches each touch adds 0.125 to the slider; shortBy 0 completes at the eighth touch,
    // shortBy 1 at the seventh.
    return L.salon().MaskCounter() >= count - shortBy;
}

vel::Routine Sponge::spongeBlink() {
    co_await vel::seconds(0.1f);
    level3& L = level();
    // No wait separates these calls, so the lather is not drawn before its masks have been
    // switched off.
    piece(*L.part<SpaShared>().foam, pieces::kLather).setActive(true);
    setMaskPatches(patches(), true, false, true);
    salon().offerTool(*sponge, true);
    // The rays circle the shampoo's slot where the scene has a bottle, else the sponge's own.
    vel::Ref<vel::GameObject>& bottle = L.part<Washing>().shampoo;
    vel::GameObject* slot = bottle ? bottle->parent() : sponge->parent();
    L.rays->setParent(slot);
    // Zeroed after setParent, because only then does the local position refer to the new slot.
    L.rays->transform().setLocalPosition({0, 0, 0});
}

void Sponge::spongeRub(vel::GameObject& collision) {
    level3& L = level();
    if (!L.rubSound->isPlaying()) L.rubSound->play();
    bool complete = touchPatch(collision, true, 0);
    // The drops fade as the meter rises: at 0.25 they are drawn at 0.75 opacity.
    forEachChild(*shampooDrops, [&](vel::GameObject& drop) { setOpacity(L, drop, 1.0f - L.statusSlider->value); });
    if (!complete) return;

    salon().retireTool(*sponge, &piece(*sponge, pieces::kSpongeSensor));
    // Patches and masks stay on so that the lather remains in view; only the colliders go off,
    // until the rinse arms them.
    setMaskPatches(patches(), true, true, false);
    forEachChild(*dust, [&](vel::GameObject& spot) { setOpacity(L, spot, 0.0f); });
    // Set to zero outright, since a sum of 1/N steps need not reach exactly 1.
    forEachChild(*shampooDrops, [&](vel::GameObject& drop) { setOpacity(L, drop, 0.0f); });
    salon().sendHome(*sponge, salon::kHomeQuick.ease, salon::kHomeQuick.time);
    salon().resetAndHideMeter();
    salon().completionFeedback(true, L.rubSound.get(), L.part<SpaShared>().bubbles.get());
    next(spongeDone);
}

void Sponge::shampooApplyOld(vel::GameObject& collision) {
    level3& L = level();
    Washing& washing = L.part<Washing>();
    vel::GameObject& shampoo = *washing.shampoo;
    // The guard keeps the sound from restarting on each contact; the eye blink is switched on
    // along with it.
    if (!washing.dropSound->isPlaying()) {
        washing.dropSound->play();
        L.eyeBlink2->setActive(true);
    }
    vel::ParticleSystem& pour = piece<vel::ParticleSystem>(shampoo, pieces::kShampooPour);
    vel::Animator& bottle = piece<vel::Animator>(shampoo, pieces::kShampooBottle);
    pour.play();
    bottle.play();
    if (!touchPatch(collision, true, 0)) return;

    salon().retireTool(shampoo, &piece(shampoo, pieces::kShampooSensor));
    setMaskPatches(patches(), true, true, false);
    scaleTo(shampoo, 1.0f);
    salon().sendHome(shampoo, salon::kHomeQuick.ease, salon::kHomeQuick.time);
    salon().resetAndHideMeter();
    salon().completionFeedback(true, washing.dropSound.get(), L.part<SpaShared>().bubbles.get());
    // The pour and the bottle animation are stopped here because completionFeedback is handed just
    // the sound and the bubbles.
    pour.stop();
    salon().hideRays(salon::kRaysAway);
    bottle.stop();
    next(maskPatchShampooDone);
}

// In the mask turn the tray first slides back to x 0, so the shower is offered after 1.8 s instead
// of 1 s.
vel::Routine Sponge::showerBlink2() {
    level3& L = level();
    if (L.part<SpaShared>().isMaskTurn) {
        slideTray(*L.group1, 0.0f);
        co_await vel::seconds(0.8f);
    }
    co_await vel::seconds(1.0f);
    vel::GameObject& shower = *L.part<Washing>().shower2;
    salon().offerTool(shower, true);
    // The masks start on and the colliders come back, since the rinse needs a contact per patch to
    // switch each mask off.
    setMaskPatches(patches(), true, true, true);
    rinsingMaskPatches_ = true;
}

void Sponge::showerApply2(vel::GameObject& collision) {
    level3& L = level();
    SpaShared& spa = L.part<SpaShared>();
    Washing& washing = L.part<Washing>();
    vel::GameObject& shower = *washing.shower2;
    if (!washing.showerSound->isPlaying()) washing.showerSound->play();
    vel::ParticleSystem& water = piece<vel::ParticleSystem>(shower, pieces::kShowerWater);
    water.play();
    // The rinse completes one patch early: the last but one.
    bool complete = touchPatch(collision, false, 1);
    // The water drops fade in with the meter. With 10 patches the rinse ends on the ninth touch at
    // about 0.9, hence the separate step to full opacity below.
    setOpacity(L, *spa.waterDrops, L.statusSlider->value);
    if (!complete) return;

    // Once this is cleared, shower contacts go to Washing::showerRub2 again.
    rinsingMaskPatches_ = false;
    vel::GameObject& sensor = piece(shower, pieces::kShowerSensor);
    salon().retireTool(shower, &sensor);
    sensor.setActive(false);
    // Hides all patches at once, which also covers the one the rinse did not wait for.
    setMaskPatches(patches(), false, false, false);
    setOpacity(L, *spa.waterDrops, 255.0f);  // any alpha of 1 or more draws fully opaque
    scaleTo(shower, 1.0f);
    salon().sendHome(shower, salon::kHomeQuick.ease, salon::kHomeQuick.time);
    piece(*spa.foam, pieces::kLather).setActive(false);
    water.stop();
    salon().resetAndHideMeter();
    salon().completionFeedback(true, washing.showerSound.get(), spa.bubbles.get());
    L.eyeBlink2->setActive(false);
    salon().hideRays(salon::kRaysAway);
    // The flag is read but not cleared, so a towel that follows still counts as the mask's.
    next(spa.isMaskTurn ? maskPatchMaskRinseDone : maskPatchRinseDone);
}

namespace {

using vel::GameObject;

// The sensor is on while the sponge is held and off at rest; the pulse is the reverse, drawing the
// eye to a sponge that waits.
const ToolRows kSpongeRows{
    pickup{"sponge", [](level3& L, GameObject& self) {
        L.salon().showHand(*L.headCollider, salon::kHandAbove);
        setSensor(self, true);
        setPulse(self, false);
    }},
    release{"sponge", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        setPulse(self, true);
        setSensor(self, false);
        L.rubSound->stop();
    }},
    begin{"spongeCollider", tag("mask"),
          [](level3& L, GameObject&, GameObject& other) { L.part<Sponge>().spongeRub(other); }},
};
const ToolRowsRegistration kSpongeRowsRegistration{kSpongeRows};

}  // namespace

}  // namespace velvetina::spa
