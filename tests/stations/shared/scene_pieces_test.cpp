// A piece asked for by name: found among the owner's children, or the handler stops with one
// warning per scene naming the owner and the piece.

#include "platform/core/engine.hpp"
#include "platform/render/sprite.hpp"
#include "stations/shared/scene_pieces.hpp"
#include "storage/test_support.hpp"

#include <gtest/gtest.h>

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

class EmptyScenes : public vel::SceneSource {
public:
    std::vector<std::unique_ptr<vel::GameObject>> build(vel::Engine&, std::string_view) override { return {}; }
};

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(ScenePieces, AMissingPieceIsOneWarningNamingOwnerAndPiece) {
    EmptyScenes scenes;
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
    EXPECT_EQ(count(log.text(), "\"desk/stand\" has no child \"bulb\""), 1) << log.text();

    // Named right but without the component asked for: stopped again, said once.
    bulb.setName("bulb");
    engine.runFrames(3);
    EXPECT_EQ(lamp.lit, 0);
    EXPECT_EQ(count(log.text(), "\"desk/stand/bulb\" has no"), 1) << log.text();

    // With the piece whole, the handler runs through.
    bulb.addComponent<vel::SpriteRenderer>().visible = false;
    engine.runFrames(2);
    EXPECT_EQ(lamp.lit, 2);
    EXPECT_TRUE(bulb.require<vel::SpriteRenderer>().visible);
}

}  // namespace
