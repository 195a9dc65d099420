// What pressing, releasing and touching with the spa tools does, by object name.

#include "level/drag_tool.hpp"
#include "level/level3.hpp"
#include "platform/fx/animator.hpp"
#include "stations/spa/spa_common.hpp"

using namespace velvetina;
using namespace velvetina::spa;

namespace {

using vel::GameObject;

void pulse(GameObject& tool, bool on) { tool.require<ScaleHelper2>().setEnabled(on); }
// Takes the sensor by position, as child 0. The shampoo keeps its collider on child 1, so its rows
// call setBoxCollider themselves.
void sensor(GameObject& tool, bool on) { setBoxCollider(tool.child(0), on); }
void scaleTo(GameObject& tool, float s) { tool.transform().setLocalScale({s, s, s}); }
// Adds to the current scale instead of setting it, so every growth needs an equal shrink later or
// the tool's size drifts.
void growBy(GameObject& tool, float d) { tool.transform().setLocalScale(tool.transform().localScale() + vel::Vec3{d, d, d}); }
void sprite(GameObject& object, bool shown) { object.require<vel::SpriteRenderer>().visible = shown; }

}  // namespace

// Pick-up and release rows work in pairs: what a pick-up switches on for the time in hand, such as
// a sensor or a target's collider, its release switches off. The contact rows at the end rely on
// this. Their begin rows name a tool's sensor and pass on the one patch it met, while the stay
// rows keep calling during a touch and pass nothing, as each has a single fixed target.
const ToolRows kSpaRows{
    // ---- pick-up ----
    press{"paste", [](level3& L, GameObject&) { L.pasteApplyFun(); }},
    pickup{"brushT", [](level3& L, GameObject& self) {
        L.showHand(*L.teeth, salon::kHandAbove);
        // The rubbing contact needs colliders at both ends, the teeth and the brush's sensor, so
        // the two go on together here and off together on release.
        setBoxCollider(*L.teeth, true);
        sensor(self, true);
        pulse(self, false);
        scaleTo(self, 1.1f);
        self.require<vel::SpriteRenderer>().setSprite(L.brushT2);
        // In hand the brush shows brushT2 without child 1; the release row puts back brushT1 with
        // child 1. Sprite and child have to change together.
        self.child(1).setActive(false);
    }},
    pickup{"soap", [](level3& L, GameObject& self) {
        L.eyeBlink2->setActive(true);
        L.showHand(*L.headCollider, salon::kHandAbove);
        sensor(self, true);
        scaleTo(self, 1.1f);
        pulse(self, false);
    }},
    pickup{"shower2", [](level3& L, GameObject& self) {
        L.showHand(*L.headCollider, salon::kHandAbove);
        // The whole child is activated here, not just a collider as with the soap, so everything
        // on it appears and goes with the grip.
        self.child(0).setActive(true);
        self.transform().setLocalScale({1.1f, 1.1f, 1.0f});
        pulse(self, false);
    }},
    pickup{"towel", [](level3& L, GameObject& self) {
        L.showHand(*L.headCollider, salon::kHandAbove);
        // Only the drawing is swapped, from the towel's sprite to child 0's. The towel object
        // stays active because the contact row matches it by its own name.
        sprite(self, false);
        sprite(self.child(0), true);
        // The towel and the dryer touch the head themselves, without a sensor child, so the head's
        // collider is what turns their rubbing on and off.
        setBoxCollider(*L.headCollider, true);
    }},
    pickup{"brushM", [](level3& L, GameObject& self) {
        L.eyeBlink2->setActive(true);
        L.showHand(*L.headCollider, salon::kHandAbove);
        sensor(self, true);
        pulse(self, false);
        // Relative, and undone by the -0.1 on release: a brush resting at scale 0.5 is held at 0.6
        // and returns to 0.5.
        growBy(self, 0.1f);
        self.transform().setLocalRotation(0.0f);
    }},
    pickup{"dryer", [](level3& L, GameObject& self) {
        L.showHand(*L.headCollider, salon::kHandAbove);
        pulse(self, false);
        setBoxCollider(*L.headCollider, true);
        L.eyeBlink2->setActive(true);
        scaleTo(self, 1.1f);
    }},
    pickup{"shampoo", [](level3& L, GameObject& self) {
        L.showHand(*L.headCollider, salon::kHandAbove);
        // The shampoo's children are used by position: 0 the particles, 1 the box collider, 2 the
        // animator. Reordering them in the scene would send these calls to the wrong object.
        setBoxCollider(self.child(1), true);
        scaleTo(self, 1.1f);
        pulse(self, false);
    }},

    // ---- release ----
    release{"brushT", [](level3& L, GameObject& self) {
        L.hideHand();
        pulse(self, true);
        setBoxCollider(*L.teeth, false);
        sensor(self, false);
        // The brush may be let go in the middle of a rub, so the sound and bubbles of the rubbing
        // are ended here.
        L.teetRubSound->stop();
        L.bubblesTeeth->stop();
        scaleTo(self, 1.0f);
        self.require<vel::SpriteRenderer>().setSprite(L.brushT1);
        self.child(1).setActive(true);
    }},
    release{"soap", [](level3& L, GameObject& self) {
        L.hideHand();
        pulse(self, true);
        sensor(self, false);
        L.rubSound->stop();
        scaleTo(self, 1.0f);
    }},
    release{"shower2", [](level3& L, GameObject& self) {
        L.hideHand();
        self.child(0).setActive(false);
        pulse(self, true);
        L.showerSound->stop();
        L.bubbles->stop();
        scaleTo(self, 1.0f);
    }},
    release{"towel", [](level3& L, GameObject& self) {
        L.hideHand();
        sprite(self, true);
        sprite(self.child(0), false);
        pulse(self, true);
        setBoxCollider(*L.headCollider, false);
        L.eyeBlink2->setActive(false);
        L.rubSound->stop();
    }},
    release{"brushM", [](level3& L, GameObject& self) {
        L.hideHand();
        pulse(self, true);
        sensor(self, false);
        self.child(1).require<vel::ParticleSystem>().stop();
        growBy(self, -0.1f);
        L.rubSound->stop();
        // Tilts the brush back to 46 degrees; the pick-up row set it to 0 for use.
        self.transform().setLocalRotation(46.0f);
    }},
    release{"dryer", [](level3& L, GameObject& self) {
        L.hideHand();
        self.child(0).require<vel::ParticleSystem>().stop();
        setBoxCollider(*L.headCollider, false);
        L.dryerSound->stop();
        pulse(self, true);
        scaleTo(self, 1.0f);
        L.eyeBlink2->setActive(true);
        // Only these two scenes swap the hair object when the dryer is let go; elsewhere the hair
        // is left as it is.
        if (L.inScene({"level1", "level2"})) {
            L.hairDryer->setActive(false);
            L.hairSpa->setActive(true);
        }
    }},
    release{"shampoo", [](level3& L, GameObject& self) {
        L.hideHand();
        pulse(self, true);
        setBoxCollider(self.child(1), false);
        self.child(0).require<vel::ParticleSystem>().stop();
        L.dropSound->stop();
        // Goes to 0.35, where the other tools scaled with scaleTo return to 1; in hand, at 1.1,
        // the bottle is about three times as large.
        scaleTo(self, 0.35f);
        self.child(2).require<vel::Animator>().stop();
    }},

    // ---- contacts ----
    begin{"soapCollider", tag("mask"), [](level3& L, GameObject&, GameObject& other) { L.soapRub(other); }},
    begin{"showerCollider2", tag("mask"), [](level3& L, GameObject&, GameObject& other) { L.showerRub2(other); }},
    begin{"brushMCollider", tag("mask"), [](level3& L, GameObject&, GameObject& other) { L.maskApply(other); }},
    begin{"shampooCollider", tag("mask"), [](level3& L, GameObject&, GameObject& other) { L.shampooApply(other); }},
    stay{"teethCollider", "teeth", [](level3& L, GameObject&, GameObject&) { L.brushTRubbing(); }},
    stay{"towel", "headCollider", [](level3& L, GameObject&, GameObject&) { L.towelRub(); }},
    stay{"dryer", "headCollider", [](level3& L, GameObject&, GameObject&) { L.dryerRub(); }},
};
