/*
 * Lets the player colour and decorate the five nails one at a time. circleClickDeco strips the
 * chosen nail and fills GridPanels' decoNail and maskNail, on which the later calls depend;
 * nailColorClick arms the patches and brings the brush, and brushRubNail counts contacts until the
 * polish layer takes the colour. tickNailDecoPress sends the panels away and raises the step that
 * ends the nail's decoration, while skip clears the scene of the nail work from whatever point it
 * has reached.
 */
#include "stations/nails/polish_decoration.hpp"

#include "level/level3.hpp"
#include "level/sounds_manager.hpp"
#include "level/tool_rows.hpp"
#include "platform/core/errors.hpp"
#include "platform/render/sprite.hpp"
#include "platform/tween/tweens.hpp"
#include "stations/shared/grid_panels.hpp"
#include "stations/nails/nail_hand.hpp"
#include "stations/nails/nail_pieces.hpp"
#include "stations/nails/nail_tools.hpp"

namespace velvetina::nails {

STATION_REGISTER(PolishDecoration);

namespace {

constexpr int kNails = 5;
constexpr int kGlitterCategory = 5;

void brushTo(level3& level, vel::GameObject& brush, vel::Vec3 at, float time) {
    vel::tween::moveLocal(brush, at, time).ease(vel::Ease::linear).owner(level);
}

}  // namespace

vel::GameObject& PolishDecoration::polishLayer() const {
    // Entry 1 is the polish layer only after circleClickDeco has filled decoNail, so a nail must
    // have been chosen before this is called.
    return *vel::at(level().part<GridPanels>().decoNail, 1, "decoNail");
}

vel::Routine PolishDecoration::circleAppear3() {
    level3& L = level();
    NailHand& H = L.part<NailHand>();
    co_await vel::seconds(0.5f);
    // From here circlesN is the decoration group, which circleClickDeco hides as a whole when one
    // of its circles is pressed.
    H.circlesN = H.circlesN3;
    co_await vel::seconds(0.1f);
    H.poseOverview();
    co_await vel::seconds(1.3f);
    // polishCount rises when a circle is pressed, not here. The first call therefore sees 0 and
    // shows the circles, and the call after the fifth nail sees 5 and raises polishingDone.
    if (polishCount < kNails) {
        H.circlesN->setActive(true);
        co_return;
    }
    co_await vel::seconds(0.7f);
    next(polishingDone);
}

void PolishDecoration::circleClickDeco(vel::GameObject& currentCircle) {
    level3& L = level();
    NailHand& H = L.part<NailHand>();
    GridPanels& G = L.part<GridPanels>();
    H.circlesN->setActive(false);
    currentCircle.setActive(false);
    ++polishCount;
    currentCircle.require<vel::SpriteRenderer>().visible = false;
    const int i = vel::parseIndex(currentCircle.name());
    H.nailCounter = i;
    vel::GameObject& nail = H.nail(i);
    H.currentNail = vel::Ref<vel::GameObject>(&nail);
    // The order is fixed: 0 the nail, 1 its polish layer, 2 to 4 the decoration layers.
    // polishLayer() and the loop that hides the decorations rely on these positions, so the list
    // must be complete before either is used.
    G.decoNail = {H.currentNail};
    G.decoNail.emplace_back(&piece(nail, pieces::kPolish));
    for (std::string_view layer : pieces::kDecorationLayers) G.decoNail.emplace_back(&piece(nail, layer));
    nail.require<vel::SpriteRenderer>().setSprite(defaulNail);
    grids::showPictures(*vel::at(G.decGrids, 1, "decGrids"), G.nailColor3);
    grids::showPictures(*vel::at(G.decGrids, 2, "decGrids"), G.nailTexture3);
    // The nail starts bare: the polish is hidden, decoration layers 2 to 4 are switched off and
    // the patches are cleared, so nothing left on it shows under the new choice.
    grids::hidePolish(polishLayer());
    for (long long k = 2; k <= 4; ++k) G.decoNail[static_cast<std::size_t>(k)]->setActive(false);
    L.circle2->setActive(false);
    G.circle1->setActive(false);
    G.maskNail = vel::Ref<vel::GameObject>(&piece(polishLayer(), pieces::kPolishPatches));
    grids::clearPatches(*G.maskNail);
    H.poseForNail(i);
    next(polishCircleChosen);
}

void PolishDecoration::nailColorClick() {
    level3& L = level();
    GridPanels& G = L.part<GridPanels>();
    vel::GameObject& button = grids::pressedButton(L);
    L.IncreaseSize2(button, vel::need(button.parent(), "parent of the item button"));
    L.current = grids::numberOf(button);
    L.clickSound->play();
    L.clickEffect->transform().setPosition(button.transform().position());
    L.clickEffect->play();
    grids::ringOn(*L.circle2, button);
    vel::GameObject& preview = piece(polishLayer(), pieces::kPolishPreview);
    preview.setActive(true);
    // The colour comes from the picture on the button itself, so a panel showing other pictures
    // needs no table here.
    preview.require<vel::SpriteRenderer>().setSprite(grids::itemImage(button).picture);
    G.maskNail = vel::Ref<vel::GameObject>(&piece(polishLayer(), pieces::kPolishPatches));
    // Arming has to follow the choice of the patch group: the brush paints through contacts with
    // these patches, and the twinkle started below is given the same group.
    grids::armPatches(*G.maskNail);
    L.stopSequence("twinkleUnpainted");
    L.startSequence(grids::twinkleUnpainted(G.maskNail, G.makeupParticle), "twinkleUnpainted");
    enableTool(*brushNail);
    // The brush has two pictures: category 5 takes entry 1 and every other category entry 0.
    brushNail->require<vel::SpriteRenderer>().setSprite(
        vel::at(brushNailSprite, G.btnSelected == kGlitterCategory ? 1 : 0, "brushNailSprite"));
    brushTo(L, *brushNail, {-5.74f, 3.62f, 0}, 0.3f);
    // The count starts again with each colour, as brushRubNail ends the painting when MaskCounter
    // reaches the number of patches.
    L.salon().restartCount();
}

void PolishDecoration::brushRubNail(vel::GameObject& collision) {
    level3& L = level();
    GridPanels& G = L.part<GridPanels>();
    L.salon().countTouch();
    if (!L.rubSound->isPlaying()) L.rubSound->play();
    G.makeupParticle->play();
    G.makeupParticle->transform().setPosition(collision.transform().position());
    grids::paintPatch(collision);
    L.salon().showMeter();
    const int patches = static_cast<int>(G.maskNail->childCount());
    // The bar grows by an equal share for each touch, 0.1 with ten patches, but the test below
    // uses the count and not the bar.
    L.statusSlider->setValue(L.statusSlider->value + 1.0f / static_cast<float>(patches));
    if (L.salon().MaskCounter() < patches) return;

    // Every spot is painted: the whole nail takes the colour.
    retire(*brushNail);
    grids::clearPatches(*G.maskNail);
    vel::GameObject& layer = polishLayer();
    vel::GameObject& preview = piece(layer, pieces::kPolishPreview);
    preview.setActive(false);
    vel::SpriteRenderer& colour = layer.require<vel::SpriteRenderer>();
    colour.visible = true;
    // The polish layer takes over the preview's picture because the cleared patches no longer show
    // it. The preview keeps its sprite while inactive, so the copy works after it is hidden.
    colour.setSprite(preview.require<vel::SpriteRenderer>().sprite);
    scaleTo(*brushNail, 0.7f);
    brushTo(L, *brushNail, {-12.61f, 1.65f, 0}, 0.7f);
    L.salon().resetAndHideMeter();
    grids::burstAt(L, G.applyEffect, layer.transform().position());
    if (auto* bank = SoundsManagerr::Instance()) bank->speakingSound();
    G.makeupParticle->stop();
    L.completion->play();
    L.rubSound->stop();
    // The tick appears once a nail has a finished colour, so that the player can accept it.
    G.tickBtn1->setActive(true);
}

void PolishDecoration::tickNailDecoPress() {
    level3& L = level();
    GridPanels& G = L.part<GridPanels>();
    L.salon().resetAndHideMeter();
    // Both targets are measured from the anchors gridPos1 and gridPos2, not from where the panels
    // are: the category buttons end 10 units to the left and the item panels 20 to the right, even
    // if pressed during an earlier slide.
    vel::tween::move(*G.gridBtns, G.gridPos1->transform().position() + vel::Vec3{-10, 0, 0}, 0.4f)
        .ease(vel::Ease::linear)
        .owner(L);
    grids::slideAll(L, G.decGrids, G.gridPos2->transform().position() + vel::Vec3{20, 0, 0}, 0.5f);
    next(nailDecorationDone);
    retire(*brushNail);
    // Polish painted so far stays on the nail.
    if (G.maskNail && !grids::keepPainted(*G.maskNail)) piece(polishLayer(), pieces::kPolishPreview).setActive(false);
    scaleTo(*brushNail, 0.7f);
    brushTo(L, *brushNail, {-10, -5, 0}, 0.7f);
}

void PolishDecoration::skip() {
    level3& L = level();
    NailHand& H = L.part<NailHand>();
    L.table->setActive(false);
    L.group1->setActive(false);
    L.group2->setActive(false);
    for (int i = 0; i < kNails; ++i) {
        // Tip and edge both go on all five nails, so the result is the same whether a nail was
        // untouched, cut or filed when the player skipped.
        piece(H.nail(i), pieces::kTip).setActive(false);
        piece(H.nail(i), pieces::kEdge).setActive(false);
    }
    L.rays->transform().setLocalPosition(salon::kRaysAway);
    L.headCollider->setActive(false);
    // circlesN may still be the cutting group, which has no field of its own, so it is hidden
    // besides the other two. Once it refers to one of those, hiding it twice changes nothing.
    H.circlesN->setActive(false);
    H.circlesN2->setActive(false);
    H.circlesN3->setActive(false);
    L.salon().resetAndHideMeter();
    next(skipPressed);
}

namespace {

using vel::GameObject;

// The pick-up row points the hand at currentNail, which circleClickDeco sets and NailHand's
// chooseNail does not; the brush must therefore be offered only after a decoration circle was
// pressed. As with the other tools, the sensor is on only while the brush is held, so its slide
// across the screen paints nothing.
const ToolRows kPolishDecorationRows{
    press{tag("circle2"), [](level3& L, GameObject& self) { L.part<PolishDecoration>().circleClickDeco(self); }},
    pickup{"brushNail", [](level3& L, GameObject& self) {
        L.salon().placeHand(*L.part<NailHand>().currentNail);
        setSensor(self, true);
        setPulse(self, false);
        scaleTo(self, 0.8f);
    }},
    release{"brushNail", [](level3& L, GameObject& self) {
        L.salon().hideHand();
        setSensor(self, false);
        setPulse(self, false);
        scaleTo(self, 0.7f);
        L.part<GridPanels>().makeupParticle->stop();
    }},
    begin{"nailCollider", tag("mask"),
          [](level3& L, GameObject&, GameObject& other) { L.part<PolishDecoration>().brushRubNail(other); }},
    // What a player presses once a nail is chosen: the tick when the nail has something to
    // accept, else a colour of the panel on screen, else the nail shape (once a level), else a
    // category not tried yet, else an item of the panel on screen.
    button{"tickNailDecoPress"},
    button{"nailColorClick"},
    buttonOnce{"shapeCategory"},
    button{"decgridIn1"},
    button{"decApply"},
};
const ToolRowsRegistration kPolishDecorationRowsRegistration{kPolishDecorationRows};

}  // namespace

}  // namespace velvetina::nails
