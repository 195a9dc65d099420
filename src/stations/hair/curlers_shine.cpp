/*
 * Runs the finishing work on the hair: curls, a shine layer and an ornament. The rows at the end
 * connect touches to the station's methods. Picking up a curler arms the patches kept in
 * HairShared, and each patch its sensor then enters goes to curlerRubbing until the reveal is
 * complete. The two shine tools share one step function that fills the meter and fades the layer
 * in opposite directions. The ornament button cancels an armed curl before its grid slides in, and
 * finished work is reported through next.
 */
#include "stations/hair/curlers_shine.hpp"

#include "level/drag_tool.hpp"
#include "level/tool_rows.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/ui/widgets.hpp"
#include "stations/shared/grid_panels.hpp"
#include "stations/hair/hair_reveal.hpp"
#include "stations/hair/hair_pieces.hpp"
#include "stations/hair/style_colour.hpp"
#include "stations/shared/tool_helpers.hpp"

namespace velvetina::hair {

STATION_REGISTER(CurlersShine);


namespace {

// Local positions the shine tools glide to once their step is complete.
constexpr vel::Vec3 kShinerHome{1.89f, 0.48f, 0};
constexpr vel::Vec3 kRemoverHome{-1.74f, 0.48f, 0};

// The curler whose curl is the current style curled, else `touched`.
vel::GameObject& curlerForStyle(const CurlersShine& S, const HairShared& hair, vel::GameObject& touched) {
    // The negative test comes first: cast to size_t, a count of -1 would become a huge index.
    if (hair.styleCount < 0 || static_cast<std::size_t>(hair.styleCount) >= S.curledStyles.size()) return touched;
    // With curledStyles {2, 0, 1} and styleCount 0, the curler numbered 2 supplies the curl,
    // whichever one was touched. If no curler has that number, the touched one is used.
    const int wanted = S.curledStyles[static_cast<std::size_t>(hair.styleCount)];
    for (const auto& curler : hair.curlers)
        if (curlerNumber(*curler) == wanted) return *curler;
    return touched;
}

void slideGridsAway(level3& L, HairShared& hair) {
    // An offset of 10 is the place away from the screen; decGridCome brings its grid in with 0.
    for (auto& grid : hair.colorGrids) slideGrid(L, *grid, 10.0f);
}

// One step of the glitter or the remover: true when the step completes.
bool shineStep(level3& L, CurlersShine& S, vel::GameObject& tool, bool on) {
    // This runs again and again while the tool touches the layer, so the sound is started only
    // when it is not already playing.
    if (!S.sparaySound->isPlaying()) S.sparaySound->play();
    vel::ParticleSystem& spray = piece<vel::ParticleSystem>(tool, pieces::kShineSpray);
    spray.play();
    L.salon().showMeter();
    bool complete = L.salon().rubFill(salon::kShineRubRate);
    // At a fillValue of 0.3 the glitter leaves the layer at opacity 0.3 and the remover leaves it
    // at 0.7.
    setOpacity(L, *S.shine, on ? L.fillValue : 1.0f - L.fillValue);
    if (!complete) return false;

    // Without its collider the layer gives no further contacts, so a finished step is not run
    // again by the same stroke.
    setBoxCollider(*S.shine, false);
    L.salon().retireTool(tool);
    vel::tween::moveLocal(tool, on ? kShinerHome : kRemoverHome, 0.5f).ease(vel::Ease::linear).local();
    L.salon().resetAndHideMeter();
    // The end value is written outright and not taken from fillValue, because the meter has just
    // been reset.
    setOpacity(L, *S.shine, on ? 1.0f : 0.0f);
    L.salon().completionFeedback(false, S.sparaySound.get(), &spray);
    return true;
}

// A shine tool usable again, without its pulse and the rays.
void takeTurn(vel::GameObject& tool) {
    setBoxCollider(tool, true);
    tool.require<level3DragTool>().isStop = false;
}

}  // namespace

void CurlersShine::curlerTouch(vel::GameObject& curentCurler) {
    level3& L = level();
    HairShared& hair = L.part<HairShared>();
    hair.dec1->setActive(false);
    // While a reveal is armed, picking up a curler again, or another one, keeps the picture and
    // the patches as they are.
    if (!hair.isCurlerWorking) {
        vel::GameObject& upper = *hair.upperStyle;
        vel::GameObject& curl = curlerForStyle(*this, hair, curentCurler);
        const vel::Picture curled = inHairColour(hair, curlOf(curl).require<vel::SpriteRenderer>().sprite);
        // Looked up by the number of the curler that supplies the curl, not of the one touched, so
        // that picture and place belong together.
        const vel::Vec3 at = vel::at(hairCurlPos, curlerNumber(curl), "hairCurlPos");
        armPatches(hair, curled);
        hair.isCurlerWorking = true;
        upper.require<vel::SpriteRenderer>().sprite = curled;
        upper.transform().setLocalPosition(at);
        if (script().flag("curlsAtFullScale")) upper.transform().setLocalScale({1, 1, 1});
        setOpacity(L, *hair.lowerStyle, 1.0f);
        upper.setActive(true);
        resetCount(L);
        vel::ParticleSystem& spark = *hair.sparkParticle;
        spark.transform().setPosition(curentCurler.transform().position());
        // Hung on the curler's parent, the sparks stay where it was picked up and do not follow
        // the drag.
        spark.gameObject().setParent(curentCurler.parent());
        spark.play();
    }
    // The grids leave on every touch, even when the reveal was armed before.
    slideGridsAway(L, hair);
    slideGrid(L, *hair.decGrid1, 10.0f);
}

void CurlersShine::curlerRubbing(vel::GameObject& curentCurler, vel::GameObject& collision) {
    level3& L = level();
    HairShared& hair = L.part<HairShared>();
    if (!hair.curlerSound->isPlaying()) hair.curlerSound->play();
    // The row calls this once for each patch entered; the result turns true when the reveal is
    // complete, and until then nothing below the next check runs.
    const bool complete = revealStep(hair, collision);
    // The old hair stays opaque while the curls cover it patch by patch (fading it would let
    // the mirror and the wings show through the head); the curls replace it at the end.
    setOpacity(L, *hair.lowerStyle, 1.0f);
    if (!complete) return;

    finishReveal(hair, curentCurler);
    // The resting place goes by the curler in hand, even if another one supplied the curl.
    vel::Vec3 rest = vel::at(curlerToolPos, curlerNumber(curentCurler), "curlerToolPos");
    vel::tween::moveLocal(curentCurler, rest, 0.5f).ease(vel::Ease::easeInCubic).local();
    setOpacity(L, *hair.lowerStyle, 1.0f);
    salon().resetAndHideMeter();
    salon().completionFeedback(false, hair.curlerSound.get());
    next(curlerDone);
}

void CurlersShine::shinerRub() {
    // Called for as long as the contact lasts, but next follows just on the call that completes
    // the step.
    if (shineStep(level(), *this, *shiner, true)) next(shineDone);
}

void CurlersShine::removerHRub() {
    // The same step with the direction reversed: the layer goes from opaque to clear.
    if (shineStep(level(), *this, *removerH, false)) next(shineRemovedDone);
}

void CurlersShine::offerShineRemover() { takeTurn(*removerH); }
void CurlersShine::offerShiner() { takeTurn(*shiner); }

void CurlersShine::decGridCome(vel::GameObject& obj) {
    level3& L = level();
    HairShared& hair = L.part<HairShared>();
    vel::ParticleSystem& spark = *hair.sparkParticle;
    spark.transform().setPosition(obj.transform().position());
    // Here the sparks hang on the button itself, so they move with it.
    spark.gameObject().setParent(&obj);
    spark.play();
    vel::tween::punchScale(obj, {0.1f, 0.1f, 0}, 0.2f).ease(vel::Ease::linear);
    // An armed reveal is cancelled; the counts keep their values until the next arming.
    hair.upperStyle->setActive(false);
    closePatches(hair);
    slideGridsAway(L, hair);
    // The grid has to be active before it slides in, or the movement would not be seen.
    hair.decGrid1->setActive(true);
    slideGrid(L, *hair.decGrid1, 0.0f);
    // Keeps the curlers from being picked up while the ornaments are on offer, which would arm a
    // new reveal and send the grid away.
    for (auto& curler : hair.curlers) setBoxCollider(*curler, false);
}

void CurlersShine::changeDecH1() {
    level3& L = level();
    HairShared& hair = L.part<HairShared>();
    vel::GameObject& button = grids::pressedButton(L);
    // The button's name is its number; L.current keeps it as the choice.
    L.current = vel::parseIndex(button.name());
    ringOn(L, button);
    growAmongSiblings(button, {1.1f, 1.1f, 0});
    hair.clcikParticle->play();
    hair.clcikParticle->transform().setPosition(button.transform().position());
    // The ornament's picture comes from a piece of the button, not from the button's own image.
    // The ornament is shown after that, as curlerTouch may have hidden it.
    hair.dec1->require<vel::SpriteRenderer>().sprite = piece<vel::Image>(button, pieces::kOrnamentImage).picture;
    hair.dec1->setActive(true);
    salon().completionFeedback(false);
    next(hairDecorationDone);
}

namespace {

using vel::GameObject;

CurlersShine& stationOf(level3& L) { return L.part<CurlersShine>(); }

// The glitter tools: sparkles where they are picked up, the hand above the hair, the shine
// layer touchable while held.
void pickUpShineTool(level3& L, GameObject& self) {
    HairShared& hair = L.part<HairShared>();
    vel::ParticleSystem& spark = *hair.sparkParticle;
    spark.transform().setPosition(self.transform().position());
    spark.gameObject().setParent(self.parent());
    spark.play();
    L.salon().hideHand();
    L.salon().placeHand(*hair.upperStyle, 3.5f, 0.0f);
    // The stay rows need this collider. It goes on at pick-up and off at release or completion, so
    // the layer reacts while a tool is held.
    setBoxCollider(*stationOf(L).shine, true);
    setPulse(self, false);
}

const ToolRows kCurlersShineRows{
    pickup{"curler", [](level3& L, GameObject& self) {
        stationOf(L).curlerTouch(self);
        piece<vel::ParticleSystem>(self, pieces::kCurlerSparkles).play();
    }},
    pickup{{"shiner", "removerH"}, pickUpShineTool},
    press{"decBtn1", [](level3& L, GameObject& self) { stationOf(L).decGridCome(self); }},
    release{{"shiner", "removerH"}, [](level3& L, GameObject& self) {
        L.salon().hideHand();
        setBoxCollider(*stationOf(L).shine, false);
        setPulse(self, false);
    }},
    begin{"curlerCollider", tag("mask"), [](level3& L, GameObject& self, GameObject& other) {
        // The contact is reported by the sensor, while curlerRubbing needs the curler, which is
        // the sensor's parent. This is a begin row, so a patch counts on entry; the shine rows
        // below are stay rows and go on filling during contact.
        stationOf(L).curlerRubbing(vel::need(self.parent(), "the curler of a curler sensor"), other);
    }},
    stay{"shiner", "shine", [](level3& L, GameObject&, GameObject&) { stationOf(L).shinerRub(); }},
    stay{"removerH", "shine", [](level3& L, GameObject&, GameObject&) { stationOf(L).removerHRub(); }},
    button{"changeDecH1"},
};
const ToolRowsRegistration kCurlersShineRowsRegistration{kCurlersShineRows};

}  // namespace

}  // namespace velvetina::hair
