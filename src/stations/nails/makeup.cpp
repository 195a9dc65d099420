/*
 * Paints makeup onto the doll's layers patch by patch. makeUpClick reads the kind and the choice
 * from the pressed button, loads the picture into the kind's preview, arms the patches and sends
 * in the brush; brushRub then handles each patch contact until the count is full and the layer
 * takes the picture over. GridPanels holds the current kind in GridNumber, which indexes layers,
 * brushes and panels alike, so those lists must keep the same order. tickBtnMPress closes a kind,
 * painted or not, and raises the step for what follows.
 */
#include "stations/nails/makeup.hpp"

#include "level/level3.hpp"
#include "level/salon.hpp"
#include "level/sounds_manager.hpp"
#include "level/tool_rows.hpp"
#include "platform/core/errors.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/motion/motion_behaviours.hpp"
#include "stations/nails/nail_pieces.hpp"
#include "stations/shared/grid_panels.hpp"
#include "stations/shared/tool_helpers.hpp"

#include "level/drag_tool.hpp"

namespace velvetina::nails {

STATION_REGISTER(Makeup);

namespace {

constexpr int kBandKind = 5;                     // its "band" choices take their pictures from decSprites7
constexpr vel::Vec3 kBrushWaiting{-20, 0, 0};    // every brush, before the chosen one slides in
constexpr vel::Vec3 kBrushAway{-10, -5, 0};      // a brush leaving after its kind
constexpr float kPanelAway = 20.0f;              // the panel leaves to the right of its anchor

vel::GameObject& previewOf(vel::GameObject& layer) { return piece(layer, pieces::kMakeupPreview); }
vel::GameObject& patchesOf(vel::GameObject& layer) { return piece(layer, pieces::kMakeupPatches); }

vel::SpriteRenderer& spriteOf(vel::GameObject& object) { return object.require<vel::SpriteRenderer>(); }

// The picture of choice `choice` in kind `kind`; `band` for the band choices of the last kind.
const vel::Picture& choicePicture(const GridPanels& grids, int kind, int choice, bool band) {
    const std::vector<vel::Picture>* pictures = nullptr;
    switch (kind) {
        case 0: pictures = &grids.decSprites1; break;
        case 1: pictures = &grids.decSprites2; break;
        case 2: pictures = &grids.decSprites3; break;
        case 3: pictures = &grids.decSprites4; break;
        case 4: pictures = &grids.decSprites5; break;
        case kBandKind: pictures = band ? &grids.decSprites7 : &grids.decSprites6; break;
        default: vel::missing("makeup kind " + std::to_string(kind) + " has no pictures");
    }
    // The index is the choice's number within its kind: kind 5 with choice 2 gives decSprites7[2]
    // for a band and decSprites6[2] otherwise. For kinds 0 to 4 the band flag has no effect.
    return vel::at(*pictures, choice, "makeup choice");
}

void speak() {
    if (auto* bank = SoundsManagerr::Instance()) bank->speakingSound();
}

}  // namespace

// Leaves GridNumber alone, so a lens press, unlike makeUpClick, does not change the kind being
// worked on.
int Makeup::choose(vel::GameObject& button) {
    level3& L = level();
    L.IncreaseSize2(button, vel::need(button.parent(), "parent of the pressed button"));
    L.current = grids::numberOf(button);
    L.clickSound->play();
    L.clickEffect->gameObject().transform().setPosition(button.transform().position());
    L.clickEffect->play();
    grids::ringOn(*L.circle2, button);
    return L.current;
}

void Makeup::makeUpClick() {
    level3& L = level();
    GridPanels& grids = L.part<GridPanels>();
    vel::GameObject& pressed = grids::pressedButton(L);
    // The choice's number comes first, then its kind (the name of the picture on the button).
    L.IncreaseSize2(pressed, vel::need(pressed.parent(), "parent of the pressed button"));
    L.current = grids::numberOf(pressed);
    vel::GameObject& look = grids::pictureOf(pressed);
    // Two numbers come from one press: a button numbered 2 whose picture is numbered 4 sets
    // current to 2 and GridNumber to 4, which leads to layer 4, brush 4 and decSprites5[2].
    grids.GridNumber = grids::numberOf(look);
    L.clickSound->play();
    L.clickEffect->gameObject().transform().setPosition(pressed.transform().position());
    L.clickEffect->play();
    grids::ringOn(*L.circle2, pressed);

    // A new choice starts its kind's painting again; a kind left unfinished keeps what it shows.
    vel::GameObject& layer = *vel::at(makeupArray, grids.GridNumber, "makeup layer");
    // Must come before maskMakeUp is pointed at the new group, since keepUnfinished works on the
    // old one. When the same kind is chosen again it is skipped, and the patches are simply
    // cleared for the new picture.
    if (maskMakeUp != &patchesOf(layer)) keepUnfinished();
    grids::clearPatches(patchesOf(layer));
    vel::GameObject& preview = previewOf(layer);
    preview.setActive(true);
    spriteOf(preview).setSprite(choicePicture(grids, grids.GridNumber, L.current, look.compareTag("band")));
    maskMakeUp = vel::Ref<vel::GameObject>(patchesOf(layer));
    grids::armPatches(*maskMakeUp);
    // The running twinkle was started with the former patch group; it is stopped so that only the
    // group armed now twinkles.
    L.stopSequence("twinkleUnpainted");
    L.startSequence(grids::twinkleUnpainted(maskMakeUp, grids.makeupParticle), "twinkleUnpainted");

    brush = vel::at(brushesArray, grids.GridNumber, "makeup brush");
    setBoxCollider(*brush, true);
    setPulse(*brush, true);
    // A finished painting leaves isStop set and the collider off. Both have to be undone here, or
    // the brush could not be used for a second choice of the same kind.
    brush->require<level3DragTool>().isStop = false;
    // The chosen brush is sent to the waiting place too, so it slides in from x -20 to 0 each
    // time, and the brush of the kind before disappears from view.
    for (auto& each : brushesArray) each->transform().setLocalPosition(kBrushWaiting);
    vel::tween::moveLocal(*brush, {0, 0, 0}, 0.3f).ease(vel::Ease::linear).owner(L);

    // brushRub compares MaskCounter with the patch count, so the touches of an earlier choice must
    // not carry over.
    L.salon().restartCount();
    if (grids.GridNumber != 1) L.eyeBlink2->setActive(false);  // the lids keep their state for kind 1
}

void Makeup::brushRub(vel::GameObject& collision) {
    level3& L = level();
    GridPanels& grids = L.part<GridPanels>();
    L.salon().countTouch();
    if (!L.rubSound->isPlaying()) L.rubSound->play();
    grids.makeupParticle->play();
    grids.makeupParticle->gameObject().transform().setPosition(collision.transform().position());
    grids::paintPatch(collision);

    const int patches = static_cast<int>(maskMakeUp->childCount());
    salon().showMeter();
    // The slider only shows progress: with 20 patches each touch adds 0.05. The end is decided by
    // the whole-number count below, which rounding in those fractions cannot disturb.
    L.statusSlider->setValue(L.statusSlider->value + 1.0f / static_cast<float>(patches));
    if (L.salon().MaskCounter() < patches) return;  // no early completion here

    // The brush is shut off before the finishing work, so that further contacts do not run the
    // completion a second time.
    setSensor(*brush, false);
    brush->require<level3DragTool>().isStop = true;
    setBoxCollider(*brush, false);
    grids::clearPatches(*maskMakeUp);

    vel::GameObject& layer = *vel::at(makeupArray, grids.GridNumber, "makeup layer");
    vel::GameObject& preview = previewOf(layer);
    preview.setActive(false);
    spriteOf(layer).visible = true;
    // The preview was visible only through its patches, which are cleared by now, so the layer
    // itself has to carry the picture. An inactive preview still holds its sprite, so it can be
    // read after being hidden.
    spriteOf(layer).setSprite(spriteOf(preview).sprite);
    L.eyeBlink2->setActive(false);

    // The pick-up made the brush bigger and its release, which would undo that, does nothing now.
    growBy(*brush, -0.1f);
    vel::tween::moveLocal(*brush, kBrushAway, 0.7f).ease(vel::Ease::linear).owner(L);

    salon().resetAndHideMeter();
    grids::burstAt(L, grids.applyEffect, layer.transform().position());
    speak();
    grids.makeupParticle->stop();
    L.completion->play();
    L.rubSound->stop();
    L.cameraBtn->setActive(true);
}

void Makeup::keepUnfinished() {
    if (!maskMakeUp) return;
    // The layer is found through the patch group's parent, not through GridNumber, because
    // makeUpClick has already set GridNumber to the new kind when it calls this.
    vel::GameObject& layer = vel::need(maskMakeUp->parent(), "makeup layer of the patches");
    // When keepPainted returns false the preview is hidden; when it returns true the preview stays
    // active, as the painted part is drawn from it.
    if (!grids::keepPainted(*maskMakeUp)) previewOf(layer).setActive(false);
    // With the reference empty, another call returns at once until makeUpClick arms a new group.
    maskMakeUp.reset(nullptr);
}

void Makeup::LensApply() {
    level3& L = level();
    GridPanels& grids = L.part<GridPanels>();
    // The number returned by choose is the index into decSprites8. No brush, patch or meter takes
    // part, so the feedback for a finished choice plays straight away.
    int choice = choose(grids::pressedButton(L));

    previewOf(*vel::at(makeupArray, grids.GridNumber, "makeup layer")).setActive(true);
    spriteOf(*lens).setSprite(vel::at(grids.decSprites8, choice, "lens"));
    L.completion->play();
    grids::burstAt(L, grids.applyEffect, lens->transform().position());
    speak();
}

void Makeup::tickBtnMPress() {
    level3& L = level();
    GridPanels& grids = L.part<GridPanels>();
    salon().resetAndHideMeter();
    L.eyeBlink2->setActive(false);
    vel::GameObject& panel = *vel::at(grids.DecoGrid, grids.GridNumber, "makeup panel");
    // The target is measured from the anchor, not from the panel: an anchor at x 3 sends the panel
    // to x 23, wherever the panel is when the tick is pressed.
    grids::slide(L, panel, grids.pos->transform().position() + vel::Vec3{kPanelAway, 0, 0}, 0.3f);

    // What is painted stays on the doll, only not counted as a finished kind. With no choice in
    // this kind the tick just moves on.
    keepUnfinished();
    // brush is empty until a choice is made and is emptied again here, so a tick without a choice
    // moves no brush. The brush is stopped as well, since the tick may come in the middle of a
    // painting.
    if (brush) {
        setBoxCollider(*brush, false);
        setSensor(*brush, false);
        brush->require<level3DragTool>().isStop = true;
        vel::tween::moveLocal(*brush, kBrushAway, 0.4f).ease(vel::Ease::linear).owner(L);
        brush.reset(nullptr);
    }

    next(grids.walkOver("lastMakeupGrid", 5.0f) ? makeupGridsDone : makeupGridDone);
}

namespace {

// The brush's sensor is on only while it is held, so a brush sliding in or out paints no patch.
// Pick-up and release change the size by the same 0.1 in opposite directions and must stay equal,
// or the brush would grow or shrink with each use.
const ToolRows kMakeupRows{
    pickup{"brush", [](level3& L, vel::GameObject& self) {
        L.handIndi->transform().setLocalRotation(salon::kHandAngle);  // turned, neither moved nor shown
        setSensor(self, true);
        setPulse(self, false);
        growBy(self, 0.1f);
    }},
    release{"brush", [](level3& L, vel::GameObject& self) {
        L.salon().hideHand();
        setSensor(self, false);
        setPulse(self, false);
        growBy(self, -0.1f);
        L.part<GridPanels>().makeupParticle->stop();
        L.rubSound->stop();  // a painting let go halfway falls silent too
    }},
    begin{"brushCollider", tag("mask"),
          [](level3& L, vel::GameObject&, vel::GameObject& other) { L.part<Makeup>().brushRub(other); }},
    button{"makeUpClick"},
    button{"LensApply"},
    button{"tickBtnMPress"},
};
const ToolRowsRegistration kMakeupRowsRegistration{kMakeupRows};

}  // namespace

}  // namespace velvetina::nails
