/*
 * Plucks the brows patch by patch, then has the nose strip peel itself off. Each tweezers contact
 * reaches twizzerApply, which switches one patch's mask on; the last patch retires the tool and
 * signals tweezersDone. The strip needs a single contact with the blackheads, which starts
 * stripApply, a fixed chain of moves and waits that ends in stripDone.
 */
#include "stations/spa/tweezers_strip.hpp"

#include "level/tool_rows.hpp"
#include "platform/fx/animator.hpp"
#include "platform/tween/tweens.hpp"
#include "stations/spa/spa_common.hpp"
#include "stations/spa/spa_pieces.hpp"

namespace velvetina::spa {

STATION_REGISTER(TweezersStrip);

namespace {

vel::ParticleSystem& pluckSparkle(vel::GameObject& tweezers) { return piece<vel::ParticleSystem>(tweezers, pieces::kPluckSparkle); }

// A world-space move of the peel, eased in.
void moveWorld(level3& L, vel::GameObject& object, vel::Vec3 to, float time) {
    // Starts the move and returns at once; a caller that needs the object in place has to wait for
    // the same time itself.
    vel::tween::move(object, to, time).ease(vel::Ease::easeInCubic).owner(L);
}

constexpr float kTrayAwayX = -15.0f;  // the tray leaves for the grids

}  // namespace

vel::Routine TweezersStrip::twizzerBlink() {
    co_await vel::seconds(1.0f);
    maskTwizzer->setActive(true);
    // Arms the patches with masks off and colliders on before the tweezers are offered.
    setMaskPatches(*maskTwizzer, true, false, true);
    salon().offerTool(*twizzer, true);
}

void TweezersStrip::twizzerApply(vel::GameObject& collision) {
    level3& L = level();
    L.salon().countTouch();
    pluckSparkle(*twizzer).play();
    // The patch keeps its visibility, gets its mask and loses its collider, so it can be plucked
    // only once.
    setMaskPatch(collision, collision.activeSelf(), true, false);
    salon().showMeter();
    const int count = static_cast<int>(maskTwizzer->childCount());
    L.statusSlider->setValue(L.statusSlider->value + 1.0f / static_cast<float>(count));
    // All patches are required here: with 5 of them each pluck adds 0.2 to the meter and the fifth
    // completes.
    if (L.salon().MaskCounter() < count) return;

    salon().retireTool(*twizzer, &piece(*twizzer, pieces::kTweezersSensor));
    setMaskPatches(*maskTwizzer, true, true, false);
    // Hidden only at the end, since the bushy brows must stay visible wherever a patch is still
    // unplucked.
    forEachChild(*eyeBrowT, [](vel::GameObject& brow) { brow.setActive(false); });
    scaleTo(*twizzer, 0.4f);
    salon().sendHome(*twizzer, salon::kHomeQuick.ease, salon::kHomeQuick.time);
    pluckSparkle(*twizzer).stop();
    salon().resetAndHideMeter();
    salon().hideRays(salon::kRaysAway);
    salon().completionFeedback(true, L.rubSound.get());
    next(tweezersDone);
}

vel::Routine TweezersStrip::stripBlink() {
    // The strip waits in its own slot: the whole tray stays on screen.
    co_await vel::seconds(1.0f);
    salon().offerTool(*strip, false);
}

void TweezersStrip::stripApplyFun() { level().startSequence("stripApply"); }

// The waits add up to 8.7 s from the contact to stripDone. The tool is retired before the first of
// them, so the strip cannot be dragged away while the chain moves it.
vel::Routine TweezersStrip::stripApply() {
    level3& L = level();
    salon().retireTool(*strip);
    L.rays->setActive(false);
    co_await vel::seconds(0.1f);

    vel::GameObject& peel = piece(*blackHeads, pieces::kUsedStrip);
    // The strip travels to where the used strip lies, and the wait matches the 0.6 s move, so the
    // swap of the two objects happens in place.
    moveWorld(L, *strip, peel.transform().position(), 0.6f);
    co_await vel::seconds(0.6f);
    strip->setActive(false);
    peel.setActive(true);
    co_await vel::seconds(0.6f);
    L.completion->play();
    co_await vel::seconds(3.0f);

    // Only the sprite goes: the peel is a piece of blackHeads and has to stay active for the moves
    // that follow.
    showSprite(*blackHeads, false);
    moveWorld(L, peel, peel.transform().position() + vel::Vec3{0, 0.5f, 0}, 0.6f);
    co_await vel::seconds(0.6f);
    // The target is worked out from the position reached so far, so the upward move must be over
    // first. A peel starting at (0, 1) goes to (0, 1.5) and then to (10, 1.5).
    moveWorld(L, peel, peel.transform().position() + vel::Vec3{10, 0, 0}, 0.6f);
    // The feedback starts 0.1 s before the sideways move ends; the peel is hidden another 1.8 s
    // later, when it has long arrived.
    co_await vel::seconds(0.5f);
    salon().completionFeedback(true);
    co_await vel::seconds(1.8f);
    peel.setActive(false);  // off to the right, where a wider window would still show it
    slideTray(*L.group1, kTrayAwayX, 1.2f);
    co_await vel::seconds(1.5f);
    next(stripDone);
}

namespace {

using vel::GameObject;

const ToolRows kTweezersStripRows{
    pickup{"twizer", [](level3& L, GameObject& self) {
        L.handIndi->setActive(true);
        vel::Animator& hand = L.handIndi->require<vel::Animator>();
        hand.play("handIndiEyeBrow");
        setSensor(self, true);
        setPulse(self, false);
        scaleTo(self, 0.7f);
    }},
    pickup{"strip", [](level3& L, GameObject& self) {
        L.salon().showHand(*L.part<TweezersStrip>().blackHeads, salon::kHandAbove);
        // On only while the strip is held, so the contact that starts stripApply needs a pick-up
        // first.
        setBoxCollider(*L.part<TweezersStrip>().blackHeads, true);
        scaleTo(self, 1.2f);
        setPulse(self, false);
    }},
    release{"twizer", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        setPulse(self, true);
        setSensor(self, false);
        pluckSparkle(self).stop();
        scaleTo(self, 0.6f);
    }},
    release{"strip", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        setBoxCollider(*L.part<TweezersStrip>().blackHeads, false);
        scaleTo(self, 1.0f);
        setPulse(self, true);
    }},
    begin{"twizerCollider", tag("mask"),
          [](level3& L, GameObject&, GameObject& other) { L.part<TweezersStrip>().twizzerApply(other); }},
    begin{"strip", "blackHeads", [](level3& L, GameObject&, GameObject&) { L.part<TweezersStrip>().stripApplyFun(); }},
};
const ToolRowsRegistration kTweezersStripRowsRegistration{kTweezersStripRows};

}  // namespace

}  // namespace velvetina::spa
