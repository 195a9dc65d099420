/*
 * Drives the main menu, the level choice and the doll choice through presses, the back key and
 * simulated time. The results are read from the preferences, the name of the running scene and the
 * state of scene objects. Menus pass choices to each other through the stored preferences, so
 * tests often write a key first and load the scene afterwards. One exit panel with the music
 * survives scene changes, and its static pointer is cleared after each fixture test. The last test
 * leaves the scenes aside and checks the preferences file itself.
 */
#include "shell/menus.hpp"
#include "shell/finished_levels.hpp"
#include "shell_fixture.hpp"

#include "platform/ui/widgets.hpp"
#include "shell/motion/motion_behaviours.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using velvetina::test::MenuSource;
using velvetina::test::ShellRig;

class Menus : public ::testing::Test {
protected:
    Menus() { engine.setSceneSource(&source); }
    ~Menus() override { ExitPanel::Instance = nullptr; }

    void open(const std::string& scene) {
        // Loads on the spot, outside a frame, which suits a first scene. For moves between scenes
        // the tests mostly use go().
        engine.loadSceneNow(scene);
        rig.frames(2);
    }
    // Loads by the engine's own path (frame end), as buttons do.
    void go(const std::string& scene) {
        engine.loadScene(scene);
        rig.frames(2);
    }
    vel::GameObject& object(const std::string& path) {
        vel::GameObject* o = engine.find(path);
        // Thrown so that a wrong path ends the test with its name, where a null pointer would
        // crash it.
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    bool musicOn() { return object("ExitPanel/Music").activeSelf(); }
    int panels() {
        int n = 0;
        // The comparison adds 1 for an object that carries a panel and 0 for any other, so a
        // second copy left over from a scene load shows up as 2.
        engine.forEachObject([&](vel::GameObject& o) { n += o.getComponent<ExitPanel>() != nullptr; });
        return n;
    }
    std::string soundIcon() { return object("Canvas/SoundButton").require<vel::Image>().picture.path; }

    ShellRig rig;
    vel::Engine& engine = rig.engine;
    MenuSource source{rig.loader};
};

TEST_F(Menus, EveryMenuShowsTheStoredSoundSwitchAndItsFirstPressTurnsItOver) {
    struct Case {
        int stored;
        const char* shown;
        int afterPress;
        const char* shownAfter;
    };
    // With 1 stored the button shows btn_sound_off, and a press stores 0 and shows btn_sound_on.
    // The second case runs the other way round.
    for (Case c : {Case{1, "sprites/ui/btn_sound_off.svg", 0, "sprites/ui/btn_sound_on.svg"},
                   Case{0, "sprites/ui/btn_sound_on.svg", 1, "sprites/ui/btn_sound_off.svg"}}) {
        for (const char* scene : {"MainScene", "levelSelection", "girlSelection"}) {
            SCOPED_TRACE(std::string(scene) + " stored " + std::to_string(c.stored));
            // Written before the scene loads, so the first press has to start from the stored
            // value and not from one remembered by an earlier menu.
            rig.prefs.setInt("bgsound", c.stored);  // switched in an earlier scene
            go(scene);
            EXPECT_EQ(soundIcon(), c.shown);
            rig.pressUi("Canvas/SoundButton");
            EXPECT_EQ(rig.prefs.getInt("bgsound"), c.afterPress);
            EXPECT_EQ(soundIcon(), c.shownAfter);
            // A second press must bring back both the stored value and the picture, which also
            // leaves no change behind for the next scene.
            rig.pressUi("Canvas/SoundButton");
            EXPECT_EQ(rig.prefs.getInt("bgsound"), c.stored);
            EXPECT_EQ(soundIcon(), c.shown);
        }
    }
}

TEST_F(Menus, TheDollPortraitOfTheLevelChoiceShowsTheChosenDoll) {
    for (int doll : {0, 2, 3}) {
        SCOPED_TRACE(doll);
        rig.prefs.setInt("girlSelected", doll);
        go("levelSelection");
        EXPECT_EQ(object("Canvas/DollsButton").require<vel::Image>().picture.path,
                  "sprites/doll/doll_card_" + std::to_string(doll) + ".svg");
    }
}

TEST_F(Menus, OnePersistentPanelCarriesTheMusicSwitchAcrossScenes) {
    open("MainScene");
    // Kept for comparison after later loads: the same address shows that the first panel lived on
    // and was not replaced by the copy in the next scene.
    ExitPanel* first = ExitPanel::Instance;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(musicOn()) << "nothing stored: music on";

    rig.pressUi("Canvas/SoundButton");
    // The music object is checked a frame after the press, not straight away.
    rig.frames(1);
    EXPECT_FALSE(musicOn());

    for (const char* scene : {"levelSelection", "girlSelection", "MainScene"}) {
        SCOPED_TRACE(scene);
        go(scene);
        EXPECT_EQ(ExitPanel::Instance, first) << "the scene's own copy destroyed itself";
        EXPECT_EQ(panels(), 1);
        EXPECT_FALSE(musicOn());
        // Only the running menu's controller is published; the left one's pointer is gone.
        std::string_view now = scene;
        EXPECT_EQ(MainController::Instance() != nullptr, now == "MainScene");
        EXPECT_EQ(levelSelection::Instance() != nullptr, now == "levelSelection");
        EXPECT_EQ(girlSelection::Instance() != nullptr, now == "girlSelection");
    }
    go("levelSelection");
    rig.pressUi("Canvas/SoundButton");  // on again at the first press
    rig.frames(1);
    EXPECT_TRUE(musicOn());
    go("level2");
    EXPECT_TRUE(musicOn()) << "music plays on into the level";
    EXPECT_EQ(panels(), 1);
}

TEST_F(Menus, BackKeyShowsTheDialogAndStayHidesIt) {
    open("MainScene");
    vel::GameObject& content = object("ExitPanel/Dialog/Content");
    EXPECT_FALSE(object("ExitPanel/Dialog").activeSelf());
    rig.input->script().back();
    rig.playInput();
    rig.frames(1);
    EXPECT_TRUE(object("ExitPanel/Dialog").activeSelf());
    EXPECT_EQ(content.transform().localPosition(), (vel::Vec3{0, 0, 0}));

    rig.pressUi("ExitPanel/Dialog/Content/StayButton");
    // Staying moves only the content away, while the Dialog object remains active. Its active
    // state therefore cannot tell whether the player sees the dialog, and the position has to be
    // checked.
    EXPECT_EQ(content.transform().localPosition(), ExitPanel::kOffScreen);
    EXPECT_TRUE(object("ExitPanel/Dialog").activeSelf());
    EXPECT_FALSE(engine.quitRequested());

    rig.input->script().back();
    rig.playInput();
    rig.frames(1);
    // Reached after a second back key, which shows that the content comes back after it was moved
    // off the screen.
    rig.pressUi("ExitPanel/Dialog/Content/QuitButton");
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(Menus, PlaySlidesInThenLeadsToTheLevelChoiceASecondAfterThePress) {
    open("MainScene");
    vel::GameObject& play = object("Canvas/PlayButton");
    // Gives the button time to finish sliding in, so its resting place can be compared and
    // pressed.
    rig.seconds(1.1);
    vel::Vec3 at = play.transform().position();
    EXPECT_NEAR(at.x, 0.0f, 1e-4f);
    EXPECT_NEAR(at.y, -0.6f, 1e-4f);

    rig.pressUi("Canvas/PlayButton");
    EXPECT_EQ(play.getComponent<ScaleHelper2>(), nullptr) << "its pulse ends for good";
    // The two waits close in on the delay: the menu is still there after 0.9 s, and the level
    // choice runs after 1.1 s in all.
    rig.seconds(0.9);
    EXPECT_EQ(engine.sceneName(), "MainScene");
    rig.seconds(0.2);
    EXPECT_EQ(engine.sceneName(), "levelSelection");
}

TEST_F(Menus, TwoQuickLevelPressesLoadTheSecondOnTheFirstsTimer) {
    open("levelSelection");
    rig.pressUi("Canvas/Levels/1");
    // Taken just after the first press, so both limits below are measured from it and not from the
    // second one.
    double first = engine.time().time;
    rig.seconds(0.4);
    rig.pressUi("Canvas/Levels/4");
    EXPECT_EQ(rig.prefs.getInt("levelSelected"), 4);
    EXPECT_TRUE(object("Canvas/Levels/circle2").activeSelf()) << "the ring moved under the level grid";
    while (engine.time().time - first < 1.15) rig.frames(1);
    EXPECT_EQ(engine.sceneName(), "levelSelection");
    rig.seconds(0.1);
    // About 1.25 s after the first press the level is loaded. A timer restarted by the second
    // press, 0.4 s later, would still be running. That level4 opens shows that the choice is taken
    // when the timer ends, not when it starts.
    EXPECT_EQ(engine.sceneName(), "level4");
    EXPECT_EQ(source.loaded.back(), "level4");
}

TEST_F(Menus, NextWithoutAChosenLevelPointsAtTheCardsAndNextAfterAChoiceGoesAtOnce) {
    open("levelSelection");
    // Counted after the menu itself has loaded, so any further load request raises it.
    std::size_t loads = source.loaded.size();
    vel::GameObject& hand = object("Canvas/CardsHint");
    EXPECT_FALSE(hand.activeSelf());
    rig.pressUi("Canvas/NextButton");
    rig.frames(2);
    EXPECT_EQ(engine.sceneName(), "levelSelection");
    EXPECT_EQ(source.loaded.size(), loads) << "no load of an unnamed scene was asked for";
    ASSERT_TRUE(hand.activeSelf()) << "a hand shows where a level is chosen";
    vel::Vec3 card = object("Canvas/Levels/0").transform().position();
    // The hand must stand over the first card. Its height is allowed to differ by up to 0.3, while
    // its x has to match closely.
    EXPECT_NEAR(hand.transform().position().x, card.x, 1e-3f);
    EXPECT_LT(std::abs(hand.transform().position().y - card.y), 0.3f);

    rig.input->script().tap({0, -4.9f});  // a touch elsewhere
    rig.playInput();
    EXPECT_FALSE(hand.activeSelf()) << "the next touch hides it";

    // A quick click, pressed and let go within one frame, keeps the hand it brings.
    vel::Vec3 next = object("Canvas/NextButton").transform().position();
    vel::Vec2 at = rig.input->worldToScreen({next.x, next.y});
    // Down and up are fed with no frame between them, so both arrive in the same one. The release
    // or the press itself must not count as the next touch that hides the hand.
    rig.input->feedPointerDown(at);
    rig.input->feedPointerUp(at);
    rig.frames(2);
    EXPECT_TRUE(hand.activeSelf());
    rig.pressUi("Canvas/Levels/5");
    rig.pressUi("Canvas/NextButton");
    // No time is run between the two presses and this check, so Next opens the chosen level
    // without waiting for the card's own timer.
    EXPECT_EQ(engine.sceneName(), "level5");
}

TEST_F(Menus, DollChoiceStoresItsNumberAndOpensTheFirstLevelASecondLater) {
    // An earlier choice of level 3 is stored so that the check for level0 at the end means
    // something.
    rig.prefs.setInt("levelSelected", 3);
    open("girlSelection");
    rig.pressUi("Canvas/Dolls/2");
    EXPECT_EQ(rig.prefs.getInt("girlSelected"), 2);
    // The chosen doll stops its heartbeat as soon as it is pressed.
    EXPECT_FALSE(object("Canvas/Dolls/2").require<HeartBeatAnimationEffect>().enabled());
    rig.seconds(0.9);
    EXPECT_EQ(engine.sceneName(), "girlSelection");
    rig.seconds(0.2);
    EXPECT_EQ(engine.sceneName(), "level0") << "whatever level was chosen before";
}

TEST_F(Menus, ChoiceButtonNotNamedByANumberStoresNothing) {
    struct Case {
        const char* scene;
        const char* grid;
        const char* op;
        const char* key;
    };
    for (Case c : {Case{"levelSelection", "Canvas/Levels", "levelSelect", "levelSelected"},
                   Case{"girlSelection", "Canvas/Dolls", "girlClick", "girlSelected"}}) {
        SCOPED_TRACE(c.scene);
        go(c.scene);
        vel::GameObject& odd = engine.createObject("star", &object(c.grid));
        odd.addComponent<vel::Image>().size = {1, 1, 0};
        auto& button = odd.addComponent<vel::Button>();
        button.onClickTarget = &object("Controller");
        button.onClickOperation = c.op;
        // The argument is a proper level name, yet nothing may be stored or loaded: the choice
        // comes from the object's name, and "star" is no number.
        button.onClickArgument = "level2";
        rig.frames(1);
        rig.pressUi(std::string(c.grid) + "/star");
        // Well past the delay of either menu, so a load that was wrongly started would have
        // happened by now.
        rig.seconds(2.0);
        EXPECT_FALSE(rig.prefs.hasKey(c.key));
        EXPECT_EQ(engine.sceneName(), c.scene);
    }
}

TEST_F(Menus, StorePageAddressFromTheSettings) {
    struct Case {
        const char* settings;
        const char* url;
    };
    for (Case c : {Case{"{}", "https://play.google.com/store/apps/details?id=com.velvetina.salon"},
                   Case{R"({"store": {"url": "https://shop.example/"}, "app": {"id": "org.kids.salon"}})",
                        "https://shop.example/store/apps/details?id=org.kids.salon"}}) {
        // The address is built from the settings in force at the call, so no scene is needed.
        // Empty settings give the default shop and app id, and the slash that ends the second url
        // is not doubled.
        rig.settings = vel::Settings::fromJsonText(c.settings);
        EXPECT_EQ(velvetina::storePageUrl(engine), c.url) << c.settings;
    }
}

TEST_F(Menus, FinishedLevelsWearTheirStickerOnTheirCards) {
    // The keys use the scene name, so "level2" must light up card 2 and "level5" card 5, with the
    // other four left bare.
    rig.prefs.setInt(velvetina::finishedLevelKey("level2"), 1);
    rig.prefs.setInt(velvetina::finishedLevelKey("level5"), 1);
    go("levelSelection");
    for (int card = 0; card < 6; ++card) {
        SCOPED_TRACE(card);
        EXPECT_EQ(object("Canvas/Levels/" + std::to_string(card) + "/Sticker").activeSelf(), card == 2 || card == 5);
    }
}

TEST(MenuStickers, ADamagedPreferencesFileShowsNoWrongStickerAndKeepsTheGoodKeys) {
    auto file = velvetina::test::scratchFile("stickers");
    {
        std::ofstream out(file);
        // The inner block closes the stream, so the text is on disk before the preferences read
        // it. One finished level holds text instead of a number and must read as 0, while its
        // neighbours keep their values.
        out << R"({"finished.level1": 1, "finished.level3": "yes", "girlSelected": 2})";
    }
    {
        vel::Preferences prefs(file);
        EXPECT_EQ(prefs.getInt(velvetina::finishedLevelKey("level1")), 1);
        EXPECT_EQ(prefs.getInt(velvetina::finishedLevelKey("level3")), 0);
        // Writing a new key must not drop the good ones already in the file.
        prefs.setInt(velvetina::finishedLevelKey("level4"), 1);
    }
    // A second object reads the file afresh after the first is gone, so these values come from
    // disk and not from memory.
    vel::Preferences again(file);
    EXPECT_EQ(again.getInt("girlSelected"), 2) << "writing a sticker keeps the other keys";
    EXPECT_EQ(again.getInt(velvetina::finishedLevelKey("level1")), 1);
    EXPECT_EQ(again.getInt(velvetina::finishedLevelKey("level4")), 1);
    std::filesystem::remove(file);
    std::filesystem::path aside = file;
    // Appends to the file name without a separator, so "x" becomes "x.damaged". Removing a file
    // that is not there is no error.
    aside += ".damaged";
    std::filesystem::remove(aside);
}

}  // namespace
