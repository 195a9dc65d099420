/*
 * Handles two rubbing tools: scissors that fade out the strands and a comb that fades out the
 * tangles. A timed sequence offers each tool, and picking it up switches on the collider it has to
 * touch. Contacts then call the tool's rub method, which fills the level's meter and sets the
 * hair's opacity from it. Releasing the tool stops its effects and switches the collider off
 * again; a full meter retires the tool, sends it home and reports the step through next.
 */
#include "stations/hair/cut_comb.hpp"

#include "level/drag_tool.hpp"
#include "level/level3.hpp"
#include "level/tool_rows.hpp"
#include "platform/tween/tweens.hpp"
#include "shell/motion/motion_behaviours.hpp"
#include "stations/hair/hair_shared.hpp"
#include "stations/hair/hair_pieces.hpp"
#include "stations/shared/tool_helpers.hpp"

namespace velvetina::hair {

STATION_REGISTER(CutComb);


namespace {

constexpr float kBladeClosed = -20.0f;

// The strands and every child of them fade together.
void fadeStrands(level3& L, vel::GameObject& strands, float alpha) {
    setOpacity(L, strands, alpha);
    for (auto& child : strands.children()) setOpacity(L, *child, alpha);
}

void sendToolHome(level3& L, vel::GameObject& tool) {
    // Undoes the 1.1 scale given at pick-up.
    scaleTo(tool, 1.0f);
    L.salon().sendHome(tool, salon::kHomeQuick.ease, salon::kHomeQuick.time);
}

}  // namespace

void snip(vel::GameObject& scissor, bool on) {
    vel::GameObject& blade = piece(scissor, pieces::kScissorBlade);
    blade.require<RotateHelper>().setEnabled(on);
    // Switching the helper off would leave the blade at whatever angle it had reached, so the
    // closed angle is set by hand.
    if (!on) blade.transform().setRotation(kBladeClosed);
}

vel::Routine CutComb::scissorBlink() {
    vel::tween::moveLocal(*level().group1, {-13, 0, 0}, 1.1f).ease(vel::Ease::easeInCubic).local();
    // The scissors are offered while the tray is still settling.
    co_await vel::seconds(1.0f);
    salon().offerTool(*scissor, true);
}

void CutComb::scissorRub() {
    level3& L = level();
    // Each stroke starts the snipping again: a release stops the sound.
    if (!scissorSound->isPlaying()) {
        scissorSound->play();
        snip(*scissor, true);
        piece<vel::ParticleSystem>(*scissor, pieces::kScissorSnips).play();
        L.eyeBlink2->setActive(true);
    }
    salon().showMeter();
    bool complete = salon().rubFill(salon::kRubRate);
    // With the slider at 0.25 the strands stand at opacity 0.75.
    fadeStrands(L, *hairCut, 1.0f - L.statusSlider->value);
    if (!complete) return;

    setBoxCollider(*hairCut, false);
    salon().retireTool(*scissor);
    // Sets the strands fully clear whatever the last slider value was, before the meter is reset
    // below.
    fadeStrands(L, *hairCut, 0.0f);
    sendToolHome(L, *scissor);
    salon().resetAndHideMeter();
    snip(*scissor, false);
    piece<vel::ParticleSystem>(*scissor, pieces::kScissorSnips).stop();
    salon().completionFeedback(true, scissorSound.get());
    L.eyeBlink2->setActive(false);
    salon().hideRays(salon::kRaysAway);
    next(haircutDone);
}

vel::Routine CutComb::combBlink() {
    // Suspends just this routine; the game runs on during the second.
    co_await vel::seconds(1.0f);
    salon().offerTool(*comb, true);
}

void CutComb::combRubbing() {
    level3& L = level();
    // The comb's sound belongs to HairShared, unlike the scissors' sound, which is this station's
    // own.
    vel::SoundSource& sound = *L.part<HairShared>().combSound;
    if (!sound.isPlaying()) sound.play();
    hairParticle->play();
    salon().showMeter();
    bool complete = salon().rubFill(salon::kRubRate);
    // The contact is with the head and not with single tangles, so rubbing anywhere on it fades
    // them all alike.
    for (auto& tangle : hairComb) setOpacity(L, *tangle, 1.0f - L.statusSlider->value);
    if (!complete) return;

    setBoxCollider(*L.headCollider, false);
    salon().retireTool(*comb);
    sendToolHome(L, *comb);
    for (auto& tangle : hairComb) setOpacity(L, *tangle, 0.0f);
    salon().resetAndHideMeter();
    salon().completionFeedback(true, &sound, hairParticle.get());
    // The comb parks the rays below its slot.
    L.rays->setParent(comb->parent());
    L.rays->transform().setLocalPosition(salon::kRaysBelow);
    next(combDone);
}

namespace {

using vel::GameObject;

CutComb& stationOf(level3& L) { return L.part<CutComb>(); }

const ToolRows kCutCombRows{
    pickup{"scissor", [](level3& L, GameObject& self) {
        L.salon().showHand(*L.headCollider, 2.0f);
        // The strands can be touched only from here until release or completion, so scissors lying
        // in the tray do not cut.
        setBoxCollider(*stationOf(L).hairCut, true);
        setPulse(self, false);
        scaleTo(self, 1.1f);
    }},
    pickup{"comb", [](level3& L, GameObject& self) {
        L.salon().showHand(*L.headCollider, salon::kHandAbove);
        setBoxCollider(*L.headCollider, true);
        setPulse(self, false);
        scaleTo(self, 1.1f);
    }},
    release{"scissor", [](level3& L, GameObject& self) {
        CutComb& S = stationOf(L);
        L.salon().hideHand();
        setPulse(self, true);
        setBoxCollider(*S.hairCut, false);
        piece<vel::ParticleSystem>(self, pieces::kScissorSnips).stop();
        // scissorRub starts the blade and the snips only when this sound is silent, so stopping
        // all three together lets the next stroke start them again.
        S.scissorSound->stop();
        snip(self, false);
        scaleTo(self, 1.0f);
    }},
    release{"comb", [](level3& L, GameObject& self) {
        CutComb& S = stationOf(L);
        L.salon().hideHand();
        setPulse(self, true);
        // Ends the contacts that would otherwise start the sound and the particles again through
        // combRubbing.
        setBoxCollider(*L.headCollider, false);
        L.part<HairShared>().combSound->stop();
        S.hairParticle->stop();
        scaleTo(self, 1.0f);
    }},
    stay{"scissor", "hairCut", [](level3& L, GameObject&, GameObject&) { stationOf(L).scissorRub(); }},
    stay{"comb", "headCollider", [](level3& L, GameObject&, GameObject&) { stationOf(L).combRubbing(); }},
};
const ToolRowsRegistration kCutCombRowsRegistration{kCutCombRows};

}  // namespace

}  // namespace velvetina::hair
