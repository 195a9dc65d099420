#include "shell/menu_autoplay.hpp"
#include "shell/menus.hpp"
#include "shell_fixture.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using velvetina::test::MenuSource;
using velvetina::test::ShellRig;

TEST(MenuAutoplay, WalksFromTheMainMenuThroughBothChoicesIntoALevel) {
    ShellRig rig;
    MenuSource source(rig.loader);
    rig.engine.setSceneSource(&source);
    rig.engine.loadSceneNow("MainScene");

    std::ostringstream out;
    vel::AutoplayReport report(out);
    auto player = velvetina::makeMenuAutoplayer(rig.engine, report);
    ASSERT_NE(player, nullptr);
    player->start(rig.engine);
    for (int frame = 0; frame < 60 * 60 && !player->finished(); ++frame) {
        player->beforeFrame(rig.engine);
        rig.engine.step(ShellRig::kFrame);
    }
    ExitPanel::Instance = nullptr;
    ASSERT_TRUE(player->finished()) << out.str();
    EXPECT_TRUE(player->succeeded()) << player->reason();
    EXPECT_EQ(rig.engine.sceneName(), "level0");
    std::string doll = std::to_string(rig.prefs.getInt("girlSelected", -1));
    EXPECT_EQ(out.str(), "autoplay: press PlayButton\nautoplay: press 0\nautoplay: press DollsButton\n"
                         "autoplay: press " + doll + "\n");
    EXPECT_EQ(rig.prefs.getInt("levelSelected", -1), 0);
    EXPECT_EQ(source.loaded, (std::vector<std::string>{"MainScene", "levelSelection", "girlSelection", "level0"}));
}

TEST(MenuAutoplay, FindsEachBoundButtonOnceWhateverItsDepth) {
    vel::Engine engine;
    auto button = [&](const char* name, vel::GameObject* parent, const char* operation) -> vel::Button& {
        auto& b = engine.createObject(name, parent).addComponent<vel::Button>();
        b.onClickOperation = operation;
        return b;
    };
    vel::GameObject& canvas = engine.createObject("Canvas");
    vel::GameObject& grid = engine.createObject("Grid", &canvas);
    vel::Button& top = button("top", &canvas, "girlClick");
    vel::Button& deep = button("deep", &grid, "girlClick");
    button("other", &grid, "GoToMain");
    button("off", &grid, "girlClick").interactable = false;
    vel::GameObject& hidden = engine.createObject("Hidden", &canvas);
    button("hiddenChild", &hidden, "girlClick");
    hidden.setActive(false);

    EXPECT_EQ(velvetina::boundButtons(engine, "girlClick"), (std::vector<vel::Button*>{&deep, &top}));
}

TEST(MenuAutoplay, OnlyForMenuScenes) {
    for (auto [name, menu, level] : {std::tuple{"MainScene", true, false}, {"girlSelection", true, false},
                                     {"levelSelection", true, false}, {"level3", false, true},
                                     {"level", false, false}, {"level1b", false, false}}) {
        EXPECT_EQ(velvetina::isMenuScene(name), menu) << name;
        EXPECT_EQ(velvetina::isLevelScene(name), level) << name;
    }
}

}  // namespace
