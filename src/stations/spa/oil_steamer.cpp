/*
 * Runs three spa steps in turn on one shared meter: oiling, massaging the oil in by hand, and
 * steaming. The tool rows at the end turn presses, releases and contacts into calls on the
 * station. Bottle on film runs oilRub and film on head runs oilRubWithHand, both filling the meter
 * on contact, while holding the steamer only sets a flag that update reads every frame. Each step
 * closes by taking its tool out of use, emptying the meter and calling next, and the waiting
 * sequences (oilBlink, handIndiOil, steamerIndi) make the tool of a step usable.
 */
#include "stations/spa/oil_steamer.hpp"

#include "level/drag_tool.hpp"
#include "level/tool_rows.hpp"
#include "platform/fx/animator.hpp"
#include "platform/tween/tweens.hpp"
#include "stations/spa/spa_common.hpp"
#include "stations/spa/spa_pieces.hpp"
#include "stations/spa/washing.hpp"

namespace velvetina::spa {

STATION_REGISTER(OilSteamer);

namespace {

// Where the steamer stands while it works, and where it leaves to (its parent's space).
constexpr vel::Vec3 kSteamerAtFace{-5.66f, 2.52f, 0};
// Same x as kSteamerAtFace, so the steamer leaves along y alone, 9.45 units in kSteamerSlide
// seconds.
constexpr vel::Vec3 kSteamerAway{-5.66f, 11.97f, 0};
constexpr float kSteamerSlide = 0.4f;

void moveSteamer(vel::GameObject& steamer, vel::Vec3 to) {
    vel::tween::moveLocal(steamer, to, kSteamerSlide).ease(vel::Ease::easeInCubic).local();
}

}  // namespace

vel::Routine OilSteamer::oilBlink() {
    co_await vel::seconds(0.7f);
    // Some levels bring the spa tray back for the oil first.
    if (std::optional<float> x = script().number("oilTrayX")) {
        float time = script().number("oilExtraWait").value_or(kTraySlideWait);
        // One time drives both the slide and the wait, so the bottle is offered as the tray
        // arrives: with the default, 0.7 + 1.5 = 2.2 s after the sequence starts.
        slideTray(*level().group1, *x, time);
        co_await vel::seconds(time);
    }
    salon().offerTool(*oil, true);
}

void OilSteamer::oilRub() {
    level3& L = level();
    vel::SoundSource& drip = *L.part<Washing>().dropSound;
    // Contact calls this again and again, so the sound doubles as the mark that dripping has
    // begun. The release row stops both sound and bottle animation, which lets the next contact
    // start them together.
    if (!drip.isPlaying()) {
        drip.play();
        piece<vel::Animator>(*oil, pieces::kOilBottle).play();
    }
    piece<vel::ParticleSystem>(*oil, pieces::kOilDrip).play();
    salon().showMeter();
    bool complete = salon().rubFill(salon::kRubRate);
    float shown = L.statusSlider->value;
    forEachChild(*oilDrops, [&](vel::GameObject& drop) { setOpacity(L, drop, shown); });
    if (!complete) return;

    setBoxCollider(*L.headCollider, false);
    salon().retireTool(*oil);
    // Undoes the 1.1 set by the pick-up row, since the step can complete while the bottle is still
    // in hand.
    scaleTo(*oil, 1.0f);
    salon().sendHome(*oil, salon::kHomeQuick.ease, salon::kHomeQuick.time);
    salon().resetAndHideMeter();
    // Full opacity is set outright, whatever value the meter finished on, because the massage
    // fades the drops from 1 downwards as its own meter fills.
    forEachChild(*oilDrops, [&](vel::GameObject& drop) { setOpacity(L, drop, 1.0f); });
    piece<vel::ParticleSystem>(*oil, pieces::kOilDrip).stop();
    piece<vel::Animator>(*oil, pieces::kOilBottle).stop();
    salon().completionFeedback(false, &drip);
    salon().hideRays(salon::kRaysAway);
    next(oilDone);
}

vel::Routine OilSteamer::handIndiOil() {
    co_await vel::seconds(0.8f);
    level3& L = level();
    setBoxCollider(*oilLayer, true);
    oilLayer->require<level3DragTool>().isStop = false;
    // The film is held in place, so it needs a body of its own to touch the head.
    vel::PhysicsBody* body = oilLayer->getComponent<vel::PhysicsBody>();
    if (!body) body = &oilLayer->addComponent<vel::PhysicsBody>();
    // Without this the new body would pull the film down off the head.
    body->gravityScale = 0;
    salon().showHand(*L.headCollider, salon::kHandAbove);
    L.salon().restartCount();
}

// Runs on each contact of the held film with the head. Opacities are worked out afresh from the
// meter, but sizes change by a fixed step per call and add up: 100 calls take 0.1 off a drop's x
// and y scale and, in a healing level, add 0.6 to the film's.
void OilSteamer::oilRubWithHand() {
    level3& L = level();
    L.salon().countTouch();
    if (!L.rubSound->isPlaying()) L.rubSound->play();
    salon().showMeter();
    bool complete = salon().rubFill(salon::kRubRate);
    float meter = L.statusSlider->value;
    forEachChild(*oilDrops, [&](vel::GameObject& drop) {
        setOpacity(L, drop, 1.0f - meter);
        drop.transform().setLocalScale(drop.transform().localScale() - vel::Vec3{0.001f, 0.001f, 0});
    });
    bool heals = script().flag("massageHealsHair");
    if (heals) {
        setOpacity(L, *damageHair, 1.0f - meter);
        oilLayer->transform().setLocalScale(oilLayer->transform().localScale() + vel::Vec3{0.006f, 0.006f, 0});
    }
    // The film shows while the oil spreads, then soaks in.
    setOpacity(L, *oilLayer, L.fillValue < 0.5f ? meter : 1.0f - meter);
    if (!complete) return;

    // Both ends of the contact go off first, so the finished massage is not called again by the
    // same touch.
    setBoxCollider(*L.headCollider, false);
    setBoxCollider(*oilLayer, false);
    oilLayer->require<level3DragTool>().isStop = true;
    oilLayer->setActive(false);
    salon().resetAndHideMeter();
    // Set to exactly 0 so that no faint trace stays if the meter completed just short of 1.
    if (heals) setOpacity(L, *damageHair, 0.0f);
    forEachChild(*oilDrops, [&](vel::GameObject& drop) { setOpacity(L, drop, 0.0f); });
    salon().completionFeedback(false, L.rubSound.get());
    salon().hideRays(salon::kRaysAway);
    next(oilHandDone);
}

vel::Routine OilSteamer::steamerIndi() {
    co_await vel::seconds(1.0f);
    moveSteamer(*steamer, kSteamerAtFace);
    // Twice the 0.4 s slide, so the hand is placed against a steamer that has already stopped.
    co_await vel::seconds(0.8f);
    salon().placeHand(*steamer, 0.5f, 0.0f);
    level3& L = level();
    vel::Vec3 at = L.handIndi->transform().position();
    // Shifts the hand by -0.5 in x from where placeHand left it, before it is shown.
    L.handIndi->transform().setPosition({at.x - 0.5f, at.y, at.z});
    L.handIndi->setActive(true);
    // No pulse and no rays: the hand shows the way.
    setBoxCollider(*steamer, true);
    steamer->require<level3DragTool>().isStop = false;
}

void OilSteamer::update() {
    if (!isSteamerWorking) return;
    vel::Slider& meter = *level().statusSlider;
    // Tested before the rise, so the frame that passes kSteamerDone still draws its value and the
    // next one ends the step. At 60 frames a second each frame adds 0.12 / 60 = 0.002.
    if (meter.value > kSteamerDone) {
        level().startSequence("steamerDone");
    } else {
        meter.gameObject().setActive(true);
        meter.setValue(meter.value + kSteamerFillPerSecond * level().engine().time().deltaTime);
    }
}

void OilSteamer::steamerWorkingFun() {
    salon().hideHand();
    isSteamerWorking = true;
    steamerSound->play();
    steamerParticle->play();
    // The shake loops without end, so every way out of the steaming has to stop the steamer's
    // tweens.
    vel::tween::shake(*steamer, {0, 0.01f, 0}, 0.3f).loop(vel::LoopType::loop);
}

// Pauses the step when the steamer is let go. The meter is left as it stands, so the next hold
// carries on: let go at 0.5, it has 0.47 left, or about 3.9 s.
void OilSteamer::steamerWorkingStopFun() {
    level3& L = level();
    isSteamerWorking = false;
    steamerParticle->stop();
    steamerSound->stop();
    L.handIndi->setActive(true);
    vel::tweens(L.engine()).stop(*steamer);
}

vel::Routine OilSteamer::steamerDone() {
    level3& L = level();
    // Cleared before the first wait, or the next frame's steamer meter would start this again.
    isSteamerWorking = false;
    // The shake must be stopped before moveSteamer below; stopping the steamer's tweens after it
    // would hit the slide away too.
    vel::tweens(L.engine()).stop(*steamer);
    L.statusSlider->setValue(0);
    L.statusSlider->gameObject().setActive(false);
    setBoxCollider(*steamer, false);
    steamer->require<level3DragTool>().isStop = true;
    salon().completionFeedback(false);
    salon().hideHand();
    steamerSound->stop();
    steamerParticle->stop();
    moveSteamer(*steamer, kSteamerAway);
    co_await vel::seconds(1.5f);
    next(steamDone);
}

namespace {

using vel::GameObject;

OilSteamer& stationOf(level3& L) { return L.part<OilSteamer>(); }

// The contacts depend on the pick-up rows: taking the bottle switches on the film's collider, and
// taking the film switches on the head's, which goes off again on release. A contact row can only
// fire while both of its colliders are on.
const ToolRows kOilSteamerRows{
    pickup{"oil", [](level3& L, GameObject& self) {
        L.salon().showHand(*L.headCollider, salon::kHandAbove);
        setBoxCollider(*stationOf(L).oilLayer, true);
        scaleTo(self, 1.1f);
    }},
    pickup{"oilLayer", [](level3& L, GameObject&) {
        L.salon().hideHand();
        setBoxCollider(*L.headCollider, true);
    }},
    hold{"steamer", [](level3& L, GameObject&) { stationOf(L).steamerWorkingFun(); }},
    release{"oil", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        setBoxCollider(*L.headCollider, false);
        setPulse(self, true);
        piece<vel::Animator>(self, pieces::kOilBottle).stop();
        piece<vel::ParticleSystem>(self, pieces::kOilDrip).stop();
        L.part<Washing>().dropSound->stop();
        scaleTo(self, 1.0f);
    }},
    release{"oilLayer", [](level3& L, GameObject&) {
        L.handIndi->setActive(true);
        setBoxCollider(*L.headCollider, false);
        L.rubSound->stop();
    }},
    release{"steamer", [](level3& L, GameObject&) { stationOf(L).steamerWorkingStopFun(); }},
    stay{"oil", "oilLayer", [](level3& L, GameObject&, GameObject&) { stationOf(L).oilRub(); }},
    stay{"oilLayer", "headCollider", [](level3& L, GameObject&, GameObject&) { stationOf(L).oilRubWithHand(); }},
};
// Has to stay below the table: objects in one source file are initialised in order, and this one
// is built from kOilSteamerRows.
const ToolRowsRegistration kOilSteamerRowsRegistration{kOilSteamerRows};

}  // namespace

}  // namespace velvetina::spa
