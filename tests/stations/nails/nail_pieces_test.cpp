// A nail scene that lacks a named piece: the handler that needs it stops there with one warning
// naming the tool and the piece, and the game goes on once the piece is back.

#include "level/scene_pieces.hpp"
#include "stations/nails/level5_rig.hpp"
#include "storage/test_support.hpp"
#include "support/pick_up.hpp"

#include <string>

namespace {

using velvetina::test::Level5Rig;

TEST(NailPieces, AMissingPieceOfTheFileIsOneWarningNamingItAndTheGameGoesOn) {
    struct Case {
        const char* piece;
        const char* warning;
    };
    for (Case c : {Case{"dust", "nailFiler\" has no child \"dust\""},
                   Case{"filerCollider", "nailFiler\" has no sensor"}}) {
        Level5Rig rig;
        vel::test::LogCapture log;
        auto& hand = rig.hand();
        vel::GameObject& filer = *rig.cutting().nailFiler;
        hand.circlesN = hand.circlesN2;
        hand.circlesN->setActive(true);
        rig.tap(rig.circle(*hand.circlesN2, 2));
        rig.seconds(0.6);
        ASSERT_TRUE(Level5Rig::usable(filer));
        vel::GameObject& missing = velvetina::piece(filer, c.piece);
        missing.setName("gone");
        const vel::Vec3 at = filer.transform().position();
        auto pickUpAndLetGo = [&] { testsupport::pickUpAndLetGo(rig, at.xy()); };

        pickUpAndLetGo();
        pickUpAndLetGo();
        EXPECT_EQ(log.warningsWith(c.warning), 1) << c.piece << "\n" << log.text();
        EXPECT_EQ(log.warningsWith("has no"), 1) << c.piece << "\n" << log.text();

        // With the piece back the file is picked up and put down whole: upright again.
        missing.setName(c.piece);
        rig.input->script().press({at.x, at.y}).hold(3);
        rig.playInput();
        EXPECT_NEAR(filer.transform().localRotation(), 20.0f, 1e-3f) << c.piece;
        rig.input->script().release();
        rig.playInput();
        EXPECT_NEAR(filer.transform().localRotation(), 0.0f, 1e-3f) << c.piece;
        EXPECT_EQ(log.warningsWith("has no"), 1) << c.piece << "\n" << log.text();
    }
}

}  // namespace
