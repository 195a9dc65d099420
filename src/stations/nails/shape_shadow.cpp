/*
 * Takes the chosen nail through shape and shadow in stages: a piece is dragged on, the mixture is
 * painted, a second piece is dragged on, an overlay is filed off, and the bar returns. Sequences
 * bring each tool in and switch it on; the contact rows at the end of the file lead to the
 * handlers that finish a stage, and each stage but the last closes with next(). The stages share
 * the meter and the touch count, so both start again between the two rubbing stages. barHome_
 * carries the bar's position from the first press to the last sequence.
 */
#include "stations/nails/shape_shadow.hpp"

#include "level/drag_tool.hpp"
#include "level/salon.hpp"
#include "level/sounds_manager.hpp"
#include "level/tool_rows.hpp"
#include "platform/fx/particle_system.hpp"
#include "platform/render/sprite.hpp"
#include "platform/tween/tweens.hpp"
#include "stations/shared/grid_panels.hpp"
#include "stations/nails/nail_hand.hpp"
#include "stations/nails/nail_tools.hpp"

namespace velvetina::nails {

STATION_REGISTER(ShapeShadow);

namespace {

// bringPiece sets this as a local position, while the pieces leave towards it with moveWorld as a
// world position, so a change affects both.
constexpr vel::Vec3 kPiecesAway{0.8f, 7.5f, 0};  // off screen above: pieces come from and leave to here
constexpr float kPieceScale = 1.2f;                 // a piece as it is offered, big enough to see
constexpr vel::Vec3 kPieceOffered{-5.51f, 4, 0};
constexpr vel::Vec3 kPieceLifted{-5.81f, 4.06f, 0};
constexpr vel::Vec3 kBrushOffered{-5.99f, 3.45f, 0};
constexpr vel::Vec3 kBrushAway{15.99f, 3.45f, 0};
constexpr vel::Vec3 kFileOffered{-4.75f, 3.92f, 0};
constexpr vel::Vec3 kFileAway{0.5f, 7.5f, 0};  // off screen above the mirror
constexpr vel::Vec3 kBarAway{-12, 0, 0};  // the bar leaves to the left while the shape is worked
constexpr float kPanelsAway = 20.0f;

// Local space, for tools and pieces coming in to or leaving their resting places; the level owns
// the tween.
void moveLocal(level3& L, vel::GameObject& o, vel::Vec3 to, float time, vel::Ease ease) {
    vel::tween::moveLocal(o, to, time).ease(ease).owner(L);
}
// World space, so a piece can meet a place that hangs under a different parent.
void moveWorld(level3& L, vel::GameObject& o, vel::Vec3 to, float time) {
    vel::tween::move(o, to, time).ease(vel::Ease::easeInCubic).owner(L);
}
void showSprite(vel::GameObject& o, bool shown) { o.require<vel::SpriteRenderer>().visible = shown; }
void maskModeOf(vel::GameObject& o, vel::MaskMode mode) { o.require<vel::SpriteRenderer>().maskMode = mode; }

// A piece touched its place: both colliders off, and it flies on (world space), taking the
// place's scale, for kPlacing seconds.
constexpr float kPlacing = 0.5f;
// The colliders go off first so that the same contact can't begin again during the flight. The
// callers wait kPlacing before landOn, which makes the swap fall at the moment the piece arrives.
void flyOnto(level3& L, vel::GameObject& piece, vel::GameObject& place) {
    setBoxCollider(place, false);
    setBoxCollider(piece, false);
    stopTool(piece);
    moveWorld(L, piece, place.transform().position(), kPlacing);
    vel::tween::scale(piece, place.transform().localScale(), kPlacing).ease(vel::Ease::easeInCubic).owner(L);
}
// The piece has landed: its place shows it, with a burst and the chime.
void landOn(level3& L, vel::GameObject& piece, vel::GameObject& place) {
    piece.setActive(false);
    showSprite(place, true);
    playRandomBurst(L);
    L.completion->play();
}
// A piece appears off screen above, at `scale`.
void bringPiece(vel::GameObject& piece, float scale) {
    // The piece may still lie where it was last left, so position and scale are both set again
    // here, before any tween starts from them.
    piece.setActive(true);
    piece.transform().setLocalPosition(kPiecesAway);
    piece.transform().setLocalScale({scale, scale, 0});
}

}  // namespace

// Reads the bar's position before the tween starts, because shapeDone sends the bar back to
// exactly that point. The panels are only moved 20 units to the right, not switched off.
void ShapeShadow::shapeCategory() {
    level3& L = level();
    GridPanels& G = L.part<GridPanels>();
    vel::GameObject& nail = *L.part<NailHand>().currentNail;
    L.clickSound->play();
    L.circle2->setActive(false);
    G.circle1->setActive(false);
    // The places and layers sit on the chosen nail.
    vel::GameObject& kit = *nailShapeKit;
    // The parent comes first: the zero position and rotation and the scale of 1 are relative to
    // it, so the kit takes over the nail's own placement.
    kit.setParent(&nail);
    kit.transform().setLocalPosition({0, 0, 0});
    kit.transform().setLocalRotation(0);
    kit.transform().setLocalScale({1, 1, 1});
    barHome_ = G.gridBtns->transform().position();
    vel::tween::move(*G.gridBtns, barHome_ + kBarAway, 0.4f).ease(vel::Ease::linear).owner(L);
    grids::slideAll(L, G.decGrids, G.gridPos2->transform().position() + vel::Vec3{kPanelsAway, 0, 0}, 0.5f);
    next(shapeChosen);
}

// Places the piece out of view, slides it in and enables it only after the 0.5 second slide, so it
// can't be picked up while a tween still moves it.
vel::Routine ShapeShadow::NailShapeWorking() {
    level3& L = level();
    co_await vel::seconds(0.3f);
    bringPiece(*shapeP, kPieceScale);
    co_await vel::seconds(0.2f);
    moveLocal(L, *shapeP, kPieceOffered, 0.5f, vel::Ease::easeInCubic);
    co_await vel::seconds(0.5f);
    enableTool(*shapeP);
}

// Contact rows call plain functions, so this starts the routine by its name; the text has to match
// the sequence's name.
void ShapeShadow::shapePlaceOnNailFun() { level().startSequence("shapePlaceOnNail"); }

vel::Routine ShapeShadow::shapePlaceOnNail() {
    level3& L = level();
    flyOnto(L, *shapeP, *shapeS);
    co_await vel::seconds(kPlacing);
    landOn(L, *shapeP, *shapeS);
    co_await vel::seconds(0.5f);
    next(shapePlaced);
}

// The mixture is switched on but drawn only inside masks, and armed patches have their masks off,
// so nothing of it shows until the brush touches one. The count restarts because touchPatch
// compares it with the number of patches in this group.
vel::Routine ShapeShadow::brushSBlink() {
    level3& L = level();
    moveLocal(L, *brushS, kBrushOffered, 0.5f, vel::Ease::linear);
    co_await vel::seconds(0.5f);
    misxtureS->setActive(true);
    maskModeOf(*misxtureS, vel::MaskMode::visibleInsideMask);
    grids::armPatches(*maskMixS);
    enableTool(*brushS);
    L.salon().restartCount();
}

// Counts the touch, then turns the patch's mask on and its collider off, so one patch can't count
// twice. The meter rises by one share of the group: with 8 patches each touch adds 0.125, and the
// eighth returns true.
bool ShapeShadow::touchPatch(vel::GameObject& group, vel::GameObject& patch) {
    level3& L = level();
    GridPanels& G = L.part<GridPanels>();
    L.salon().countTouch();
    if (!L.rubSound->isPlaying()) L.rubSound->play();
    G.makeupParticle->play();
    G.makeupParticle->transform().setPosition(patch.transform().position());
    grids::paintPatch(patch);
    salon().showMeter();
    const int count = static_cast<int>(group.childCount());
    L.statusSlider->setValue(L.statusSlider->value + 1.0f / static_cast<float>(count));
    return L.salon().MaskCounter() >= count;
}

// Clears the meter for the next rubbing stage. The burst is placed by decoNail[1], not by the tool
// or the last patch; the voice is skipped when there is no sound bank.
void ShapeShadow::stepFeedback() {
    level3& L = level();
    GridPanels& G = L.part<GridPanels>();
    salon().resetAndHideMeter();
    grids::burstAt(L, G.applyEffect, vel::at(G.decoNail, 1, "decoNail")->transform().position());
    if (auto* bank = SoundsManagerr::Instance()) bank->speakingSound();
    G.makeupParticle->stop();
    L.completion->play();
    L.rubSound->stop();
}

// Every touch but the last one ends at the first line. On the last, the patch masks go off and the
// mixture stops depending on them; left in its inside-mask mode, it would disappear together with
// the masks.
void ShapeShadow::brushSRub(vel::GameObject& collision) {
    if (!touchPatch(*maskMixS, collision)) return;
    retire(*brushS);
    grids::clearPatches(*maskMixS);
    maskModeOf(*misxtureS, vel::MaskMode::none);
    scaleTo(*brushS, 0.4f);
    moveLocal(level(), *brushS, kBrushAway, 0.5f, vel::Ease::linear);
    stepFeedback();
    next(mixturePainted);
}

// Swaps the nail's picture for the overlay, then lifts the shape piece off the nail and out of
// view before the shadow piece comes in. Each wait equals the tween before it, so the moves follow
// one another.
vel::Routine ShapeShadow::shadowSCome() {
    level3& L = level();
    co_await vel::seconds(1.5f);
    // Only the nail's renderer is hidden: the kit is now its child, and switching the nail off
    // would take the kit with it.
    showSprite(*L.part<NailHand>().currentNail, false);
    NailF->setActive(true);
    showSprite(*shapeS, false);
    shapeP->setActive(true);
    moveWorld(L, *shapeP, kPieceLifted, 0.8f);
    co_await vel::seconds(0.8f);
    moveWorld(L, *shapeP, kPiecesAway, 0.8f);
    co_await vel::seconds(0.8f);
    shapeP->setActive(false);
    bringPiece(*shadowP, kPieceScale);
    co_await vel::seconds(0.2f);
    moveLocal(L, *shadowP, kPieceOffered, 0.5f, vel::Ease::easeInCubic);
    co_await vel::seconds(0.5f);
    enableTool(*shadowP);
}

void ShapeShadow::shadowPlaceOnNailFun() { level().startSequence("shadowPlaceOnNail"); }

// Lands the piece as shapePlaceOnNail does, then sets up the layers for filing: mixture and
// overlay on, the nail's own picture hidden. This repeats what the earlier stages set, so filing
// doesn't depend on them for it.
vel::Routine ShapeShadow::shadowPlaceOnNail() {
    level3& L = level();
    flyOnto(L, *shadowP, *shadowS);
    co_await vel::seconds(kPlacing);
    landOn(L, *shadowP, *shadowS);
    misxtureS->setActive(true);
    NailF->setActive(true);
    showSprite(*L.part<NailHand>().currentNail, false);
    co_await vel::seconds(0.5f);
    next(shadowPlaced);
}

// The reverse of the mixture: drawn outside the masks, the overlay is whole while they are off,
// and each filed patch cuts a hole in it.
vel::Routine ShapeShadow::filerSBlink() {
    level3& L = level();
    moveLocal(L, *filerS, kFileOffered, 0.5f, vel::Ease::linear);
    co_await vel::seconds(0.5f);
    NailF->setActive(true);
    maskModeOf(*NailF, vel::MaskMode::visibleOutsideMask);
    grids::armPatches(*maskNailF);
    enableTool(*filerS);
    L.salon().restartCount();
}

// On the last patch the overlay is switched off, since without its masks it would be whole again.
// The nail's own picture returns as tempNailStyle and the mixture goes; the shadow stays on until
// shapeDone lifts it.
void ShapeShadow::filerSRub(vel::GameObject& collision) {
    level3& L = level();
    if (!touchPatch(*maskNailF, collision)) return;
    retire(*filerS);
    grids::clearPatches(*maskNailF);
    maskModeOf(*NailF, vel::MaskMode::none);
    NailF->setActive(false);
    vel::GameObject& nail = *L.part<NailHand>().currentNail;
    nail.setActive(true);
    showSprite(nail, true);
    nail.require<vel::SpriteRenderer>().setSprite(tempNailStyle);
    misxtureS->setActive(false);
    // The parked brush is set back to its resting size while the file goes home.
    scaleTo(*brushS, 0.6f);
    moveLocal(L, *filerS, kFileAway, 0.5f, vel::Ease::linear);
    stepFeedback();
    next(shapeFiled);
}

// Takes the shadow piece away as shadowSCome did the shape piece, then brings back the bar and the
// tick. It announces no step; the tick button is what lets the player go on.
vel::Routine ShapeShadow::shapeDone() {
    level3& L = level();
    GridPanels& G = L.part<GridPanels>();
    co_await vel::seconds(1.5f);
    // The hidden overlay takes the nail's present picture, so it matches the nail if it is
    // switched on again.
    NailF->require<vel::SpriteRenderer>().setSprite(L.part<NailHand>().currentNail->require<vel::SpriteRenderer>().sprite);
    shadowP->setActive(true);
    showSprite(*shadowS, false);
    moveWorld(L, *shadowP, kPieceLifted, 0.8f);
    co_await vel::seconds(0.8f);
    moveWorld(L, *shadowP, kPiecesAway, 0.8f);
    co_await vel::seconds(0.8f);
    shadowP->setActive(false);
    grids::burstAt(L, G.applyEffect, vel::at(G.decoNail, 1, "decoNail")->transform().position());
    if (auto* bank = SoundsManagerr::Instance()) bank->speakingSound();
    L.completion->play();
    co_await vel::seconds(0.3f);
    // The bar comes back to where it stood when the shape category was pressed; the nail can
    // now be accepted like any decorated one.
    vel::tween::move(*G.gridBtns, barHome_, 0.4f).ease(vel::Ease::linear).owner(L);
    G.tickBtn1->setActive(true);
}

namespace {

using vel::GameObject;

ShapeShadow& stationOf(level3& L) { return L.part<ShapeShadow>(); }
void handAtNail(level3& L) { L.salon().showHand(*L.part<NailHand>().currentNail); }

// Contacts count only while a tool is held. For the two pieces the collider of the place is
// switched, for the brush and the file their own sensor. Each release undoes its pickup, so a tool
// put down can't finish or advance a stage.
const ToolRows kShapeShadowRows{
    pickup{"shapeP", [](level3& L, GameObject& self) {
        handAtNail(L);
        setBoxCollider(*stationOf(L).shapeS, true);
        setPulse(self, false);
    }},
    pickup{"brushS", [](level3& L, GameObject& self) {
        handAtNail(L);
        setSensor(self, true);
        setPulse(self, false);
        // Slightly larger in the hand: 0.45 while held, 0.4 once released.
        scaleTo(self, 0.45f);
    }},
    pickup{"shadowP", [](level3& L, GameObject& self) {
        handAtNail(L);
        setBoxCollider(*stationOf(L).shadowS, true);
        setPulse(self, false);
    }},
    pickup{"filerS", [](level3& L, GameObject& self) {
        handAtNail(L);
        setSensor(self, true);
        setPulse(self, false);
        scaleTo(self, 0.4f);
    }},
    release{"shapeP", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        setBoxCollider(*stationOf(L).shapeS, false);
        setPulse(self, true);
    }},
    release{"brushS", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        setSensor(self, false);
        setPulse(self, true);
        scaleTo(self, 0.4f);
        // Letting go in the middle of painting would otherwise leave the sparkle running at the
        // last patch.
        L.part<GridPanels>().makeupParticle->stop();
    }},
    release{"shadowP", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        setBoxCollider(*stationOf(L).shadowS, false);
        setPulse(self, true);
    }},
    release{"filerS", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        setSensor(self, false);
        setPulse(self, true);
        scaleTo(self, 0.4f);
        L.part<GridPanels>().makeupParticle->stop();
    }},
    begin{"shapeP", "shapeS", [](level3& L, GameObject&, GameObject&) { stationOf(L).shapePlaceOnNailFun(); }},
    begin{"brushSCollider", tag("mask"),
          [](level3& L, GameObject&, GameObject& other) { stationOf(L).brushSRub(other); }},
    begin{"shadowP", "shadowS", [](level3& L, GameObject&, GameObject&) { stationOf(L).shadowPlaceOnNailFun(); }},
    begin{"filerSCollider", tag("mask"),
          [](level3& L, GameObject&, GameObject& other) { stationOf(L).filerSRub(other); }},
};
// Defined after the table because objects in one source file are initialised in order, so the rows
// exist when they are registered.
const ToolRowsRegistration kShapeShadowRowsRegistration{kShapeShadowRows};

}  // namespace

}  // namespace velvetina::nails
