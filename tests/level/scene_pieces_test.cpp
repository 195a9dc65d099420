// A piece asked for by name: found among the owner's children, or the handler stops with one
// warning per scene naming the owner and the piece. The real levels hold every piece their
// self-play asks for.

#include "platform/core/engine.hpp"
#include "platform/render/sprite.hpp"
#include "level/scene_pieces.hpp"
#include "storage/test_support.hpp"
#include "support/empty_scenes.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class Lamp : public vel::Behaviour {
    VEL_COMPONENT(Lamp)
public:
    int lit = 0;
    void update() override {
        velvetina::piece<vel::SpriteRenderer>(gameObject(), "bulb").visible = true;
        ++lit;
    }
};

TEST(ScenePieces, AMissingPieceIsOneWarningNamingOwnerAndPiece) {
    testsupport::EmptyScenes scenes;
    vel::Engine engine;
    engine.setSceneSource(&scenes);
    vel::test::LogCapture log;
    engine.loadSceneNow("hall");
    vel::GameObject& desk = engine.createObject("desk");
    vel::GameObject& stand = engine.createObject("stand", &desk);
    Lamp& lamp = stand.addComponent<Lamp>();
    vel::GameObject& bulb = engine.createObject("globe", &stand);

    engine.runFrames(3);
    EXPECT_EQ(lamp.lit, 0);
    EXPECT_EQ(log.warningsWith("\"desk/stand\" has no child \"bulb\""), 1) << log.text();

    // Named right but without the component asked for: stopped again, said once.
    bulb.setName("bulb");
    engine.runFrames(3);
    EXPECT_EQ(lamp.lit, 0);
    EXPECT_EQ(log.warningsWith("\"desk/stand/bulb\" has no SpriteRenderer"), 1) << log.text();

    // With the piece whole, the handler runs through.
    bulb.addComponent<vel::SpriteRenderer>().visible = false;
    engine.runFrames(2);
    EXPECT_EQ(lamp.lit, 2);
    EXPECT_TRUE(bulb.require<vel::SpriteRenderer>().visible);
}

TEST(ScenePieces, EveryLevelHoldsThePiecesItsSelfPlayAsksFor) {
    namespace fs = std::filesystem;
    for (const char* scene : {"level0", "level1", "level2", "level3", "level4", "level5", "level6"}) {
        fs::path dir = testsupport::scratchFolder(std::string("scene-pieces-") + scene);
        auto run = testsupport::runCommand(std::string(VELVETINA_BINARY) + " --scene " + scene +
                                           " --headless --autoplay --seed 7 --pictures " + (dir / "pictures").string() +
                                           " --prefs " + (dir / "prefs.json").string() + " --log-level warn");
        EXPECT_EQ(run.status, 0) << scene << ":\n" << run.output;
        EXPECT_NE(run.output.find(std::string(scene) + " complete after"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("missing scene data"), std::string::npos) << scene << ":\n" << run.output;
        fs::remove_all(dir);
    }
}

}  // namespace
