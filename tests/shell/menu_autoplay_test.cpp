/*
 * Lets the self-player walk from the main menu into a level, and checks the rules by which it
 * picks buttons. The walk compares the report text, the stored choices and the list of loaded
 * scenes, so a wrong turn shows in at least one of them. The button tests need no scene: they
 * build small canvases by hand and ask which buttons bound to an operation can be pressed.
 */
#include "shell/menu_autoplay.hpp"
#include "shell/menus.hpp"
#include "shell_fixture.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using velvetina::test::MenuSource;
using velvetina::test::ShellRig;

// The menus walked by self-play, with the shipped settings or with a wrong one that used to stop
// the main menu's controller (its Play button never came on screen).
void walkTheMenus(const char* settings) {
    SCOPED_TRACE(settings);
    ShellRig rig;
    rig.settings = vel::Settings::fromJsonText(settings);
    MenuSource source(rig.loader);
    rig.engine.setSceneSource(&source);
    rig.engine.loadSceneNow("MainScene");

    std::ostringstream out;
    vel::AutoplayReport report(out);
    auto player = velvetina::makeMenuAutoplayer(rig.engine, report);
    ASSERT_NE(player, nullptr);
    player->start(rig.engine);
    // The cap of 3600 frames turns a stuck walk into a failed check instead of an endless loop.
    // The player acts before each step, so that its input is there for the frame about to run.
    for (int frame = 0; frame < 60 * 60 && !player->finished(); ++frame) {
        player->beforeFrame(rig.engine);
        rig.engine.step(ShellRig::kFrame);
    }
    // Cleared before the assertions, because a failed one leaves the function at once and would
    // skip it.
    ExitPanel::Instance = nullptr;
    ASSERT_TRUE(player->finished()) << out.str();
    EXPECT_TRUE(player->succeeded()) << player->reason();
    EXPECT_EQ(rig.engine.sceneName(), "level0");
    std::string doll = std::to_string(rig.prefs.getInt("girlSelected", -1));
    // The doll is read back from the preferences, so the test does not fix which one is picked. If
    // none was stored, the -1 makes the text differ.
    EXPECT_EQ(out.str(), "autoplay: press PlayButton\nautoplay: press 0\nautoplay: press DollsButton\n"
                         "autoplay: press " + doll + "\n");
    EXPECT_EQ(rig.prefs.getInt("levelSelected", -1), 0);
    // level0 comes once, after the doll choice: pressing level 0 and then DollsButton opens the
    // dolls before the level.
    EXPECT_EQ(source.loaded, (std::vector<std::string>{"MainScene", "levelSelection", "girlSelection", "level0"}));
}

TEST(MenuAutoplay, WalksFromTheMainMenuThroughBothChoicesIntoALevel) {
    // The last two settings hold values of the wrong type, a list, a number and an object where
    // text belongs. The walk must go the same way as with empty settings.
    for (const char* settings : {"{}", R"({"moreGames": {"url": [1]}})", R"({"store": 5, "app": {"id": {}}})"})
        walkTheMenus(settings);
}

// A child presses only what shows: self-play skips a button off the screen, scaled to nothing,
// transparent, without a picture, or under another element.
TEST(MenuAutoplay, PressesOnlyButtonsAPlayerSees) {
    vel::Engine engine;
    vel::GameObject& canvas = engine.createObject("Canvas");
    // Makes a button that would pass every check, so each case below spoils one thing only. They
    // stand two units apart and are one unit wide, so none covers its neighbour by accident.
    auto button = [&](const char* name, vel::Vec3 at) -> vel::GameObject& {
        vel::GameObject& o = engine.createObject(name, &canvas);
        o.transform().setPosition(at);
        auto& image = o.addComponent<vel::Image>();
        image.picture = vel::Picture{"sprites/ui/btn_play.svg", {}};
        image.size = {1, 1, 0};
        o.addComponent<vel::Button>().onClickOperation = "ToSelection";
        return o;
    };
    button("shown", {0, 0, 0});
    button("below", {0, -7.5f, 0});
    button("nothing", {2, 0, 0}).transform().setLocalScale({0, 0, 1});
    button("clear", {4, 0, 0}).require<vel::Image>().color.a = 0;
    button("blank", {-2, 0, 0}).require<vel::Image>().picture = vel::Picture{};
    button("covered", {-4, 0, 0});
    vel::GameObject& cover = engine.createObject("cover", &canvas);
    cover.transform().setPosition({-4, 0, 0});
    // The cover is twice as wide as the button and comes later under the same parent. It is given
    // no picture here, yet it still counts as lying over the button.
    cover.addComponent<vel::Image>().size = {2, 2, 0};

    std::vector<std::string> names;
    for (vel::Button* b : velvetina::boundButtons(engine, "ToSelection")) names.push_back(b->gameObject().name());
    EXPECT_EQ(names, std::vector<std::string>{"shown"});
}

TEST(MenuAutoplay, FindsEachBoundButtonOnceWhateverItsDepth) {
    vel::Engine engine;
    float x = -8;
    auto button = [&](const char* name, vel::GameObject* parent, const char* operation) -> vel::Button& {
        vel::GameObject& o = engine.createObject(name, parent);
        // Each button moves two units on, from -6 up to 2, so none hides another and only the
        // operation, the switch and the hidden parent can rule one out.
        o.transform().setPosition({x += 2, 0, 0});
        auto& image = o.addComponent<vel::Image>();
        image.picture = vel::Picture{"sprites/ui/btn_play.svg", {}};
        image.size = {1, 1, 0};
        auto& b = o.addComponent<vel::Button>();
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

    // The order follows the object tree, not the order of creation: Grid was added to the canvas
    // before top, so its child deep comes first.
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
