// The nail shape on the real "level5" scene: its category on the decoration bar, the two pieces,
// the mixture painted and the overlay filed patch by patch, the bar coming back, and the hint
// for a child who does not find the pieces.

#include "level5_rig.hpp"
#include "stations/nails/shape_shadow.hpp"

#include <functional>

namespace {

using velvetina::nails::ShapeShadow;
using velvetina::test::Level5Rig;

void expectNear(vel::Vec3 a, vel::Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

TEST(NailShape, TheWholeChainOnTheChosenNailEndsWithThePiecesAndFileGoneAndTheBarBack) {
    Level5Rig rig;
    ShapeShadow& shape = rig.level->part<ShapeShadow>();
    level3& L = *rig.level;
    L.startStation("circleAppear3");
    rig.seconds(2.0);
    rig.tap(rig.circle(*rig.hand().circlesN3, 2));
    rig.seconds(0.3);
    vel::GameObject& bar = *rig.grids().gridBtns;
    const vel::Vec3 barHome = bar.transform().position();
    vel::GameObject& category = *bar.findChild("shape");
    rig.pressUi(category);
    EXPECT_TRUE(category.activeSelf()) << "the shape stays offered for the next nails";
    // The places sit on the nail being decorated.
    EXPECT_EQ(shape.nailShapeKit->parent(), rig.hand().currentNail.get());

    rig.seconds(0.9);
    EXPECT_FALSE(Level5Rig::usable(*shape.shapeP));
    rig.seconds(0.2);
    EXPECT_TRUE(Level5Rig::usable(*shape.shapeP));
    EXPECT_LT(bar.transform().position().x, -9.6f) << "the bar has left the screen";

    shape.shapePlaceOnNailFun();
    rig.seconds(1.6);
    EXPECT_TRUE(shape.shapeS->require<vel::SpriteRenderer>().visible);
    EXPECT_TRUE(Level5Rig::usable(*shape.brushS));

    // Painting and filing need every patch; the meter grows by one share per patch.
    struct Step {
        vel::GameObject& patches;
        std::function<void(vel::GameObject&)> touch;
        vel::GameObject& nextTool;
        double wait;
    };
    Step steps[] = {
        {*shape.maskMixS, [&](vel::GameObject& p) { shape.brushSRub(p); }, *shape.shadowP, 3.8},
        {*shape.maskNailF, [&](vel::GameObject& p) { shape.filerSRub(p); }, *shape.filerS, 1.5},
    };
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        Step& step = steps[s];
        if (s == 1) {
            shape.shadowPlaceOnNailFun();
            rig.seconds(step.wait + 0.1);
            ASSERT_TRUE(Level5Rig::usable(step.nextTool));
        }
        const int n = static_cast<int>(step.patches.childCount());
        ASSERT_GE(n, 2);
        for (int k = 0; k < n - 1; ++k) {
            step.touch(step.patches.child(k));
            EXPECT_NEAR(L.statusSlider->value, (k + 1.0f) / static_cast<float>(n), 1e-5f);
        }
        EXPECT_TRUE(step.patches.child(0).activeSelf()) << "not done before the last patch";
        step.touch(step.patches.child(n - 1));
        EXPECT_FALSE(step.patches.child(0).activeSelf());
        EXPECT_FALSE(L.statusSlider->gameObject().activeSelf());
        if (s == 0) {
            rig.seconds(3.7);
            EXPECT_FALSE(Level5Rig::usable(*shape.shadowP));
            rig.seconds(0.2);
            EXPECT_TRUE(Level5Rig::usable(*shape.shadowP));
        }
    }
    EXPECT_TRUE(rig.hand().currentNail->require<vel::SpriteRenderer>().sprite == shape.tempNailStyle);
    EXPECT_FALSE(shape.NailF->activeSelf());
    EXPECT_FALSE(shape.misxtureS->activeSelf());

    rig.seconds(3.3);
    EXPECT_LT(bar.transform().position().x, -9.6f);
    rig.seconds(0.6);
    expectNear(bar.transform().position(), barHome);
    EXPECT_TRUE(rig.grids().tickBtn1->activeSelf());
    // The used pieces and the file have left the screen.
    for (vel::GameObject* piece : {shape.shapeP.get(), shape.shadowP.get()}) {
        EXPECT_FALSE(piece->activeSelf());
        EXPECT_TRUE(piece->require<level3DragTool>().isStop);
    }
    rig.seconds(0.6);
    EXPECT_GT(shape.filerS->transform().position().y, 5.4f + 0.5f);

    // The tick takes the bar and the panels away; the next nail's choice brings the bar back with
    // the first panel.
    rig.pressUi(*rig.grids().tickBtn1);
    rig.seconds(0.6);
    EXPECT_LT(bar.transform().position().x, -9.6f) << "the bar leaves with the tick";
    rig.seconds(2.0);
    rig.tap(rig.circle(*rig.hand().circlesN3, 3));
    rig.seconds(0.8);
    expectNear(bar.transform().position(), barHome);
    vel::GameObject& first = *rig.grids().DecoGrid.at(0);
    EXPECT_TRUE(first.activeSelf());
    expectNear(first.transform().position(), rig.grids().gridPos2->transform().position());
    EXPECT_EQ(rig.grids().btnSelected, 0);
}

TEST(NailShape, AChildWhoWaitsIsShownEachPieceOnItsWayToItsPlace) {
    Level5Rig rig;
    ShapeShadow& shape = rig.level->part<ShapeShadow>();
    rig.level->group1->setActive(false);  // the spa tray has gone
    rig.level->startStation("circleAppear3");
    rig.seconds(2.0);
    rig.tap(rig.circle(*rig.hand().circlesN3, 2));
    rig.seconds(0.3);
    rig.pressUi(*rig.grids().gridBtns->findChild("shape"));
    rig.seconds(1.2);
    ASSERT_TRUE(Level5Rig::usable(*shape.shapeP));
    rig.expectHintShowsTheWay(*shape.shapeP, *shape.shapeS);

    // Placed, painted: the shadow piece is offered and shown the same way.
    shape.shapePlaceOnNailFun();
    rig.seconds(1.6);
    vel::GameObject& patches = *shape.maskMixS;
    for (std::size_t k = 0; k < patches.childCount(); ++k) shape.brushSRub(*patches.children()[k]);
    rig.seconds(4.0);
    ASSERT_TRUE(Level5Rig::usable(*shape.shadowP));
    rig.expectHintShowsTheWay(*shape.shadowP, *shape.shadowS);
}

}  // namespace
