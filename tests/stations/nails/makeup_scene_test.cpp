// "level3" as written: each choice button brings a picture of its own kind; the band choices of
// the gems kind and the dresses of the dress-up keep apart, though both are the seventh set.

#include "platform/render/sprite.hpp"
#include "platform/ui/widgets.hpp"
#include "stations/hair/dress_up.hpp"
#include "stations/nails/makeup.hpp"
#include "stations/shared/grid_panels.hpp"
#include "support/scene_rig.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using vel::GameObject;

std::string shownPath(GameObject& o) { return o.require<vel::SpriteRenderer>().sprite.path; }
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

TEST(MakeupScene, TheGemsKindsBandChoicesShowBandsAndTheDressesStayDresses) {
    testsupport::SceneRig rig("level3");
    rig.seconds(2.5);
    velvetina::GridPanels& grids = rig.part<velvetina::GridPanels>();
    GameObject& gemsLayer = *rig.part<velvetina::nails::Makeup>().makeupArray.at(5);
    GameObject& panel = *grids.DecoGrid.at(5);
    panel.setActive(true);
    panel.transform().setPosition(grids.pos->transform().position());
    GameObject& content = velvetina::grids::content(panel);
    int bands = 0;
    for (long long i = 0; i < content.childCount(); ++i) {
        GameObject& choice = content.child(i);
        const bool band = choice.child(0).compareTag("band");
        bands += band;
        // Scrolled as a child would, to the top half or to the end.
        velvetina::grids::scrollbar(panel).setValue(2 * i < content.childCount() ? 0.0f : 1.0f);
        rig.frames(2);
        rig.pressUi(choice);
        const std::string shown = shownPath(gemsLayer.child(0));
        SCOPED_TRACE(shown);
        EXPECT_EQ(startsWith(shown, "sprites/makeup/gems_band"), band);
        EXPECT_TRUE(startsWith(shown, "sprites/makeup/gems_"));
    }
    EXPECT_GT(bands, 0) << "the gems kind offers bands";

    rig.part<velvetina::hair::DressUp>().startDressUp();
    rig.level->startStation("decGridCome");
    rig.seconds(1);
    for (GameObject* category : rig.buttonsFor("decBtnPress"))
        if (category->name() == "6") rig.pressUi(*category);
    rig.seconds(1.5);
    GameObject& dressSlot = *grids.decoIems.at(6);
    int dresses = 0;
    for (GameObject* dress : rig.buttonsFor("dressUpApply")) {
        rig.pressUi(*dress);
        ++dresses;
        EXPECT_TRUE(startsWith(shownPath(dressSlot), "sprites/dress/dress_")) << shownPath(dressSlot);
    }
    EXPECT_GT(dresses, 0);
}

}  // namespace
