/*
 * Runs the towel, the mask brush and the dryer. Towel and dryer are rub tools: picking them up
 * switches on the head collider, and each stay contact fills the meter, whose value also fades out
 * the water drops. The brush paints the patches of foam2 one contact at a time. It also changes
 * shared state for later stations: brushMBlink sets isMaskTurn and maskApply points foam at the
 * mask's layer, so the next rinse works on the mask and a later towel signals a different step.
 */
#include "stations/spa/towel_mask_dryer.hpp"

#include "level/tool_rows.hpp"
#include "stations/shared/doll_hair.hpp"
#include "stations/spa/spa_common.hpp"
#include "stations/spa/spa_pieces.hpp"

#include <optional>

namespace velvetina::spa {

STATION_REGISTER(TowelMaskDryer);

vel::Routine TowelMaskDryer::towelBlink() {
    co_await vel::seconds(1.0f);
    salon().offerTool(*towel, false);
}

void TowelMaskDryer::towelRub() {
    level3& L = level();
    SpaShared& spa = L.part<SpaShared>();
    L.salon().countTouch();
    if (!L.rubSound->isPlaying()) L.rubSound->play();
    salon().showMeter();
    bool complete = salon().rubFill(salon::kRubRate);
    // The face dries as the meter fills: at 0.7 the drops are left at 0.3 opacity.
    setOpacity(L, *spa.waterDrops, 1.0f - L.statusSlider->value);
    if (!complete) return;

    finishRubTool(L, *towel, *L.headCollider);
    setOpacity(L, *spa.waterDrops, 0.0f);
    // Undoes the picture swap of the pick-up row, because the release row does not run once the
    // towel is retired.
    towel->require<vel::SpriteRenderer>().visible = true;
    piece<vel::SpriteRenderer>(*towel, pieces::kTowelOpen).visible = false;
    salon().completionFeedback(true, L.rubSound.get());
    L.eyeBlink2->setActive(false);
    salon().hideRays(salon::kRaysAway);
    // A towel after the mask (the mask's turn still on) is the level's second towel.
    next(spa.isMaskTurn ? maskTowelDone : towelDone);
}

vel::Routine TowelMaskDryer::brushMBlink() {
    co_await vel::seconds(0.8f);
    // The extra wait is taken only if slideSpaTray returns true; otherwise the brush is offered
    // after 0.8 s.
    if (slideSpaTray(level(), script().number("maskTrayX"))) co_await vel::seconds(kTraySlideWait);
    level3& L = level();
    SpaShared& spa = L.part<SpaShared>();
    // The patches have to be active before the brush is offered, or its contacts would find
    // nothing to paint.
    piece(*spa.foam2, pieces::kPatches).setActive(true);
    salon().offerTool(*brushM, true);
    // The brush rests in its bowl, so the rays circle the slot that holds the bowl, or the bowl
    // itself where the level says so.
    vel::GameObject& holder = vel::need(brushM->parent(), "parent of brushM");
    L.rays->setParent(script().flag("maskRaysOnBowl") ? &holder : holder.parent());  // no slot: the scene root
    L.rays->transform().setLocalPosition({0, 0, 0});
    // Stays set beyond maskDone, because the rinse and the towel after it read it to choose their
    // steps.
    spa.isMaskTurn = true;
}

void TowelMaskDryer::maskApply(vel::GameObject& collision) {
    level3& L = level();
    SpaShared& spa = L.part<SpaShared>();
    // Sound and bubbles share one guard, so a quick run of contacts does not restart either of
    // them.
    if (!L.rubSound->isPlaying()) {
        L.rubSound->play();
        spa.bubbles->play();
    }
    salon().showMeter();
    bool complete = salon().patchFill(collision, piece(*spa.foam2, pieces::kPatches));
    // Done before the early return, so the patch that completes the mask gets its gloss too.
    piece(collision, pieces::kGloss).setActive(true);
    if (!complete) return;

    // Leaves every patch with its gloss on, whether or not a contact reached it.
    forEachChild(piece(*spa.foam2, pieces::kPatches), [](vel::GameObject& patch) { piece(patch, pieces::kGloss).setActive(true); });
    finishPatchTool(L, *brushM, piece(*brushM, pieces::kMaskBrushSensor), L.rubSound.get());
    growBy(*brushM, -0.1f);  // undoes the pick-up, as the release of a retired tool does not run
    // The same resting angle as in the brush's release row; the two have to change together.
    brushM->transform().setLocalRotation(46.0f);
    // The rinse that follows works on the mask patches.
    spa.foam = spa.foam2;
    next(maskDone);
}

vel::Routine TowelMaskDryer::dryerBlink() {
    co_await vel::seconds(1.0f);
    if (slideSpaTray(level(), script().number("dryerTrayX"))) co_await vel::seconds(kTraySlideWait);
    salon().offerTool(*dryer, false);
}

void TowelMaskDryer::dryerRub() {
    level3& L = level();
    SpaShared& spa = L.part<SpaShared>();
    if (!dryerSound->isPlaying()) dryerSound->play();
    bool onHair = script().flag("dryerOnHair");
    // hairDryer is used only where the level sets dryerOnHair, so a level without that flag does
    // not need the layer.
    if (onHair) hairDryer->setActive(true);
    salon().showMeter();
    bool complete = salon().rubFill(salon::kRubRate);
    vel::ParticleSystem& hotAir = piece<vel::ParticleSystem>(*dryer, pieces::kHotAir);
    hotAir.play();
    setOpacity(L, *spa.waterDrops, 1.0f - L.statusSlider->value);
    if (!complete) return;

    finishRubTool(L, *dryer, *L.headCollider);
    // The closing value is set outright, so that no trace of the drops depends on where the meter
    // stopped.
    setOpacity(L, *spa.waterDrops, 0.0f);
    salon().completionFeedback(true, dryerSound.get());
    if (onHair) hairDryer->setActive(false);
    hotAir.stop();
    salon().hideRays(salon::kRaysAway);
    L.eyeBlink2->setActive(false);
    next(dryerDone);
}

namespace {

using vel::GameObject;

TowelMaskDryer& stationOf(level3& L) { return L.part<TowelMaskDryer>(); }

const ToolRows kTowelMaskDryerRows{
    pickup{"towel", [](level3& L, GameObject& self) {
        L.salon().showHand(*L.headCollider, salon::kHandAbove);
        // Only the sprite is hidden. Deactivating the towel itself would take the open towel,
        // which is a piece of it, off the screen as well.
        showSprite(self, false);
        showSprite(piece(self, pieces::kTowelOpen), true);
        // Without the head collider no stay contact arises, so towelRub runs only after a pick-up
        // has switched it on.
        setBoxCollider(*L.headCollider, true);
    }},
    pickup{"brushM", [](level3& L, GameObject& self) {
        L.eyeBlink2->setActive(true);
        L.salon().showHand(*L.headCollider, salon::kHandAbove);
        setSensor(self, true);
        setPulse(self, false);
        // growBy is relative, so each pick-up must be undone exactly once, by the release row or
        // at the end of maskApply. Undoing it twice would leave the brush 0.1 smaller each time.
        growBy(self, 0.1f);
        self.transform().setLocalRotation(0.0f);
    }},
    pickup{"dryer", [](level3& L, GameObject& self) {
        L.salon().showHand(*L.headCollider, salon::kHandAbove);
        setPulse(self, false);
        setBoxCollider(*L.headCollider, true);
        L.eyeBlink2->setActive(true);
        scaleTo(self, 1.1f);
    }},
    release{"towel", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        showSprite(self, true);
        showSprite(piece(self, pieces::kTowelOpen), false);
        setPulse(self, true);
        setBoxCollider(*L.headCollider, false);
        L.eyeBlink2->setActive(false);
        L.rubSound->stop();
    }},
    release{"brushM", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        setPulse(self, true);
        setSensor(self, false);
        piece<vel::ParticleSystem>(self, pieces::kMaskDrips).stop();
        growBy(self, -0.1f);
        L.rubSound->stop();
        self.transform().setLocalRotation(46.0f);
    }},
    release{"dryer", [](level3& L, GameObject& self) {
        TowelMaskDryer& S = stationOf(L);
        L.salon().hideHand();
        piece<vel::ParticleSystem>(self, pieces::kHotAir).stop();
        setBoxCollider(*L.headCollider, false);
        S.dryerSound->stop();
        setPulse(self, true);
        scaleTo(self, 1.0f);
        L.eyeBlink2->setActive(true);
        if (L.script().flag("dryerOnHair")) {
            // The next rub shows this layer again, as dryerRub activates it on each contact.
            S.hairDryer->setActive(false);
            L.part<DollHair>().hairSpa->setActive(true);
        }
    }},
    begin{"brushMCollider", tag("mask"),
          [](level3& L, GameObject&, GameObject& other) { stationOf(L).maskApply(other); }},
    stay{"towel", "headCollider", [](level3& L, GameObject&, GameObject&) { stationOf(L).towelRub(); }},
    stay{"dryer", "headCollider", [](level3& L, GameObject&, GameObject&) { stationOf(L).dryerRub(); }},
};
const ToolRowsRegistration kTowelMaskDryerRowsRegistration{kTowelMaskDryerRows};

}  // namespace

}  // namespace velvetina::spa
