// The hair stations on the real hair-level scenes: the hair reveal of styles, colours and
// curlers, the page arrows, the haircut and the comb.

#include "level/drag_tool.hpp"
#include "level/scene_pieces.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "platform/ui/widgets.hpp"
#include "stations/hair/curlers_shine.hpp"
#include "stations/hair/cut_comb.hpp"
#include "stations/hair/hair_pieces.hpp"
#include "stations/hair/hair_shared.hpp"
#include "stations/hair/style_arrows.hpp"
#include "stations/hair/style_colour.hpp"
#include "stations/shared/grid_panels.hpp"
#include "storage/test_support.hpp"
#include "support/pick_up.hpp"
#include "support/scene_rig.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace velvetina::hair;
using testsupport::SceneRig;

float alphaOf(vel::GameObject& o) { return o.require<vel::SpriteRenderer>().color.a; }
bool boxOn(vel::GameObject& o) { return o.require<vel::BoxCollider>().enabled(); }

// The level after its spa: the styling table is in and the doll stands at it.
struct HairPhase : SceneRig {
    explicit HairPhase(const char* scene) : SceneRig(scene) {
        level->startStation("hairStyleWorkingCome");
        seconds(2.6);
    }
    HairShared& hair() { return part<HairShared>(); }
    // The patches armed last.
    vel::GameObject& patch(int i) { return hair().armedPatches->child(i); }
    int patches() { return static_cast<int>(hair().armedPatches->childCount()); }
    vel::GameObject& styleButton(int page, int k) { return level->table->child(page).child(k); }
    vel::GameObject& colourButton(int grid, int k) { return hair().colorGrids[grid]->child(0).child(k); }
    vel::GameObject& curler(int k) { return *hair().curlers[k]; }

    // The patches the last arming laid out opened by `rub`, all but one, which completes it.
    template <typename Rub>
    void rubArmedPatches(Rub rub) {
        for (int i = 0; i < patches() - 1; ++i) rub(patch(i));
    }
    // The hair the doll shows: its picture's file and its colour.
    vel::Picture shown() { return hair().lowerStyle->require<vel::SpriteRenderer>().sprite; }

    void brushStyle(int style) {
        StyleColour& S = part<StyleColour>();
        S.HairStylestyleSelect(styleButton(style / 2, style % 2));
        rubArmedPatches([&](vel::GameObject& p) { S.brushRubbing1(p); });
    }
    void sprayColour(int colour) {
        StyleColour& S = part<StyleColour>();
        S.colorGridCome();
        seconds(0.5);
        pressUi(colourButton(hair().styleCount, colour));
        rubArmedPatches([&](vel::GameObject& p) { S.brushRubbing2(p); });
        seconds(1.1);  // the curlers are usable again
    }
    void curl(int k) {
        CurlersShine& S = part<CurlersShine>();
        S.curlerTouch(curler(k));
        rubArmedPatches([&](vel::GameObject& p) { S.curlerRubbing(curler(k), p); });
        seconds(1.1);
    }
};

TEST(HairStyle, TheStyleComesWithAllButOnePatchAndTheOldHairStaysHalfVisible) {
    HairPhase rig("level1");
    HairShared& hair = rig.hair();
    StyleColour& S = rig.part<StyleColour>();
    const vel::Picture own = hair.lowerStyle->require<vel::SpriteRenderer>().sprite;
    ASSERT_TRUE(own.recolor.has_value());  // the chosen doll's own hair colour

    S.HairStylestyleSelect(rig.styleButton(0, 1));
    EXPECT_EQ(rig.styleButton(0, 1).transform().localScale(), (vel::Vec3{1.08f, 1.08f, 0.08f}));
    EXPECT_EQ(rig.styleButton(0, 0).transform().localScale(), (vel::Vec3{1, 1, 0}));
    int n = rig.patches();
    for (int i = 0; i < n - 2; ++i) {
        S.brushRubbing1(rig.patch(i));
        EXPECT_FALSE(rig.patch(i).require<vel::CircleCollider>().enabled());  // counted once
        EXPECT_GE(alphaOf(*hair.lowerStyle), 0.5f);
        EXPECT_TRUE(hair.upperStyle->activeSelf());
    }
    EXPECT_FLOAT_EQ(rig.level->statusSlider->value, static_cast<float>(n - 2) / n);
    S.brushRubbing1(rig.patch(n - 2));
    const vel::Picture applied = hair.lowerStyle->require<vel::SpriteRenderer>().sprite;
    EXPECT_EQ(applied.path, S.hairStyleSprites[1].path);
    EXPECT_EQ(applied.recolor, own.recolor);  // the new style keeps the doll's colour
    EXPECT_FALSE(hair.upperStyle->activeSelf());
    EXPECT_FLOAT_EQ(alphaOf(*hair.lowerStyle), 1.0f);
    EXPECT_TRUE(hair.brush1->require<level3DragTool>().isStop);
    EXPECT_EQ(hair.styleCount, 1);
    EXPECT_TRUE(rig.level->cameraBtn->activeSelf());
}

TEST(HairColour, ColouringKeepsTheOldHairAndTheCurlersWaitASecondAfterIt) {
    HairPhase rig("level1");
    HairShared& hair = rig.hair();
    StyleColour& S = rig.part<StyleColour>();
    const int own = hair.dollHairStyles.at(0);
    EXPECT_EQ(hair.styleCount, own) << "the colours start on the doll's own style";
    hair.dec1->setActive(true);
    S.colorGridCome();
    rig.seconds(0.5);
    EXPECT_TRUE(hair.colorGrids.at(static_cast<std::size_t>(own))->activeSelf());
    rig.pressUi(rig.colourButton(own, 3));
    EXPECT_FALSE(hair.dec1->activeSelf());  // the ornament comes off
    EXPECT_EQ(rig.level->current, 3);
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(boxOn(rig.curler(k)));
    int n = rig.patches();
    for (int i = 0; i < n - 1; ++i) {
        EXPECT_FLOAT_EQ(alphaOf(*hair.lowerStyle), 1.0f);
        S.brushRubbing2(rig.patch(i));
    }
    EXPECT_EQ(hair.lowerStyle->require<vel::SpriteRenderer>().sprite,
              rig.colourButton(own, 3).child(0).require<vel::Image>().picture);
    EXPECT_EQ(hair.styleCount, own) << "a colour keeps the style";
    rig.seconds(0.9);
    EXPECT_FALSE(boxOn(rig.curler(0)));
    rig.seconds(0.2);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(boxOn(rig.curler(k)));
}

TEST(Curlers, OneCurlerAtATimeAndFullScaleCurlsOnlyWhereTheLevelSaysSo) {
    for (const char* scene : {"level1", "level2"}) {
        SCOPED_TRACE(scene);
        HairPhase rig(scene);
        HairShared& hair = rig.hair();
        CurlersShine& S = rig.part<CurlersShine>();
        hair.upperStyle->transform().setLocalScale({0.5f, 0.5f, 1});
        S.curlerTouch(rig.curler(0));
        const vel::Picture first = hair.upperStyle->require<vel::SpriteRenderer>().sprite;
        S.curlerTouch(rig.curler(2));  // the first curler is still working
        EXPECT_EQ(hair.upperStyle->require<vel::SpriteRenderer>().sprite, first);
        float scale = hair.upperStyle->transform().localScale().x;
        EXPECT_FLOAT_EQ(scale, std::string(scene) == "level2" ? 1.0f : 0.5f);

        for (int i = 0; i < rig.patches() - 1; ++i) {
            S.curlerRubbing(rig.curler(2), rig.patch(i));
            EXPECT_FLOAT_EQ(alphaOf(*hair.lowerStyle), 1.0f) << "the hair stays opaque while it curls";
        }
        EXPECT_EQ(hair.lowerStyle->require<vel::SpriteRenderer>().sprite.path, first.path);
        // The glitter stays on the hair: it is drawn inside the hair's mask, which follows the curls.
        EXPECT_EQ(hair.lowerStyle->require<vel::SpriteMask>().sprite.path, first.path);
        vel::SpriteRenderer& glitter = rig.part<CurlersShine>().shine->require<vel::SpriteRenderer>();
        EXPECT_EQ(glitter.maskMode, vel::MaskMode::visibleInsideMask);
        EXPECT_EQ(glitter.maskGroup, hair.lowerStyle->require<vel::SpriteMask>().maskGroup);
        EXPECT_TRUE(rig.curler(2).require<level3DragTool>().isStop);
        EXPECT_TRUE(hair.isCurlerWorking);
        rig.seconds(1.1);
        EXPECT_FALSE(hair.isCurlerWorking);
    }
}

// Any curler curls the style the doll wears (the curled picture of that style where the art has
// one, the nearest in length where not); a colour keeps the curls; a style card brushes them out.
TEST(Curlers, TheCurlsFollowTheStyleAndTheColourKeepsThem) {
    constexpr int own = -1, pink = 0, blue = 2;
    struct Row {
        const char* steps;  // s<N> brush style N, c<N> spray colour N, k<N> curl with curler N
        const char* picture;
        int colour;  // the colour button's number, or the doll's own
    };
    const Row rows[] = {
        {"k2", "curl_0", own},             // the doll's own long hair, curled long
        {"s0 k3", "curl_1", own},          // a bob curls short
        {"s2 k0", "curl_0", own},
        {"s3 k1", "curl_3", own},          // pigtails curl as pigtails
        {"s4 k0", "curl_2", own},
        {"s1 k0", "curl_0", own},          // a side tail has no curled art: long curls
        {"s5 k2", "curl_1", own},          // buns have none either: short curls
        {"s3 c0 k2", "curl_3", pink},      // the curls come in the colour applied
        {"s0 k1 c2", "curl_1", blue},      // a colour keeps the curls
        {"s3 k0 c0 s4", "style_4", pink},  // a style card brushes the curls out, keeping the colour
        {"k0 k1", "curl_0", own},          // curling curls again changes nothing
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.steps);
        HairPhase rig("level1");
        const vel::Color ownColour = *rig.hair().hairColour;
        std::istringstream steps(row.steps);
        for (std::string step; steps >> step;) {
            int n = std::stoi(step.substr(1));
            if (step[0] == 's') rig.brushStyle(n);
            if (step[0] == 'c') rig.sprayColour(n);
            if (step[0] == 'k') rig.curl(n);
        }
        const vel::Color colour = row.colour == own
                                      ? ownColour
                                      : *rig.colourButton(0, row.colour).child(0).require<vel::Image>().picture.recolor;
        EXPECT_EQ(rig.shown(), (vel::Picture{std::string("sprites/hair/") + row.picture + ".svg", colour}));
        // The colour buttons show the hair as it is now.
        rig.part<StyleColour>().colorGridCome();
        vel::Picture button = rig.colourButton(rig.hair().styleCount, 3).child(0).require<vel::Image>().picture;
        EXPECT_EQ(button.path, rig.shown().path);
    }
}

// Each hair level's curl table has a row for every style card, and each row names one of the
// level's curlers (a short or stray table would quietly curl some styles with the touched curl).
TEST(Curlers, EveryStyleOfEveryHairLevelHasItsCurlInTheTable) {
    for (const char* scene : {"level1", "level2"}) {
        HairPhase rig(scene);
        const std::vector<int>& table = rig.part<CurlersShine>().curledStyles;
        EXPECT_EQ(table.size(), rig.part<StyleColour>().hairStyleSprites.size()) << scene;
        std::set<int> numbers;
        for (auto& curler : rig.hair().curlers) numbers.insert(curlerNumber(*curler));
        for (std::size_t style = 0; style < table.size(); ++style)
            EXPECT_TRUE(numbers.contains(table[style])) << scene << " style " << style << " names curler " << table[style];
    }
}

// A child who pauses with the hair half brushed sees the patches still to brush twinkle.
TEST(HairStyle, APauseWithTheHairUnfinishedTwinklesAtTheUnbrushedPatches) {
    HairPhase rig("level1");
    StyleColour& S = rig.part<StyleColour>();
    S.HairStylestyleSelect(rig.styleButton(0, 1));
    S.brushRubbing1(rig.patch(0));
    vel::ParticleSystem& sparkle = *rig.hair().sparkParticle;
    sparkle.stop();
    rig.seconds(velvetina::grids::kTwinklePause - 0.5);
    EXPECT_FALSE(sparkle.isPlaying()) << "not while the child may still be brushing";
    rig.seconds(1.0);
    ASSERT_TRUE(sparkle.isPlaying());
    const vel::Vec3 at = sparkle.transform().position();
    bool onUnbrushed = false;
    for (int i = 1; i < rig.patches(); ++i)
        onUnbrushed = onUnbrushed || (rig.patch(i).transform().position() - at).length() < 0.1f;  // the doll pulses
    EXPECT_TRUE(onUnbrushed) << "at a patch still to brush";
    for (int i = 1; i < rig.patches() - 1; ++i) S.brushRubbing1(rig.patch(i));  // done: no more twinkling
    sparkle.stop();
    rig.seconds(velvetina::grids::kTwinklePause + 1.0);
    EXPECT_FALSE(sparkle.isPlaying());
}

// A curler whose curl has lost its number: picking it up stops there with one warning naming
// the curler, and arms nothing; with the number back it curls.
TEST(HairPieces, ACurlerWithoutItsCurlIsOneWarningAndTheGameGoesOn) {
    HairPhase rig("level1");
    vel::test::LogCapture log;
    rig.level->startStation("enableCurlers");
    rig.seconds(1.1);
    vel::GameObject& curler = rig.curler(0);  // the one that curls the doll's own style
    vel::GameObject& curl = velvetina::piece(curler, "0");
    curl.setName("curl");
    auto pickUpAndLetGo = [&] { testsupport::pickUpAndLetGo(rig, curler.transform().position().xy()); };
    pickUpAndLetGo();
    pickUpAndLetGo();
    EXPECT_EQ(log.warningsWith("curler\" has no child named by its number"), 1) << log.text();
    EXPECT_FALSE(rig.hair().isCurlerWorking);
    EXPECT_FALSE(rig.hair().upperStyle->activeSelf());

    curl.setName("0");
    pickUpAndLetGo();
    EXPECT_TRUE(rig.hair().isCurlerWorking);
    EXPECT_TRUE(rig.hair().upperStyle->activeSelf());
    EXPECT_EQ(log.warningsWith("has no child"), 1) << log.text();
}

TEST(StyleArrows, TheEndPagesMoveNothingButStillRestTheArrowsAndTheBrush) {
    HairPhase rig("level1");
    StyleArrows& S = rig.part<StyleArrows>();
    vel::GameObject& back = rig.level->tableF->child(0);
    vel::GameObject& forward = rig.level->tableF->child(1);
    vel::GameObject& brush = *rig.hair().brush1;
    rig.level->salon().offerTool(brush);

    S.ArrowPress(back);  // already on the first page
    EXPECT_EQ(S.arrowCounter, 0);
    EXPECT_FALSE(boxOn(back));
    EXPECT_TRUE(brush.require<level3DragTool>().isStop);
    rig.seconds(0.45);
    EXPECT_TRUE(boxOn(back));

    for (int press = 0; press < 3; ++press) {
        S.ArrowPress(forward);
        rig.seconds(0.45);
    }
    EXPECT_EQ(S.arrowCounter, 2);
    EXPECT_NEAR(rig.level->table->child(2).transform().localPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(rig.level->table->child(1).transform().localPosition().x, 14.0f, 1e-4f);
    S.ArrowPress(back);  // the page that left comes back from where it waits
    rig.seconds(0.45);
    EXPECT_NEAR(rig.level->table->child(1).transform().localPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(rig.level->table->child(2).transform().localPosition().x, -14.0f, 1e-4f);
}

TEST(CutComb, CuttingAndCombingFadeWithTheMeterAndHandOverToTheOil) {
    SceneRig rig("level2");
    CutComb& S = rig.part<CutComb>();
    level3& L = *rig.level;
    int& combOffer = rig.countStarts("combBlink");
    L.salon().offerTool(*S.scissor);
    int steps = 0;
    while (!S.scissor->require<level3DragTool>().isStop && steps < 1000) {
        S.scissorRub();
        ++steps;
        if (!S.scissor->require<level3DragTool>().isStop) EXPECT_GE(alphaOf(*S.hairCut), 0.1f);
    }
    EXPECT_EQ(steps, 255);
    EXPECT_FLOAT_EQ(alphaOf(*S.hairCut), 0.0f);
    EXPECT_FLOAT_EQ(alphaOf(S.hairCut->child(0)), 0.0f);
    EXPECT_NEAR(S.scissor->child(1).transform().rotation(), -20.0f, 1e-3f);
    EXPECT_EQ(combOffer, 1);

    rig.starts.clear();
    int& oilOffer = rig.countStarts("oilBlink");
    L.salon().offerTool(*S.comb);
    steps = 0;
    while (!S.comb->require<level3DragTool>().isStop && steps < 1000) {
        S.combRubbing();
        ++steps;
    }
    EXPECT_EQ(steps, 255);
    for (auto& tangle : S.hairComb) EXPECT_FLOAT_EQ(alphaOf(*tangle), 0.0f);
    EXPECT_EQ(L.rays->parent(), S.comb->parent());
    EXPECT_EQ(L.rays->transform().localPosition(), (vel::Vec3{0, -100, 0}));
    EXPECT_EQ(oilOffer, 1);
}

}  // namespace
