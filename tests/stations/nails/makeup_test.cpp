// Makeup: choices preview their picture on their kind's layer and bring the kind's brush, the
// brush paints patch by patch, lenses apply at once, and the tick walks the kinds.

#include "stations/hair/grid_level_fixture.hpp"
#include "platform/scene/asset_paths.hpp"
#include "storage/test_support.hpp"

#include <string>

namespace {

using velvetina::test::GridLevelRig;

bool armed(vel::GameObject& patch) {
    return patch.activeSelf() && !patch.require<vel::SpriteMask>().enabled() &&
           patch.require<vel::CircleCollider>().enabled();
}

const vel::Picture& shown(vel::GameObject& o) { return o.require<vel::SpriteRenderer>().sprite; }

TEST(Makeup, AChoiceIsPaintedPatchByPatchAndThenBecomesTheLayersOwn) {
    GridLevelRig rig("level3");
    vel::GameObject& blush = rig.button("2", "makeUpClick", {0, 0, 0}, "0");
    rig.press(blush);
    auto& m = rig.makeup;
    vel::GameObject& layer = *m.makeupArray[0];
    EXPECT_TRUE(layer.child(0).activeSelf());
    EXPECT_EQ(shown(layer.child(0)).path, "s1_2.svg");
    for (int i = 0; i < GridLevelRig::kPatches; ++i) EXPECT_TRUE(armed(rig.patch(0, i))) << i;
    EXPECT_EQ(m.brush.get(), m.brushesArray[0].get());
    EXPECT_FALSE(m.brush->require<level3DragTool>().isStop);
    EXPECT_TRUE(m.brush->require<vel::BoxCollider>().enabled());
    rig.seconds(0.4);
    EXPECT_EQ(m.brush->transform().localPosition(), (vel::Vec3{0, 0, 0}));
    EXPECT_EQ(m.brushesArray[1]->transform().localPosition(), (vel::Vec3{-20, 0, 0}));

    m.brushRub(rig.patch(0, 0));
    m.brushRub(rig.patch(0, 1));
    EXPECT_TRUE(rig.patch(0, 0).require<vel::SpriteMask>().enabled());
    EXPECT_NEAR(rig.meter->value, 2.0f / 3.0f, 1e-5f);
    EXPECT_FALSE(layer.require<vel::SpriteRenderer>().visible);  // no early completion
    EXPECT_FALSE(rig.level->cameraBtn->activeSelf());

    m.brushRub(rig.patch(0, 2));
    EXPECT_TRUE(layer.require<vel::SpriteRenderer>().visible);
    EXPECT_EQ(shown(layer).path, "s1_2.svg");
    EXPECT_FALSE(layer.child(0).activeSelf());
    EXPECT_FALSE(rig.patch(0, 1).activeSelf());
    EXPECT_TRUE(m.brush->require<level3DragTool>().isStop);
    EXPECT_FALSE(m.brush->require<vel::BoxCollider>().enabled());
    EXPECT_FALSE(rig.meter->gameObject().activeSelf());
    EXPECT_TRUE(rig.level->cameraBtn->activeSelf());

    // A lens applies at once and shows no photo button.
    rig.level->cameraBtn->setActive(false);
    rig.press(rig.button("3", "LensApply", {3, 0, 0}));
    EXPECT_EQ(shown(*m.lens).path, "s8_3.svg");
    EXPECT_FALSE(rig.level->cameraBtn->activeSelf());
}

// A child loses no work she can see: a kind left half painted keeps its painted patches (they
// take no more touches), another choice in the same kind starts it again.
TEST(Makeup, AKindLeftHalfPaintedKeepsWhatShowsAndAnotherChoiceInAKindStartsItAgain) {
    GridLevelRig rig("level3");
    auto& m = rig.makeup;
    rig.press(rig.button("0", "makeUpClick", {0, 0, 0}, "0"));
    for (int i = 0; i < GridLevelRig::kPatches; ++i) m.brushRub(rig.patch(0, i));  // kind 0 finished
    rig.press(rig.button("1", "makeUpClick", {2, 0, 0}, "1"));
    m.brushRub(rig.patch(1, 0));
    m.brushRub(rig.patch(1, 1));

    // The eye lids keep their state for kind 1 only.
    rig.level->eyeBlink2->setActive(true);
    rig.press(rig.button("3", "makeUpClick", {-2, 0, 0}, "1"));  // kind 1 again: starts over
    EXPECT_TRUE(rig.level->eyeBlink2->activeSelf());
    EXPECT_TRUE(armed(rig.patch(1, 0)));
    m.brushRub(rig.patch(1, 0));  // kind 1 half done
    rig.press(rig.button("2", "makeUpClick", {4, 0, 0}, "4"));
    EXPECT_FALSE(rig.level->eyeBlink2->activeSelf());

    EXPECT_FALSE(m.makeupArray[0]->child(0).activeSelf());
    for (int i = 0; i < GridLevelRig::kPatches; ++i) EXPECT_FALSE(rig.patch(0, i).activeSelf());
    EXPECT_TRUE(m.makeupArray[0]->require<vel::SpriteRenderer>().visible);
    EXPECT_EQ(shown(*m.makeupArray[0]).path, "s1_0.svg");

    EXPECT_TRUE(m.makeupArray[1]->child(0).activeSelf()) << "the half painting still shows";
    EXPECT_EQ(shown(m.makeupArray[1]->child(0)).path, "s2_3.svg");
    EXPECT_TRUE(rig.patch(1, 0).activeSelf());
    EXPECT_TRUE(rig.patch(1, 0).require<vel::SpriteMask>().enabled());
    EXPECT_FALSE(rig.patch(1, 0).require<vel::CircleCollider>().enabled()) << "and takes no more touches";
    for (int i = 1; i < GridLevelRig::kPatches; ++i) EXPECT_FALSE(rig.patch(1, i).activeSelf());
    EXPECT_FALSE(m.makeupArray[1]->require<vel::SpriteRenderer>().visible) << "not a finished kind";
    EXPECT_EQ(rig.grids.GridNumber, 4);
    EXPECT_TRUE(armed(rig.patch(4, 0)));
}

// The rub sound lasts while the brush is held: let go halfway, the painting falls silent.
TEST(Makeup, TheRubStopsWhenTheBrushIsLetGoWithThePaintingUnfinished) {
    GridLevelRig rig("level3");
    vel::AssetPaths assets;
    assets.root = VELVETINA_ASSETS_DIR;
    rig.engine.provide(&assets);  // the rub's clip is read
    auto& m = rig.makeup;
    vel::SoundSource& rub = *rig.level->rubSound;
    rub.clip.path = "audio/rub.ogg";
    rub.loop = true;  // stays "playing" until something stops it
    rig.press(rig.button("0", "makeUpClick", {0, 0, 0}, "1"));
    level3DragTool& held = m.brush->require<level3DragTool>();
    held.onPointerDown();
    m.brushRub(rig.patch(1, 0));
    EXPECT_TRUE(rub.isPlaying());
    held.onPointerUp();
    EXPECT_FALSE(rub.isPlaying());
}

// A child who pauses with a painting unfinished sees the places still missing paint twinkle.
TEST(Makeup, APauseWithThePaintingUnfinishedTwinklesAtTheUnpaintedPlaces) {
    GridLevelRig rig("level3");
    auto& m = rig.makeup;
    rig.press(rig.button("2", "makeUpClick", {0, 0, 0}, "0"));
    m.brushRub(rig.patch(0, 0));
    vel::ParticleSystem& sparkle = *rig.grids.makeupParticle;
    sparkle.stop();
    rig.seconds(velvetina::grids::kTwinklePause - 0.5);
    EXPECT_FALSE(sparkle.isPlaying()) << "not while the child may still be painting";
    rig.seconds(1.0);
    ASSERT_TRUE(sparkle.isPlaying());
    const vel::Vec3 at = sparkle.transform().position();
    EXPECT_TRUE(at == rig.patch(0, 1).transform().position() || at == rig.patch(0, 2).transform().position())
        << "at an unpainted place";
    m.brushRub(rig.patch(0, 1));
    m.brushRub(rig.patch(0, 2));  // done: no more twinkling
    sparkle.stop();
    rig.seconds(velvetina::grids::kTwinklePause + 1.0);
    EXPECT_FALSE(sparkle.isPlaying());
}

TEST(Makeup, TheLastKindsBandChoicesTakeTheirOwnPictures) {
    for (bool band : {false, true}) {
        GridLevelRig rig("level3");
        vel::GameObject& b = rig.button("1", "makeUpClick", {0, 0, 0}, "5");
        if (band) b.child(0).setTag("band");
        rig.press(b);
        EXPECT_EQ(shown(rig.makeup.makeupArray[5]->child(0)).path, band ? "s7_1.svg" : "s6_1.svg");
    }
}

// A makeup layer that lacks its preview or its patches: the choice stops with one warning naming
// the layer and the piece, and works again once the piece is back.
TEST(Makeup, ALayerMissingAPieceIsOneWarningNamingItAndTheChoiceWorksOnceItIsBack) {
    for (const char* name : {"preview", "patches"}) {
        GridLevelRig rig("level3");
        vel::test::LogCapture log;
        vel::GameObject& layer = *rig.makeup.makeupArray[0];
        vel::GameObject& piece = *layer.findChild(name);
        piece.setName("gone");
        vel::GameObject& choice = rig.button("2", "makeUpClick", {0, 0, 0}, "0");
        rig.press(choice);
        rig.press(choice);
        EXPECT_EQ(log.warningsWith("makeup0\" has no child \"" + std::string(name) + "\""), 1) << log.text();
        EXPECT_EQ(log.warningsWith("has no"), 1) << log.text();

        piece.setName(name);
        rig.press(choice);
        EXPECT_TRUE(rig.makeup.makeupArray[0]->findChild("preview")->activeSelf()) << name;
        EXPECT_TRUE(armed(rig.patch(0, 0))) << name;
    }
}

// In level3 the sixth tick ends the makeup walk: its bar leaves and the dress-up's own bar and
// panels take the walk (its level-up comes after them).
TEST(Makeup, TheSixthTickOfTheWalkEndsTheMakeupAndBringsTheDressUp) {
    GridLevelRig rig("level3");
    int& next = rig.countStation("dressGridCome");
    int& dressUpComes = rig.countStation("decGridCome");
    int& levelUp = rig.countStation("levelUpCall");
    auto& dressUp = rig.level->part<velvetina::hair::DressUp>();
    dressUp.dressBar.reset(&rig.object("dressBar"));
    dressUp.dressGrids = {vel::Ref<vel::GameObject>(rig.object("dressPanel"))};
    vel::GameObject& makeupBar = *rig.grids.gridBtns;
    rig.press(rig.button("0", "makeUpClick", {0, 0, 0}, "0"));
    vel::GameObject& tick = rig.button("tick", "tickBtnMPress", {6, -4, 0});
    rig.seconds(1);
    const int atStart = dressUpComes;  // the level's start brings the makeup bar the same way
    for (int press = 1; press <= 6; ++press) {
        rig.press(tick);
        EXPECT_EQ(next, press < 6 ? press : 5) << press;
        EXPECT_EQ(dressUpComes - atStart, press < 6 ? 0 : 1) << press;
    }
    EXPECT_EQ(levelUp, 0);
    EXPECT_FALSE(makeupBar.activeSelf());  // the makeup's grids leave
    EXPECT_EQ(rig.grids.gridBtns.get(), dressUp.dressBar.get());
    EXPECT_EQ(rig.grids.DecoGrid, dressUp.dressGrids);
    EXPECT_EQ(rig.grids.GridNumber, 0);
    // The tick keeps nothing of a kind with nothing painted and retires its brush on its way out.
    EXPECT_FALSE(rig.patch(0, 0).activeSelf());
    EXPECT_FALSE(rig.makeup.makeupArray[0]->child(0).activeSelf());
    EXPECT_TRUE(rig.makeup.brushesArray[0]->require<level3DragTool>().isStop);
}

}  // namespace
