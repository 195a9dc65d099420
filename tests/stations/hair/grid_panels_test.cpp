// The grid panels on the real "level5" scene: a category slides its panel in and scrolls it,
// an item lands on its layer, and a design starts the nail afresh with its own colour sets.

#include "stations/nails/level5_rig.hpp"

namespace {

using velvetina::GridPanels;
using velvetina::test::Level5Rig;
namespace grids = velvetina::grids;

// A nail chosen for decoration; the category bar and the design panel are up.
struct ChosenNail {
    Level5Rig rig;
    GridPanels& g = rig.grids();

    ChosenNail() {
        rig.level->startStation("circleAppear3");
        rig.seconds(2.0);
        rig.tap(rig.circle(*rig.hand().circlesN3, 0));
        rig.seconds(0.2);
    }
    void category(int c) {
        rig.pressUi(g.gridBtns->child(c));
        rig.seconds(1.2);
    }
    vel::GameObject& item(int panel, int k) { return grids::content(*g.decGrids.at(panel)).child(k); }
    const vel::Picture& shown(int panel, int k) { return grids::itemImage(item(panel, k)).picture; }
    bool shows(int panel, const std::vector<vel::Picture>& set) {
        vel::GameObject& items = grids::content(*g.decGrids.at(panel));
        for (std::size_t k = 0; k < items.childCount(); ++k)
            if (!(shown(panel, static_cast<int>(k)) == set.at(k))) return false;
        return true;
    }
};

TEST(GridPanels, ACategorySlidesItsPanelToTheAnchorAndTheOthersAway) {
    ChosenNail n;
    EXPECT_TRUE(n.g.gridBtns->activeSelf());
    EXPECT_TRUE(n.g.DecoGrid.at(0)->activeSelf());
    n.category(2);
    const vel::Vec3 anchor = n.g.gridPos2->transform().position();
    EXPECT_EQ(n.g.btnSelected, 2);
    EXPECT_EQ(n.g.GridNumber, 2);
    EXPECT_NEAR((n.g.decGrids.at(2)->transform().position() - anchor).length(), 0.0f, 1e-3f);
    EXPECT_NEAR(n.g.decGrids.at(0)->transform().position().x, anchor.x + 20, 1e-3f);
    EXPECT_EQ(n.g.CurrentGrid.get(), &n.g.decGrids.at(2)->require<vel::ScrollRect>());
    // It rolled through its items and rests on the first row, whole inside the panel's view.
    vel::ScrollRect& view = n.g.decGrids.at(2)->require<vel::ScrollRect>();
    EXPECT_FLOAT_EQ(grids::scrollbar(*n.g.decGrids.at(2)).value, 0.0f);
    for (int k : {0, 1})
        for (vel::Vec2 corner : grids::itemImage(n.item(2, k)).rectWorld().corners())
            EXPECT_TRUE(view.viewportRectWorld().contains(corner)) << "item " << k;
    // Both rings end at 0.06 on their buttons.
    EXPECT_EQ(n.g.circle1->parent(), &n.g.gridBtns->child(2));
    EXPECT_NEAR(n.g.circle1->transform().localScale().x, 0.06f, 1e-6f);
    EXPECT_FALSE(n.rig.level->circle2->activeSelf());
}

TEST(GridPanels, AnItemOutsideTheDesignsChangesOnlyItsLayer) {
    ChosenNail n;
    n.category(3);
    vel::GameObject& sticker = n.item(3, 7);
    n.rig.pressUi(sticker);
    vel::GameObject& layer = *n.g.decoNail.at(3);
    EXPECT_TRUE(layer.activeSelf());
    EXPECT_TRUE(layer.require<vel::SpriteRenderer>().sprite == grids::itemImage(sticker).picture);
    EXPECT_FALSE(n.g.decoNail.at(2)->activeSelf());
    EXPECT_FALSE(n.g.decoNail.at(4)->activeSelf());
    EXPECT_TRUE(n.g.tickBtn1->activeSelf());
    EXPECT_EQ(n.rig.level->circle2->parent(), &sticker);
}

TEST(GridPanels, ADesignClearsTheLayersAndReskinsTheColourPanelsForThatDesign) {
    using Set = std::vector<vel::Picture> GridPanels::*;
    struct Case {
        int design;
        Set colours, second, textures;  // second null: panel 5 keeps its pictures
    };
    const Case cases[] = {
        {1, &GridPanels::nailColor2, &GridPanels::nailColor8, &GridPanels::nailTexture2},
        {5, &GridPanels::nailColor6, &GridPanels::nailColor12, &GridPanels::nailTexture6},
        {7, &GridPanels::nailColor1, nullptr, &GridPanels::nailTexture1},
    };
    for (const Case& c : cases) {
        ChosenNail n;
        // Something on the nail first: a sticker and a half-painted colour.
        n.g.decoNail.at(3)->setActive(true);
        grids::armPatches(*n.g.maskNail);
        grids::paintPatch(n.g.maskNail->child(0));
        const vel::Picture before = n.shown(5, 0);
        n.category(0);
        vel::GameObject& design = n.item(0, c.design);
        n.rig.pressUi(design);
        EXPECT_TRUE(n.g.decoNail.at(0)->require<vel::SpriteRenderer>().sprite == grids::itemImage(design).picture);
        for (int k = 2; k <= 4; ++k) EXPECT_FALSE(n.g.decoNail.at(k)->activeSelf()) << c.design << " layer " << k;
        EXPECT_FALSE(n.g.maskNail->child(0).activeSelf()) << c.design;
        EXPECT_FALSE(n.g.maskNail->child(0).require<vel::SpriteMask>().enabled()) << c.design;
        EXPECT_TRUE(n.shows(1, n.g.*c.colours)) << c.design;
        EXPECT_TRUE(n.shows(2, n.g.*c.textures)) << c.design;
        if (c.second) EXPECT_TRUE(n.shows(5, n.g.*c.second)) << c.design;
        else EXPECT_TRUE(n.shown(5, 0) == before) << c.design;
    }
}

}  // namespace
