// Missing scene data ends the callback that needs it; the first time per scene, object and
// missing item it is a warning that names them, then it stays quiet.

#include "platform/core/engine.hpp"
#include "storage/test_support.hpp"
#include "support/empty_scenes.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

class Wired : public vel::Behaviour {
    VEL_COMPONENT(Wired)
public:
    VEL_FIELD(vel::Ref<vel::GameObject>, lamp);
    VEL_FIELD(vel::Ref<vel::GameObject>, bell);
    int before = 0;
    int after = 0;
    void update() override {
        ++before;
        lamp->setActive(true);
        bell->setActive(true);
        ++after;
    }
};

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(MissingData, WarnsOncePerSceneObjectAndItemAndTheGameGoesOn) {
    testsupport::EmptyScenes scenes;
    vel::Engine engine;
    engine.setSceneSource(&scenes);
    vel::test::LogCapture log;
    engine.loadSceneNow("wiringRoomA");
    Wired* wired = &engine.createObject("desk").addComponent<Wired>();
    Wired& other = engine.createObject("shelf").addComponent<Wired>();
    engine.runFrames(3);
    EXPECT_EQ(wired->before, 3);
    EXPECT_EQ(wired->after, 0);  // each update ends at the empty reference
    EXPECT_EQ(other.before, 3);
    const std::string warning =
        R"([warning] missing scene data in scene "wiringRoomA": Wired on "desk", update: lamp is empty)";
    EXPECT_EQ(count(log.text(), warning), 1) << log.text();
    EXPECT_EQ(count(log.text(), R"(Wired on "shelf", update: lamp is empty)"), 1) << log.text();

    // Once the lamp is there, the next missing item is named in its turn.
    wired->lamp.reset(&engine.createObject("lamp"));
    engine.runFrames(2);
    EXPECT_EQ(count(log.text(), R"(Wired on "desk", update: bell is empty)"), 1) << log.text();

    // Another scene with the same broken wiring says so again.
    engine.loadSceneNow("wiringRoomB");
    wired = &engine.createObject("desk").addComponent<Wired>();
    engine.runFrames(2);
    EXPECT_EQ(count(log.text(), R"(scene "wiringRoomB": Wired on "desk", update: lamp is empty)"), 1) << log.text();
    EXPECT_EQ(wired->before, 2);
}

}  // namespace
