/*
 * Plays the parents' corner through real button presses and checks what reaches the labels, the
 * stored preferences, the sound mix and the string table. The fixture puts a menu scene source and
 * a string table into the shell rig's engine; a test then opens the scene, presses buttons by
 * their path and reads the result back. One test starts in the main menu instead and has to pass
 * the grown-up gate. The last one needs no scene and reads a hand-written preferences file.
 */
#include "shell/parents_corner.hpp"
#include "shell/finished_levels.hpp"
#include "shell/grownup_gate.hpp"
#include "shell/menus.hpp"
#include "shell/parent_settings.hpp"
#include "shell_fixture.hpp"

#include "platform/audio/audio_system.hpp"
#include "platform/locale/string_table.hpp"
#include "platform/ui/widgets.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using velvetina::test::MenuSource;
using velvetina::test::ShellRig;

class Corner : public ::testing::Test {
protected:
    Corner() {
        // Takes the place of the loader the rig had installed as scene source, so that leaving a
        // menu for a level builds an empty scene.
        engine.setSceneSource(&source);
        engine.provide<vel::StringTable>(&texts);
    }
    // The static pointer outlives the engine, so it is cleared before the next test can meet an
    // object that is gone. This body runs before the members are destroyed.
    ~Corner() override { ExitPanel::Instance = nullptr; }

    void open() {
        engine.loadSceneNow("ParentsCorner");
        rig.frames(2);
    }
    std::string shown(const std::string& path) { return engine.find(path)->require<vel::Text>().text; }
    float meter(const std::string& name) {
        return engine.find("Canvas/Dialog/" + name)->require<vel::Slider>().value;
    }
    void press(const std::string& name) { rig.pressUi("Canvas/Dialog/" + name); }

    ShellRig rig;
    vel::Engine& engine = rig.engine;
    // Built from the rig's loader, so it has to stay declared after the rig.
    MenuSource source{rig.loader};
    vel::StringTable texts = vel::StringTable::load(std::string(VELVETINA_ASSETS_DIR) + "/strings", {"en"});
};

TEST_F(Corner, TheMainMenuOpensItOnlyForAGrownUp) {
    engine.loadSceneNow("MainScene");
    rig.frames(2);
    rig.pressUi("Canvas/ParentsButton");
    GrownUpGate* gate = GrownUpGate::Instance();
    ASSERT_TRUE(gate && gate->isOpen());
    // Closing the gate without an answer must leave the main menu in place.
    rig.pressUi("GrownUpGate/Dialog/Panel/Close");
    rig.frames(2);
    EXPECT_EQ(engine.sceneName(), "MainScene");

    rig.pressUi("Canvas/ParentsButton");
    const std::string q = gate->question->text;  // "a + b = ?"
    // stoi reads the leading number and ignores what follows. For "3 + 4 = ?" the first call gives
    // 3, the second starts behind the plus sign and gives 4, so the sum is 7.
    int sum = std::stoi(q) + std::stoi(q.substr(q.find('+') + 1));
    std::string right;
    for (std::size_t i = 0; i < gate->answers.size(); ++i)
        if (std::stoi(gate->answers[i]->text) == sum) right = "GrownUpGate/Dialog/Panel/Answer" + std::to_string(i);
    rig.pressUi(right);
    rig.frames(2);
    EXPECT_EQ(engine.sceneName(), "ParentsCorner");
}

TEST_F(Corner, VolumesStepWithinTheirRangeAndReachTheMix) {
    open();
    EXPECT_FLOAT_EQ(meter("MusicMeter"), 1.0f) << "nothing stored: full volume";
    press("MusicUp");
    EXPECT_EQ(rig.prefs.getInt(velvetina::kMusicVolumeKey), 100);
    // A step is 25, so four presses go from 100 to 0 and the last two show that the volume does
    // not fall below 0. The press on MusicUp before them shows the same for the upper end.
    for (int i = 0; i < 6; ++i) press("MusicDown");
    EXPECT_EQ(rig.prefs.getInt(velvetina::kMusicVolumeKey), 0);
    press("MusicUp");
    EXPECT_EQ(rig.prefs.getInt(velvetina::kMusicVolumeKey), 25);
    EXPECT_FLOAT_EQ(meter("MusicMeter"), 0.25f);
    press("EffectsDown");
    EXPECT_EQ(rig.prefs.getInt(velvetina::kEffectsVolumeKey), 75);

    auto& audio = *engine.system<vel::AudioSystem>();
    // The preferences hold whole numbers from 0 to 100, the mix takes fractions: a stored 25
    // arrives as 0.25.
    EXPECT_FLOAT_EQ(audio.groupVolume(vel::SoundGroup::music), 0.25f);
    EXPECT_FLOAT_EQ(audio.groupVolume(vel::SoundGroup::effects), 0.75f);
    EXPECT_FLOAT_EQ(audio.groupVolume(vel::SoundGroup::voice), 0.75f) << "the voice goes with the effects";
}

TEST_F(Corner, HintsGoRoundOffThreeFiveAndTenSeconds) {
    open();
    EXPECT_EQ(shown("Canvas/Dialog/HintsButton/Label"), "Usual");
    // The fifth press is back at the first choice. "Usual" is shown as long as nothing was chosen
    // and does not come round again.
    const char* expected[] = {"No hints", "3 seconds", "5 seconds", "10 seconds", "No hints"};
    const int stored[] = {0, 3, 5, 10, 0};
    for (int i = 0; i < 5; ++i) {
        press("HintsButton");
        EXPECT_EQ(shown("Canvas/Dialog/HintsButton/Label"), expected[i]);
        EXPECT_EQ(velvetina::hintDelay(rig.prefs), stored[i]);
    }
}

TEST_F(Corner, TheLanguageChangesTheTextsAtOnce) {
    open();
    EXPECT_EQ(shown("Canvas/Dialog/Title"), "Parents' corner");
    press("LanguageButton");  // system -> English
    rig.frames(2);
    EXPECT_EQ(shown("Canvas/Dialog/LanguageButton/Label"), "English");
    press("LanguageButton");  // -> German
    rig.frames(2);
    EXPECT_EQ(texts.language(), "de");
    EXPECT_EQ(shown("Canvas/Dialog/Title"), "Elternecke");
    EXPECT_EQ(shown("Canvas/Dialog/LanguageButton/Label"), "Deutsch");
    EXPECT_EQ(velvetina::languageCode(rig.prefs), "de");
}

TEST_F(Corner, ClearingTheStickersForgetsTheFinishedLevelsOnly) {
    rig.prefs.setInt(velvetina::finishedLevelKey("level1"), 1);
    rig.prefs.setInt(velvetina::finishedLevelKey("level4"), 1);
    // An unrelated entry in the same preferences, which clearing the stickers has to leave alone.
    rig.prefs.setInt("girlSelected", 2);
    open();
    press("StickersButton");
    // Asks for the key and not for its value: the entry must be gone, and a stored 0 would not do.
    EXPECT_FALSE(rig.prefs.hasKey(velvetina::finishedLevelKey("level1")));
    EXPECT_FALSE(rig.prefs.hasKey(velvetina::finishedLevelKey("level4")));
    EXPECT_EQ(rig.prefs.getInt("girlSelected"), 2);
    EXPECT_EQ(shown("Canvas/Dialog/StickersNote"), "The stickers are cleared.");
}

TEST(ParentSettings, ADamagedEntryCostsOnlyItself) {
    auto file = velvetina::test::scratchFile("parents");
    {
        // The inner block closes the stream, so the whole text is in the file before the
        // preferences read it.
        std::ofstream out(file);
        // Three entries are unusable, each in its own way: 250 lies outside 0 to 100, "loud" is
        // not a number and 42 is not a language code. The hint delay and the girl are good.
        out << R"({"parents.musicVolume": 250, "parents.effectsVolume": "loud", "parents.hintDelay": 3,
                   "parents.language": 42, "girlSelected": 1})";
    }
    vel::Preferences prefs(file);
    EXPECT_EQ(velvetina::musicVolume(prefs), 100) << "out of range: the default";
    EXPECT_EQ(velvetina::effectsVolume(prefs), 100) << "not a number: the default";
    EXPECT_EQ(velvetina::hintDelay(prefs), 3) << "the good entries keep their values";
    EXPECT_EQ(velvetina::languageChoice(prefs), 0);
    EXPECT_EQ(prefs.getInt("girlSelected"), 1);
    std::filesystem::remove(file);
    // Removing a file that does not exist is no error, so this line holds whether or not a damaged
    // copy was written.
    std::filesystem::remove(file.string() + ".damaged");
}

}  // namespace
