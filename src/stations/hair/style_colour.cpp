/*
 * Brings in the styling table and lets the child change the hair's style and then its colour. Both
 * follow one path: a press arms the patches, puts the new picture on upperStyle, sets the count
 * back and brings one tool while the other goes off the table. The tool's sensor then reports each
 * patch it touches to brushRubbing1 or brushRubbing2, which finish the reveal and announce the
 * step. HairShared carries the results onward: styleCount picks the colour grid, and hairColour
 * tints the styles chosen later.
 */
#include "stations/hair/style_colour.hpp"

#include "level/drag_tool.hpp"
#include "level/tool_rows.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/motion/motion_behaviours.hpp"
#include "stations/shared/grid_panels.hpp"
#include "stations/hair/hair_reveal.hpp"
#include "stations/hair/hair_pieces.hpp"
#include "stations/shared/tool_helpers.hpp"
#include "stations/shared/doll_hair.hpp"

namespace velvetina::hair {

STATION_REGISTER(StyleColour);


namespace {

constexpr vel::Vec3 kBrushOffTable{-14, 0.1f, 0};
constexpr vel::Vec3 kStyleBrushAt{-7.36f, 3.05f, 0};
// The parked place is 10 to the left of the working one, at the same height; the spray's pair
// below keeps the same distance.
constexpr vel::Vec3 kStyleBrushParked{-17.36f, 3.05f, 0};
constexpr vel::Vec3 kColourSprayAt{-7.71f, 2.65f, 0};
constexpr vel::Vec3 kColourSprayParked{-17.71f, 2.65f, 0};
constexpr float kBrushMove = 0.5f;

vel::TweenHandle moveTool(vel::GameObject& tool, vel::Vec3 to, float time) {
    return vel::tween::moveLocal(tool, to, time).ease(vel::Ease::easeInCubic).local();
}

// A tool of the table brought in: collider, pulse, isStop clear.
void bringTool(vel::GameObject& tool, vel::Vec3 at) {
    moveTool(tool, at, kBrushMove);
    setBoxCollider(tool, true);
    setPulse(tool, true);
    // finishReveal and the page arrows leave isStop set, so it has to be cleared here before the
    // tool can be used again.
    tool.require<level3DragTool>().isStop = false;
}

// The colour buttons of `grid` show the doll's hair as it is now, each in its own colour.
void showCurrentHair(const HairShared& hair, vel::GameObject& grid) {
    for (auto& button : piece(grid, pieces::kGridCells).children()) {
        vel::Image& image = piece<vel::Image>(*button, pieces::kColourButtonHair);
        // Only the picture's file changes; the button keeps its own colour, which HairColorSelect
        // later reads back as the dye.
        image.setSprite(currentHairIn(hair, image.picture.recolor));
    }
}

int dollNumber(level3& L) {
    auto* prefs = L.engine().service<vel::Preferences>();
    // Without a preferences service, or with nothing stored, doll 0 is taken.
    return prefs ? prefs->getInt("girlSelected", 0) : 0;
}

}  // namespace

void slideGrid(level3& level, vel::GameObject& grid, float dx) {
    // The target is worked out from gridPos2 and not from the grid's present place, so repeated
    // calls with the same dx do not push the grid further.
    vel::Vec3 to = level.part<GridPanels>().gridPos2->transform().position() + vel::Vec3{dx, 0, 0};
    vel::tween::move(grid, to, 0.4f).ease(vel::Ease::linear).world();
}

vel::Routine StyleColour::hairStyleWorkingCome() {
    level3& L = level();
    HairShared& hair = L.part<HairShared>();
    moveTool(*L.group1, {-18.55f, 0, 0}, 1.2f);
    // Each wait matches the move started just before it, so group1 has left before the tables and
    // the background are switched.
    co_await vel::seconds(1.2f);
    bgSpa->setActive(false);
    L.table2->setActive(false);
    L.table1->setActive(true);
    // The doll steps up to the styling table where the level gives a place for it.
    if (std::optional<float> x = script().number("hairDollX")) {
        ScaleHelper2& pulse = girl->require<ScaleHelper2>();
        // The pulse rests while the doll is scaled, so that the two do not both set her scale; it
        // is enabled again after the wait of 0.4 s below, which lasts as long as her move.
        pulse.setEnabled(false);
        pulse.FinalScale = {0.66f, 0.67f, 0};
        vel::Vec3 at{*x, script().number("hairDollY").value_or(0.0f), 0};
        moveTool(*girl, at, 0.4f);
        vel::tween::scale(*girl, {0.66f, 0.66f, 0}, 0.4f).ease(vel::Ease::easeInCubic);
    }
    co_await vel::seconds(0.4f);
    girl->require<ScaleHelper2>().setEnabled(true);
    L.part<DollHair>().hairSpa->setActive(false);
    // The hair starts as the chosen doll's own, in her own colour.
    int doll = dollNumber(L);
    // A number outside the colour list leaves the hair as the scene has it and hairColour unset,
    // so later styles keep their pictures' own colours.
    if (doll >= 0 && static_cast<std::size_t>(doll) < hair.dollHairColours.size()) {
        // The colour is set before the style is shown, because inHairColour reads it.
        hair.hairColour = hair.dollHairColours[static_cast<std::size_t>(doll)];
        if (static_cast<std::size_t>(doll) < hair.dollHairStyles.size()) {
            int own = hair.dollHairStyles[static_cast<std::size_t>(doll)];
            showHair(hair, inHairColour(hair, vel::at(hairStyleSprites, own, "hairStyleSprites")));
            hair.styleCount = own;  // the colour buttons show her own style until another is chosen
        }
    }
    hair.lowerStyle->setActive(true);
    moveTool(stylePage(*L.table, 0), {0, 0, 0}, 0.8f);
    co_await vel::seconds(0.8f);
    // The arrows appear once page 0 is in place, so no press can turn a page that is still sliding
    // in.
    piece(*L.tableF, pieces::kArrowBack).setActive(true);
    piece(*L.tableF, pieces::kArrowNext).setActive(true);
}

void StyleColour::HairStylestyleSelect(vel::GameObject& obj) {
    level3& L = level();
    HairShared& hair = L.part<HairShared>();
    L.clickSound->play();
    // The button's name is its index into both hairStyleSprites and hairFrontPos, so the two lists
    // must keep the same order.
    L.current = vel::parseIndex(obj.name());
    vel::ParticleSystem& spark = *hair.sparkParticle;
    spark.transform().setPosition(obj.transform().position());
    spark.gameObject().setParent(&obj);
    spark.transform().setLocalScale({0.5f, 0.5f, 0});
    spark.play();
    growAmongSiblings(obj, {1, 1, 0});
    // growAmongSiblings has just set the scale to (1, 1, 0), so the button ends at (1.08, 1.08,
    // 0.08) however often it is pressed.
    obj.transform().setLocalScale(obj.transform().localScale() + vel::Vec3{0.08f, 0.08f, 0.08f});
    hair.hairMask->setActive(true);
    const vel::Picture style = inHairColour(hair, vel::at(hairStyleSprites, L.current, "hairStyleSprites"));
    armPatches(hair, style);
    setOpacity(L, *hair.lowerStyle, 1.0f);
    vel::GameObject& upper = *hair.upperStyle;
    upper.setActive(true);
    // commitHair later copies this position to lowerStyle, so the finished hair stays where the
    // reveal showed it.
    upper.transform().setLocalPosition(vel::at(hairFrontPos, L.current, "hairFrontPos"));
    upper.require<vel::SpriteRenderer>().sprite = style;
    // A reveal given up halfway leaves its count and fillValue behind; without this the new one
    // would be complete too early.
    resetCount(L);
    hair.brush2->transform().setLocalPosition(kBrushOffTable);
    bringTool(*hair.brush1, kStyleBrushAt);
}

void StyleColour::brushRubbing1(vel::GameObject& collision) {
    level3& L = level();
    HairShared& hair = L.part<HairShared>();
    vel::GameObject& brush = *hair.brush1;
    if (!hair.combSound->isPlaying()) hair.combSound->play();
    piece<vel::ParticleSystem>(brush, pieces::kStyleBrushSparkles).play();
    salon().hideHand();
    // The step comes before the fade, which uses the fillValue it has just raised: at 0.9 the
    // opacity asked for is 0.6, and up to 0.5 it is not below 1.
    const bool complete = revealStep(hair, collision);
    // The old hair fades towards half while the new one shows through.
    setOpacity(L, *hair.lowerStyle, (1.0f - L.fillValue) + 0.5f);
    if (!complete) return;

    finishReveal(hair, brush);
    moveTool(brush, kStyleBrushParked, kBrushMove);
    // The hair just committed sits on lowerStyle, which is still faded from the last touch, so
    // full opacity is restored here.
    setOpacity(L, *hair.lowerStyle, 1.0f);
    salon().resetAndHideMeter();
    salon().completionFeedback(false, hair.combSound.get());
    // The number is kept apart from current, which a press on a colour button overwrites;
    // colorGridCome needs the style's own number.
    hair.styleCount = L.current;
    piece<vel::ParticleSystem>(brush, pieces::kStyleBrushSparkles).stop();
    next(hairStyleDone);
}

void StyleColour::HairColorSelect() {
    level3& L = level();
    HairShared& hair = L.part<HairShared>();
    hair.dec1->setActive(false);
    L.clickSound->play();
    vel::GameObject& button = grids::pressedButton(L);
    L.current = vel::parseIndex(button.name());
    ringOn(L, button);
    vel::ParticleSystem& click = *hair.clcikParticle;
    click.play();
    click.transform().setPosition(button.transform().position());
    growAmongSiblings(button, {1.1f, 1.1f, 0});
    // The colour goes on the hair as it is: a curled style stays curled.
    const vel::Picture dyed = currentHairIn(hair, piece<vel::Image>(button, pieces::kColourButtonHair).picture.recolor);
    // The dyed picture keeps the file of the hair now worn, so the patches armed are those of the
    // current style or curls.
    armPatches(hair, dyed);
    setOpacity(L, *hair.lowerStyle, 1.0f);
    hair.upperStyle->setActive(true);
    hair.upperStyle->require<vel::SpriteRenderer>().sprite = dyed;
    resetCount(L);
    hair.brush1->transform().setLocalPosition(kBrushOffTable);
    bringTool(*hair.brush2, kColourSprayAt);
    // The curlers cannot be picked up while the hair is being coloured; enableCurlers gives them
    // their colliders back.
    for (auto& curler : hair.curlers) {
        setBoxCollider(*curler, false);
        piece<vel::ParticleSystem>(*curler, pieces::kCurlerSparkles).stop();
    }
}

void StyleColour::brushRubbing2(vel::GameObject& collision) {
    level3& L = level();
    HairShared& hair = L.part<HairShared>();
    vel::GameObject& spray = *hair.brush2;
    if (!hair.spraySound->isPlaying()) hair.spraySound->play();
    salon().hideHand();
    piece<vel::ParticleSystem>(spray, pieces::kColourSprayMist).play();
    if (!revealStep(hair, collision)) return;

    // This must come before the colour is read below, since it is what puts the dyed picture on
    // lowerStyle.
    finishReveal(hair, spray);
    // From now on new styles and curls come in the applied colour.
    if (auto dye = hair.lowerStyle->require<vel::SpriteRenderer>().sprite.recolor) hair.hairColour = dye;
    moveTool(spray, kColourSprayParked, kBrushMove);
    piece<vel::ParticleSystem>(spray, pieces::kColourSprayMist).stop();
    setOpacity(L, *hair.lowerStyle, 1.0f);
    salon().resetAndHideMeter();
    salon().completionFeedback(false, hair.spraySound.get());
    next(hairColourDone);  // the style stays: the colour buttons keep showing it
}

vel::Routine StyleColour::enableCurlers() {
    // The curlers stay off for one more second, then all are made ready together, with isStop
    // cleared so that they can be dragged.
    co_await vel::seconds(1.0f);
    HairShared& hair = level().part<HairShared>();
    hair.isCurlerWorking = false;
    for (auto& curler : hair.curlers) piece<vel::ParticleSystem>(*curler, pieces::kCurlerSparkles).stop();
    for (auto& curler : hair.curlers) {
        setBoxCollider(*curler, true);
        curler->require<level3DragTool>().isStop = false;
    }
}

void StyleColour::colorGridCome() {
    level3& L = level();
    HairShared& hair = L.part<HairShared>();
    for (std::size_t i = 0; i < hair.colorGrids.size(); ++i) {
        vel::GameObject& grid = *hair.colorGrids[i];
        // The list index stands for the style number: with styleCount 2, grid 2 slides to its
        // place and the others go 10 to the right. A number with no grid sends them all away.
        bool shown = static_cast<int>(i) == hair.styleCount;
        if (shown) {
            grid.setActive(true);
            showCurrentHair(hair, grid);
        }
        slideGrid(L, grid, shown ? 0.0f : 10.0f);
    }
    slideGrid(L, *hair.decGrid1, 10.0f);
}

vel::Routine StyleColour::styleGridCome() {
    // The steps run one after another: 0.8 s of waiting, 1.8 s for group1 to leave, then 0.5 s for
    // the grid to slide in.
    co_await vel::seconds(0.8f);
    moveTool(*level().group1, {-15, 0, 0}, 1.8f);
    co_await vel::seconds(1.8f);
    styleGrid->setActive(true);
    vel::tween::move(*styleGrid, level().part<GridPanels>().pos->transform().position(), 0.5f)
        .ease(vel::Ease::linear)
        .world();
}

vel::Routine StyleColour::gridScroll() {
    // The wait equals slideGrid's 0.4 s, so scrolling starts once a grid that began to slide at
    // the same time has arrived.
    co_await vel::seconds(0.4f);
    level3& L = level();
    HairShared& hair = L.part<HairShared>();
    vel::GameObject& grid = *vel::at(hair.colorGrids, hair.styleCount, "colorGrids");
    // The shared scrollbar is pointed at the current style's grid before the tween starts, so that
    // it is no longer that of a grid shown earlier.
    L.sb.reset(&piece<vel::Scrollbar>(grid, pieces::kGridScrollbar));
    L.sb->setValue(0);
    vel::tweens(L.engine()).value(L, "tweenOnUpdateCallBack1", 0, 1, 0.5f).ease(vel::Ease::linear);
}

namespace {

using vel::GameObject;

StyleColour& stationOf(level3& L) { return L.part<StyleColour>(); }
// Each brush collider has its own row, so a patch goes to the method of the tool that touched it;
// `other` is that patch.
const ToolRows kStyleColourRows{
    press{tag("dummy"), [](level3& L, GameObject& self) { stationOf(L).HairStylestyleSelect(self); }},
    press{"colorBtn", [](level3& L, GameObject&) { stationOf(L).colorGridCome(); }},
    begin{"brushCollider1", tag("mask"), [](level3& L, GameObject&, GameObject& other) { stationOf(L).brushRubbing1(other); }},
    begin{"brushCollider2", tag("mask"), [](level3& L, GameObject&, GameObject& other) { stationOf(L).brushRubbing2(other); }},
    button{"HairColorSelect"},
};
const ToolRowsRegistration kStyleColourRowsRegistration{kStyleColourRows};

}  // namespace

}  // namespace velvetina::hair
