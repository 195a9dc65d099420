/*
 * Takes five nails through cutting and then filing, as timed routines joined by contact callbacks.
 * A pressed circle goes through NailHand, which holds the chosen nail; the rows at the end turn
 * pick-ups, releases and sensor contacts into tool state and into cutNailFun or filerRub. Steps
 * are raised with next() when a set comes in, a circle is pressed, a nail is done or a stage is
 * over. The two counters belong to the station and go back to zero as their stage closes, so a
 * later run starts from the first nail.
 */
#include "stations/nails/cutting_filing.hpp"

#include "level/level3.hpp"
#include "level/sounds_manager.hpp"
#include "level/tool_rows.hpp"
#include "platform/fx/animator.hpp"
#include "platform/tween/tweens.hpp"
#include "stations/nails/nail_hand.hpp"
#include "stations/nails/nail_pieces.hpp"
#include "stations/nails/nail_tools.hpp"

namespace velvetina::nails {

STATION_REGISTER(CuttingFiling);

namespace {

constexpr int kNailsPerStage = 5;

// A tool set of group2 bounces to local x.
void bounceSet(level3& level, std::string_view set, float x) {
    vel::tween::moveLocal(piece(*level.group2, set), {x, 0, 0}, 0.8f).ease(vel::Ease::easeInOutBounce).owner(level);
}

// The chime and a burst, no voice: a stage is over.
void stageDone(level3& level) {
    level.completion->play();
    playRandomBurst(level);
}

}  // namespace

vel::Routine CuttingFiling::nailCuttingWorking() {
    level3& L = level();
    co_await vel::seconds(0.5f);
    vel::tween::moveLocal(*L.group1, {-11.55f, 0, 0}, 1.5f).ease(vel::Ease::easeInCubic).owner(L);
    co_await vel::seconds(1.5f);
    L.table->setActive(false);
    bounceSet(L, pieces::kCuttingSet, 0);
    // The step is raised as the bounce starts, not when its 0.8 seconds are over; whatever follows
    // it must allow for a set still moving.
    next(cuttingSetArrived);
}

vel::Routine CuttingFiling::circleAppear1() {
    level3& L = level();
    NailHand& H = L.part<NailHand>();
    co_await vel::seconds(0.5f);
    H.poseOverview();
    // The rays leave the set until its tool can be used again (a nail chosen).
    salon().hideRays();
    co_await vel::seconds(1.5f);
    // The counter counts showings, not cuts. The first five entries show the circles and raise it
    // from 0 to 5; the sixth, after the fifth cut, finds 5 and raises cuttingDone.
    if (cutterCounter < kNailsPerStage) {
        // chooseNail hides the pressed circle as well as its group, so showing the group again
        // offers the nails not chosen yet.
        H.circlesN->setActive(true);
        ++cutterCounter;
        co_return;
    }
    next(cuttingDone);
}

vel::Routine CuttingFiling::filingSetCome() {
    level3& L = level();
    NailHand& H = L.part<NailHand>();
    salon().hideRays();
    H.nailCounter = 0;
    cutterCounter = 0;
    stageDone(L);
    co_await vel::seconds(0.5f);
    bounceSet(L, pieces::kCuttingSet, 30);
    // The filing set starts 0.5 seconds after the cutting set, whose 0.8 second bounce is still
    // running. The next wait of 1.0 second outlasts the filing set's own bounce, so the circles
    // come up once that set is at rest.
    co_await vel::seconds(0.5f);
    bounceSet(L, pieces::kFilingSet, 0);
    co_await vel::seconds(1.0f);
    // From here circlesN means the filing group, so chooseNail and circleAppear2 work on the right
    // circles without knowing the stage.
    H.circlesN = H.circlesN2;
    H.circlesN->setActive(true);
}

void CuttingFiling::circleClickCutter(vel::GameObject& currentCircle) {
    level().part<NailHand>().chooseNail(currentCircle);
    next(cuttingCircleChosen);
}

vel::Routine CuttingFiling::nailCutterBlink() {
    level3& L = level();
    // The close-up pose moves for 1.3 seconds and turns for 1.5, so a wait of 1.5 begun with the
    // choice lets the hand settle before the clipper and the nail become targets.
    co_await vel::seconds(1.5f);
    enableTool(*nailCutter);
    setBoxCollider(L.part<NailHand>().chosenNail(), true);
    // The rays circle the cutting set, two levels above the cutter.
    vel::GameObject& slot = vel::need(nailCutter->parent(), "parent of nailCutter");
    L.rays->setParent(&vel::need(slot.parent(), "parent of the cutter's slot"));
    L.rays->transform().setLocalPosition({0, 0, 0});
}

void CuttingFiling::cutNailFun(vel::GameObject& currentNail) {
    // The cut spans several waits, so it runs as a sequence and the contact callback returns at
    // once. The nail goes along as a Ref because the routine uses it again after those waits.
    level().startSequence(cutterMove(vel::Ref<vel::GameObject>(&currentNail)), "cutterMove");
}

vel::Routine CuttingFiling::cutterMove(vel::Ref<vel::GameObject> currentNail) {
    level3& L = level();
    // Colliders and sensor go off before the first wait; otherwise another contact during the cut
    // could start a second cutterMove on the same nail.
    setBoxCollider(*currentNail, false);
    setSensor(*nailCutter, false);
    setBoxCollider(*nailCutter, false);
    stopTool(*nailCutter);
    // World coordinates, up and to the right of the nail: a nail at (1, 2) brings the clipper to
    // (1.9, 2.9). The move takes 0.4 seconds and the wait 0.7, so the cutting motion starts with
    // the clipper already in place.
    const vel::Vec3 at = L.part<NailHand>().chosenNail().transform().position() + vel::Vec3{0.9f, 0.9f, 0};
    vel::tween::move(*nailCutter, at, 0.4f).ease(vel::Ease::easeInCubic).owner(L);
    co_await vel::seconds(0.7f);
    // Dragging switched the clipper's animator off; the cut turns it on again.
    vel::Animator& motion = nailCutter->require<vel::Animator>();
    motion.setEnabled(true);
    motion.play();
    co_await vel::seconds(0.2f);
    cutterSound->play();
    piece(*currentNail, pieces::kTip).setActive(false);
    piece(*currentNail, pieces::kEdge).setActive(true);
    co_await vel::seconds(1.0f);
    vel::tween::scale(*nailCutter, {0.5f, 0.5f, 0}, 0.4f).ease(vel::Ease::easeInCubic).owner(L);
    // This move is local, unlike the one towards the nail, so the clipper returns to its place
    // under its own parent wherever that stands. The last wait equals both tweens, and the step is
    // raised when they end.
    vel::tween::moveLocal(*nailCutter, {0, -0.21f, 0}, 0.4f).ease(vel::Ease::easeInCubic).owner(L);
    co_await vel::seconds(0.4f);
    next(nailCutDone);
}

void CuttingFiling::circleClickFiler(vel::GameObject& currentCircle) {
    level().part<NailHand>().chooseNail(currentCircle);
    next(filingCircleChosen);
}

vel::Routine CuttingFiling::filerBlink() {
    level3& L = level();
    co_await vel::seconds(0.5f);
    // Only the filer is enabled here. The nail's collider is switched on by the pick-up row, so
    // the nail is no target before the filer is in hand.
    enableTool(*nailFiler);
    L.rays->setParent(&vel::need(nailFiler->parent(), "parent of nailFiler"));
    L.rays->transform().setLocalPosition({0, 0, 0});
    L.salon().restartCount();
}

void CuttingFiling::filerRub(vel::GameObject& currentNail) {
    level3& L = level();
    if (!L.rubSound->isPlaying()) L.rubSound->play();
    vel::ParticleSystem& dust = piece<vel::ParticleSystem>(*nailFiler, pieces::kFileDust);
    dust.play();
    L.salon().showMeter();
    // Runs at the first contact and again while contact lasts, each call adding to the meter. The
    // edge fades by the same value: a slider at 0.25 leaves it at opacity 0.75. The opacity must
    // be set before the meter is reset further down, or the edge would come back.
    const bool complete = L.salon().rubFill(salon::kRubRate);
    setOpacity(L, piece(currentNail, pieces::kEdge), 1.0f - L.statusSlider->value);
    if (!complete) return;

    setBoxCollider(currentNail, false);
    setBoxCollider(*nailFiler, false);
    setPulse(*nailFiler, false);
    stopTool(*nailFiler);
    // Picking the filer up tilted it by 20 degrees and enlarged it; both are undone here because
    // the tool is stopped while still in the player's hand.
    nailFiler->transform().setLocalScale({0.4f, 0.4f, 0.4f});
    nailFiler->transform().setLocalRotation(0.0f);
    vel::tween::moveLocal(*nailFiler, {0, 0, 0}, 0.4f).ease(vel::Ease::easeInCubic).owner(L);
    L.salon().resetAndHideMeter();
    playRandomBurst(L);
    if (auto* bank = SoundsManagerr::Instance()) bank->speakingSound();
    L.completion->play();
    L.rubSound->stop();
    dust.stop();
    next(nailFiledDone);
}

vel::Routine CuttingFiling::circleAppear2() {
    level3& L = level();
    NailHand& H = L.part<NailHand>();
    co_await vel::seconds(0.5f);
    H.poseOverview();
    salon().hideRays();
    co_await vel::seconds(1.5f);
    // filingSetCome showed the first circles, so this counts filed nails and increments before it
    // compares: results 1 to 4 show the circles again, and 5 falls through to the end of the
    // stage.
    if (++filerCounter < kNailsPerStage) {
        H.circlesN->setActive(true);
        co_return;
    }
    H.skipBtn->setActive(false);
    H.nailCounter = 0;
    filerCounter = 0;
    stageDone(L);
    bounceSet(L, pieces::kFilingSet, 20);
    co_await vel::seconds(0.1f);
    next(filingDone);
}

namespace {

using vel::GameObject;

// A tool's sensor is on only between pick-up and release, so a tool lying in its set touches
// nothing. The cutter has a begin row alone, as one contact starts the whole cut; the filer has
// begin and stay, as filing goes on for as long as it rests on the nail.
const ToolRows kCuttingFilingRows{
    press{tag("circle0"), [](level3& L, GameObject& self) { L.part<CuttingFiling>().circleClickCutter(self); }},
    press{tag("circle1"), [](level3& L, GameObject& self) { L.part<CuttingFiling>().circleClickFiler(self); }},
    pickup{"nailCutter", [](level3& L, GameObject& self) {
        L.salon().showHand(L.part<NailHand>().chosenNail(), 0.5f, -34.0f);
        setSensor(self, true);
        setPulse(self, false);
        scaleTo(self, 0.9f);
    }},
    pickup{"nailFiler", [](level3& L, GameObject& self) {
        GameObject& nail = L.part<NailHand>().chosenNail();
        L.salon().showHand(nail, 0.2f, 0.0f);
        setSensor(self, true);
        setPulse(self, false);
        setBoxCollider(nail, true);
        self.transform().setLocalRotation(20.0f);
        scaleTo(self, 0.5f);
    }},
    opens{"nailFiler", [](level3& L) { return &L.part<NailHand>().chosenNail(); }},
    release{"nailCutter", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        setSensor(self, false);
        setPulse(self, true);
        scaleTo(self, 0.5f);
    }},
    release{"nailFiler", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        setSensor(self, false);
        setPulse(self, true);
        scaleTo(self, 0.3f);
        piece<vel::ParticleSystem>(self, pieces::kFileDust).stop();
        self.transform().setLocalRotation(0.0f);
    }},
    begin{"cutterCollider", tag("Respawn"),
          [](level3& L, GameObject&, GameObject& other) { L.part<CuttingFiling>().cutNailFun(other); }},
    begin{"filerCollider", tag("Respawn"),
          [](level3& L, GameObject&, GameObject& other) { L.part<CuttingFiling>().filerRub(other); }},
    stay{"filerCollider", tag("Respawn"),
         [](level3& L, GameObject&, GameObject& other) { L.part<CuttingFiling>().filerRub(other); }},
};
const ToolRowsRegistration kCuttingFilingRowsRegistration{kCuttingFilingRows};

}  // namespace

}  // namespace velvetina::nails
