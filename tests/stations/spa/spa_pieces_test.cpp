// A spa scene that lacks a named piece: the handler that needs it stops there with one warning
// naming the object and the piece, and the game goes on.

#include "spa_fixture.hpp"
#include "level/scene_pieces.hpp"
#include "storage/test_support.hpp"
#include "support/pick_up.hpp"

#include <string>

namespace {

using velvetina::test::SpaRig;

TEST(SpaPieces, AMissingPieceIsOneWarningNamingItAndTheGameGoesOn) {
    SpaRig rig;
    vel::test::LogCapture log;
    level3& L = *rig.level;
    vel::GameObject& towel = *L.part<TowelMaskDryer>().towel;
    vel::GameObject& open = velvetina::piece(towel, "towelOpen");
    open.setName("towelFolded");
    L.salon().offerTool(towel, false);
    vel::Vec2 at = towel.transform().position().xy();
    auto pickUpAndLetGo = [&] { testsupport::pickUpAndLetGo(rig, at); };

    pickUpAndLetGo();
    pickUpAndLetGo();  // the same gap again, every frame of the hold: still one warning
    EXPECT_EQ(log.warningsWith("towel\" has no child \"towelOpen\""), 1) << log.text();
    EXPECT_EQ(log.warningsWith("has no child"), 1) << log.text();

    // The game went on: with the piece back, the towel opens while held.
    open.setName("towelOpen");
    rig.input->script().press(at).hold(3);
    rig.playInput();
    EXPECT_TRUE(open.require<vel::SpriteRenderer>().visible);
    rig.input->script().release();
    rig.playInput();
    EXPECT_FALSE(open.require<vel::SpriteRenderer>().visible);
}

}  // namespace
