/*
 * Cleans the teeth in two stages, each offered by its own delayed routine. A press on the tube
 * starts pasteApply, which plays an animation and signals its step after a fixed wait. The brush
 * works through stay contacts instead: each one adds to the meter in brushTRubbing until it is
 * full. The teeth's collider is switched on at pick-up and off at release, so the brush has
 * nothing to rub before it is held.
 */
#include "stations/spa/teeth.hpp"

#include "level/tool_rows.hpp"
#include "platform/fx/animator.hpp"
#include "stations/spa/spa_common.hpp"
#include "stations/spa/spa_pieces.hpp"

namespace velvetina::spa {

STATION_REGISTER(Teeth);

vel::Routine Teeth::pasteBlink() {
    co_await vel::seconds(0.1f);
    salon().offerTool(*paste, true);
}

// The press row is a plain call and cannot wait, so the timed part is handed to the level as a
// sequence.
void Teeth::pasteApplyFun() { level().startSequence(pasteApply(), "pasteApply"); }

vel::Routine Teeth::pasteApply() {
    // The tube is retired at once, so a second tap in the same frame finds it stopped.
    salon().retireTool(*paste);
    level().group2->require<vel::Animator>().play("pasteApply");
    // This fixed wait, not the end of the animation, decides when the feedback and the next step
    // come; a longer animation needs a longer wait.
    co_await vel::seconds(2.0f);
    salon().completionFeedback(false);
    salon().hideRays(salon::kRaysAway);
    next(toothpasteDone);
}

vel::Routine Teeth::brushTBlink() {
    co_await vel::seconds(1.0f);
    salon().offerTool(*brushT, false);
}

void Teeth::brushTRubbing() {
    level3& L = level();
    if (!teetRubSound->isPlaying()) teetRubSound->play();
    bubblesTeeth->play();
    salon().showMeter();
    bool complete = salon().rubFill(salon::kRubRate);
    vel::GameObject& pasteOnBrush = piece(*brushT, pieces::kPasteOnBrush);
    // The pick-up row deactivates the paste piece, so the fade shows when the brush is put down:
    // at a meter of 0.25 the paste comes back at 0.75 opacity.
    setOpacity(L, pasteOnBrush, 1.0f - L.statusSlider->value);
    if (!complete) return;

    finishRubTool(L, *brushT, *teeth);
    teeth->setActive(false);
    setOpacity(L, pasteOnBrush, 0.0f);
    // The release row does not run for a retired tool, so the resting picture is restored here.
    brushT->require<vel::SpriteRenderer>().setSprite(brushT1);
    salon().completionFeedback(false, teetRubSound.get(), bubblesTeeth.get());
    salon().hideRays(salon::kRaysBelow);
    next(toothbrushDone);
}

namespace {

using vel::GameObject;

Teeth& teethOf(level3& L) { return L.part<Teeth>(); }

const ToolRows kTeethRows{
    press{"paste", [](level3& L, GameObject&) { teethOf(L).pasteApplyFun(); }},
    pickup{"brushT", [](level3& L, GameObject& self) {
        Teeth& T = teethOf(L);
        L.salon().showHand(*T.teeth, salon::kHandAbove);
        setBoxCollider(*T.teeth, true);
        setSensor(self, true);
        setPulse(self, false);
        scaleTo(self, 1.1f);
        self.require<vel::SpriteRenderer>().setSprite(T.brushT2);
        piece(self, pieces::kPasteOnBrush).setActive(false);
    }},
    release{"brushT", [](level3& L, GameObject& self) {
        Teeth& T = teethOf(L);
        L.salon().hideHand();
        setPulse(self, true);
        setBoxCollider(*T.teeth, false);
        setSensor(self, false);
        T.teetRubSound->stop();
        T.bubblesTeeth->stop();
        scaleTo(self, 1.0f);
        self.require<vel::SpriteRenderer>().setSprite(T.brushT1);
        piece(self, pieces::kPasteOnBrush).setActive(true);
    }},
    stay{"teethCollider", "teeth", [](level3& L, GameObject&, GameObject&) { teethOf(L).brushTRubbing(); }},
};
const ToolRowsRegistration kTeethRowsRegistration{kTeethRows};

}  // namespace

}  // namespace velvetina::spa
