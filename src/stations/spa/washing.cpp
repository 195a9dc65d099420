/*
 * Lathers the patches of foam with soap or shampoo and rinses them off again. soapRub and
 * shampooApply hand each contact to patchFill and finish their tool once it reports the fill
 * complete. showerCome2 then arms the same patches to shrink, and showerRub2 goes through them a
 * second time. As foam may by then be the mask's layer, one rinse serves both cases and isMaskTurn
 * picks the step to signal. The contact rows send the shower to Sponge instead while that
 * station's rinse is running.
 */
#include "stations/spa/washing.hpp"

#include "level/tool_rows.hpp"
#include "platform/fx/animator.hpp"
#include "stations/spa/spa_common.hpp"
#include "stations/spa/spa_pieces.hpp"
#include "stations/spa/sponge.hpp"

namespace velvetina::spa {

namespace {
constexpr float kSoapAtRest = 1.0f;      // the soap's scale in its slot
constexpr float kShampooAtRest = 0.35f;  // the bottle's scale in its slot (it grows when picked up)
}  // namespace

STATION_REGISTER(Washing);

vel::Routine Washing::soapBlink() {
    co_await vel::seconds(0.1f);
    // The patches must be active before the tool is offered, since they are what its contacts hit.
    piece(*level().part<SpaShared>().foam, pieces::kPatches).setActive(true);
    salon().offerTool(*soap, true);
}

vel::Routine Washing::shampooBlink() {
    co_await vel::seconds(0.1f);
    piece(*level().part<SpaShared>().foam, pieces::kPatches).setActive(true);
    salon().offerTool(*shampoo, true);
}

void Washing::soapRub(vel::GameObject& collision) {
    SpaShared& spa = level().part<SpaShared>();
    // One guard starts both sound and bubbles, so contacts in quick succession do not restart
    // them.
    if (!level().rubSound->isPlaying()) {
        level().rubSound->play();
        spa.bubbles->play();
    }
    salon().showMeter();
    // Contacts return here until the fill is complete; the lines below run for the completing one.
    if (!salon().patchFill(collision, piece(*spa.foam, pieces::kPatches))) return;

    finishPatchTool(level(), *soap, piece(*soap, pieces::kSoapSensor), level().rubSound.get());
    scaleTo(*soap, kSoapAtRest);  // home at its resting size, not the picked-up one
    next(soapDone);
}

void Washing::shampooApply(vel::GameObject& collision) {
    SpaShared& spa = level().part<SpaShared>();
    if (!dropSound->isPlaying()) {
        dropSound->play();
        // The shampoo's pick-up row leaves the eye blink alone, unlike the soap's, so it is
        // switched on with the first drops.
        level().eyeBlink2->setActive(true);
        spa.bubbles->play();
    }
    vel::ParticleSystem& pour = piece<vel::ParticleSystem>(*shampoo, pieces::kShampooPour);
    vel::Animator& bottle = piece<vel::Animator>(*shampoo, pieces::kShampooBottle);
    pour.play();
    bottle.play();
    salon().showMeter();
    if (!salon().patchFill(collision, piece(*spa.foam, pieces::kPatches))) return;

    finishPatchTool(level(), *shampoo, piece(*shampoo, pieces::kShampooSensor), dropSound.get());
    scaleTo(*shampoo, kShampooAtRest);
    // The release row stops the pour and the bottle when the shampoo is put down early; it does
    // not run for a retired tool, so both are stopped here too.
    pour.stop();
    bottle.stop();
    next(shampooDone);
}

vel::Routine Washing::showerCome2() {
    co_await vel::seconds(0.8f);
    // Some levels bring the spa tray back before the mask is rinsed.
    if (level().part<SpaShared>().isMaskTurn && slideSpaTray(level(), script().number("maskRinseTrayX"))) {
        co_await vel::seconds(kTraySlideWait);
    }
    // No wait follows before the patches are armed, so no shower contact can meet a patch that
    // still has its old pulse settings.
    salon().offerTool(*shower2, true);
    // Armed to shrink away: the next enabling of each pulse takes the patch to scale 0.
    forEachPatch(*level().part<SpaShared>().foam, [](vel::GameObject& patch) {
        // The rinse needs contacts from the patches again, whatever state the fill left their
        // colliders in.
        setBoxCollider(patch, true);
        ScaleHelper2& pulse = patch.require<ScaleHelper2>();
        // The pulse acts when it is enabled, so one left on would not start again with the new
        // target.
        pulse.setEnabled(false);
        pulse.FinalScale = {0, 0, 0};
        pulse.easeType = vel::Ease::easeInSine;
        pulse.time = 0.8f;
    });
}

void Washing::showerRub2(vel::GameObject& collision) {
    level3& L = level();
    SpaShared& spa = L.part<SpaShared>();
    if (!showerSound->isPlaying()) {
        showerSound->play();
        spa.bubbles->play();
    }
    salon().showMeter();
    // The same call as for the soap. The effect differs because showerCome2 has set each pulse to
    // end at scale 0.
    bool complete = salon().patchFill(collision, piece(*spa.foam, pieces::kPatches));
    // Placed before the early return so the drops follow the meter on each contact: at 0.4 they
    // are drawn at 0.4 opacity.
    setOpacity(L, *spa.waterDrops, L.statusSlider->value);
    if (!complete) return;

    salon().retireTool(*shower2);
    piece(*shower2, pieces::kShowerSensor).setActive(false);
    scaleTo(*shower2, 1.0f);  // home at its resting size: a retired tool's release does not run
    salon().sendHome(*shower2, salon::kHomeSlow.ease, salon::kHomeSlow.time);
    // In the mask turn this is the mask's layer, because maskApply has pointed foam at it.
    spa.foam->setActive(false);
    salon().resetAndHideMeter();
    // Any alpha of 1 or more draws fully opaque.
    setOpacity(L, *spa.waterDrops, 255.0f);
    salon().completionFeedback(false, showerSound.get(), spa.bubbles.get());
    salon().hideRays(salon::kRaysAway);
    L.eyeBlink2->setActive(false);
    // The first rinse ends here and leaves the mask's layer and flag untouched.
    if (!spa.isMaskTurn) return next(rinseDone);
    // The mask rinse ends the mask's turn, unless the level still needs it (a second towel).
    if (!script().flag("keepsMaskTurn")) {
        spa.foam2->setActive(false);
        spa.isMaskTurn = false;
    }
    next(maskRinseDone);
}

namespace {

using vel::GameObject;

Washing& washingOf(level3& L) { return L.part<Washing>(); }

const ToolRows kWashingRows{
    pickup{"soap", [](level3& L, GameObject& self) {
        L.eyeBlink2->setActive(true);
        L.salon().showHand(*L.headCollider, salon::kHandAbove);
        setSensor(self, true);
        scaleTo(self, 1.1f);
        setPulse(self, false);
    }},
    pickup{"shower2", [](level3& L, GameObject& self) {
        L.salon().showHand(*L.headCollider, salon::kHandAbove);
        // Both rinses leave this piece inactive when they end, and so does the release row, so
        // each pick-up has to activate it again.
        piece(self, pieces::kShowerSensor).setActive(true);
        setSensor(self, true);  // the mask-patch rinse leaves it off at its end
        self.transform().setLocalScale({1.1f, 1.1f, 1.0f});
        setPulse(self, false);
    }},
    pickup{"shampoo", [](level3& L, GameObject& self) {
        L.salon().showHand(*L.headCollider, salon::kHandAbove);
        // The shampoo's sensor stays active and only its collider is switched, whereas the
        // shower's sensor is activated and deactivated as a whole.
        setBoxCollider(piece(self, pieces::kShampooSensor), true);
        scaleTo(self, 1.1f);
        setPulse(self, false);
    }},
    release{"soap", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        setPulse(self, true);
        setSensor(self, false);
        L.rubSound->stop();
        scaleTo(self, 1.0f);
    }},
    release{"shower2", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        piece(self, pieces::kShowerSensor).setActive(false);
        setPulse(self, true);
        // Sound and bubbles stop together, because showerRub2 starts the bubbles only when it
        // finds the sound silent.
        washingOf(L).showerSound->stop();
        L.part<SpaShared>().bubbles->stop();
        scaleTo(self, 1.0f);
    }},
    release{"shampoo", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        setPulse(self, true);
        setBoxCollider(piece(self, pieces::kShampooSensor), false);
        piece<vel::ParticleSystem>(self, pieces::kShampooPour).stop();
        washingOf(L).dropSound->stop();
        // Back to 0.35, the size in the slot, from the 1.1 of the pick-up; shampooApply does the
        // same on completion.
        scaleTo(self, kShampooAtRest);
        piece<vel::Animator>(self, pieces::kShampooBottle).stop();
    }},
    begin{"soapCollider", tag("mask"), [](level3& L, GameObject&, GameObject& other) { washingOf(L).soapRub(other); }},
    // After the sponge, the shower rinses the mask patches it prepared.
    begin{"showerCollider2", tag("mask"),
          [](level3& L, GameObject&, GameObject& other) {
              // Asked on each contact, so a contact reaches exactly one of the rinses and the
              // route changes back as soon as showerApply2 clears its flag.
              if (L.part<Sponge>().rinsingMaskPatches()) return L.part<Sponge>().showerApply2(other);
              washingOf(L).showerRub2(other);
          }},
    begin{"shampooCollider", tag("mask"),
          [](level3& L, GameObject&, GameObject& other) { washingOf(L).shampooApply(other); }},
};
const ToolRowsRegistration kWashingRowsRegistration{kWashingRows};

}  // namespace

}  // namespace velvetina::spa
