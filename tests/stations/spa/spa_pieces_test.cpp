// A spa scene that lacks a named piece: the handler that needs it stops there with one warning
// naming the object and the piece, and the game goes on. The real spa scenes hold every piece
// their self-play asks for.

#include "spa_fixture.hpp"
#include "storage/test_support.hpp"
#include "support/scratch.hpp"

#include <filesystem>
#include <sstream>
#include <string>

namespace {

using velvetina::test::SpaRig;

int warningsWith(const std::string& log, const std::string& what) {
    std::istringstream lines(log);
    int n = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find("[warning]") != std::string::npos && line.find(what) != std::string::npos) ++n;
    return n;
}

TEST(SpaPieces, AMissingPieceIsOneWarningNamingItAndTheGameGoesOn) {
    SpaRig rig;
    vel::test::LogCapture log;
    level3& L = *rig.level;
    vel::GameObject& towel = *L.part<TowelMaskDryer>().towel;
    vel::GameObject& open = *towel.findChild("towelOpen");
    open.setName("towelFolded");
    L.salon().offerTool(towel, false);
    vel::Vec2 at = towel.transform().position().xy();
    auto pickUpAndLetGo = [&] {
        rig.input->script().press(at).hold(3).release();
        rig.playInput();
        rig.frames(3);
    };

    pickUpAndLetGo();
    pickUpAndLetGo();  // the same gap again, every frame of the hold: still one warning
    EXPECT_EQ(warningsWith(log.text(), "towel\" has no child \"towelOpen\""), 1) << log.text();
    EXPECT_EQ(warningsWith(log.text(), "has no child"), 1) << log.text();

    // The game went on: with the piece back, the towel opens while held.
    open.setName("towelOpen");
    rig.input->script().press(at).hold(3);
    rig.playInput();
    EXPECT_TRUE(open.require<vel::SpriteRenderer>().visible);
    rig.input->script().release();
    rig.playInput();
    EXPECT_FALSE(open.require<vel::SpriteRenderer>().visible);
}

TEST(SpaPieces, EverySpaLevelHoldsThePiecesItsSelfPlayAsksFor) {
    namespace fs = std::filesystem;
    for (const char* scene : {"level0", "level1", "level2", "level5", "level6"}) {
        fs::path dir = testsupport::scratchFolder(std::string("spa-pieces-") + scene);
        auto run = testsupport::runCommand(std::string(VELVETINA_BINARY) + " --scene " + scene +
                                           " --headless --autoplay --seed 7 --pictures " + (dir / "pictures").string() +
                                           " --prefs " + (dir / "prefs.json").string() + " --log-level warn");
        EXPECT_EQ(run.status, 0) << scene << ":\n" << run.output;
        EXPECT_NE(run.output.find(std::string(scene) + " complete after"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("has no child"), std::string::npos) << scene << ":\n" << run.output;
        fs::remove_all(dir);
    }
}

}  // namespace
