/*
 * Drives the level controller directly and checks what it leaves behind: fill progress, the
 * opening routed by scene name, photos and the finished mark, grid button sizes and the sound
 * bank. The tests wire extra objects into a LevelRig and provide fakes or temporary stores to the
 * engine before the first frame, then step time and read back objects, logs and files. Where files
 * are written, their names carry the process id so that parallel runs stay apart.
 */
#include "level_fixture.hpp"

#include "platform/ads/ad_breaks.hpp"
#include "platform/render/screen_capture.hpp"
#include "platform/storage/gallery.hpp"
#include "platform/storage/preferences.hpp"
#include "shell/finished_levels.hpp"
#include "storage/test_support.hpp"

#include <filesystem>
#include <fstream>

namespace {

using velvetina::test::LevelRig;

// A layer group and its patches, each with a hidden sprite, a collider and a resting pulse.
vel::GameObject& patchLayer(LevelRig& rig, int count) {
    vel::GameObject& layer = rig.object("foam");
    vel::GameObject& patches = rig.object("patches", {}, &layer);
    for (int i = 0; i < count; ++i) {
        vel::GameObject& p = rig.object("p" + std::to_string(i), {0.5f * i, 0, 0}, &patches);
        p.setTag("mask");
        // Sprite hidden, box on and pulse off is the reverse of what a completed layer must show,
        // so a patch the fill forgets is noticed.
        p.addComponent<vel::SpriteRenderer>().visible = false;
        p.addComponent<vel::BoxCollider>();
        p.addComponent<ScaleHelper2>().setEnabled(false);
    }
    return layer;
}

TEST(LevelFill, RubFillCompletesOnTheStepThePartsCount) {
    struct Case {
        float k;
        int completesOn;
    };
    for (Case c : {Case{0.009f, 255}, Case{0.014f, 164}}) {
        LevelRig rig;
        // Counts the calls that returned false, so the completing call is step + 1. The cap of
        // 1000 turns a fill that never completes into a failed comparison with 1001 instead of a
        // hang.
        int step = 0;
        while (!rig.level->salon().rubFill(c.k) && step < 1000) ++step;
        EXPECT_EQ(step + 1, c.completesOn) << "k = " << c.k;
        EXPECT_FLOAT_EQ(rig.meter->value, rig.level->fillValue);
    }
}

TEST(LevelFill, PatchFillCompletesAtFourFifthsOrAllAndThenShowsEveryPatch) {
    struct Case {
        int patches;
        int completesOn;
    };
    // Four fifths of twelve is 9.6, so the tenth patch completes the layer. Of five it is exactly
    // four, which must not be enough yet, so the fifth is needed.
    for (Case c : {Case{12, 10}, Case{5, 5}}) {
        LevelRig rig;
        vel::GameObject& layer = patchLayer(rig, c.patches);
        vel::GameObject& patches = layer.child(0);
        // Raised as each patch is handed over, so after the loop it equals the number of patches
        // used, the completing one included.
        int touched = 0;
        bool done = false;
        while (!done && touched < c.patches) done = rig.level->salon().patchFill(patches.child(touched++), patches);
        EXPECT_TRUE(done);
        EXPECT_EQ(touched, c.completesOn) << c.patches << " patches";
        // The counter must keep its value after completion, not fall back to zero.
        EXPECT_EQ(rig.level->salon().MaskCounter(), c.completesOn);
        // Looks at the untouched patches too: with twelve, the last two were never handed to
        // patchFill and must still be shown, stop colliding and pulse.
        for (auto& p : patches.children()) {
            EXPECT_TRUE(p->getComponent<vel::SpriteRenderer>()->visible) << p->name();
            EXPECT_FALSE(p->getComponent<vel::BoxCollider>()->enabled()) << p->name();
            EXPECT_TRUE(p->getComponent<ScaleHelper2>()->enabled()) << p->name();
        }
    }
}

TEST(LevelFill, ALayerWithoutPatchesEndsTheHandler) {
    LevelRig rig;
    vel::GameObject& patches = rig.object("patches");
    vel::GameObject& patch = rig.object("stray");
    EXPECT_THROW(rig.level->salon().patchFill(patch, patches), vel::MissingData);
    // The failing call must throw before it counts the patch, so the counter is still at zero.
    EXPECT_EQ(rig.level->salon().MaskCounter(), 0);
}

TEST(LevelStart, StartHidesTheMeterAsksForAnAdAndRoutesByScene) {
    struct Case {
        const char* scene;
        const char* offered;  // first station sequence, or "" for none
    };
    for (Case c : {Case{"level0", "pasteBlink"}, Case{"level1", "shampooBlink"}, Case{"level2", "shampooBlink"},
                   Case{"level5", "soapBlink"}, Case{"level9", ""}, Case{"MainScene", ""}}) {
        // Stands in for the ad service and counts the requests, so that the start can be held to
        // exactly one in every scene.
        struct CountingBreaks : vel::ads::AdBreaks {
            int count = 0;
            void breakForInterstitial() override { ++count; }
        } breaks;
        LevelRig rig(c.scene);
        // Provided before the first frame, because the request is expected to have been made by
        // the end of that frame.
        rig.engine.provide<vel::ads::AdBreaks>(&breaks);
        // The four sequences are replaced by counters in every case, so a scene that starts a
        // wrong one, or one too many, shows up in the total.
        for (const char* s : {"pasteBlink", "shampooBlink", "soapBlink", "decGridCome"}) rig.countStation(s);
        // Both trays wait 20 units to the side; the one the scene uses must have slid to the
        // origin by the end.
        vel::GameObject& group1 = rig.object("group1", {20, 0, 0});
        vel::GameObject& group2 = rig.object("group2", {20, 0, 0});
        rig.level->group1.reset(&group1);
        rig.level->group2.reset(&group2);
        rig.level->table.reset(&rig.object("table"));
        // The meter is shown and half full beforehand, otherwise hiding and emptying it would
        // leave no trace to check.
        rig.meter->gameObject().setActive(true);
        rig.meter->setValue(0.5f);
        rig.frames(1);
        EXPECT_EQ(level3::Instance(), rig.level);
        EXPECT_EQ(breaks.count, 1) << c.scene;
        EXPECT_FALSE(rig.meter->gameObject().activeSelf());
        EXPECT_EQ(rig.meter->value, 0.0f);
        // Four seconds leave time for the opening to run and the tray to arrive.
        rig.seconds(4);
        int total = 0;
        for (auto& [name, count] : rig.stationStarts) {
            total += count;
            if (name == c.offered) {
                EXPECT_EQ(count, 1) << c.scene << " " << name;
            }
        }
        // Reads the first character of the name: an empty string gives 0, so no counted sequence
        // may start there.
        EXPECT_EQ(total, *c.offered ? 1 : 0) << c.scene;
        if (*c.offered) {
            // The tray depends on the scene: level0 brings in group2, the other scenes with an
            // opening sequence bring in group1.
            vel::GameObject& tray = std::string(c.scene) == "level0" ? group2 : group1;
            EXPECT_EQ(tray.transform().localPosition(), (vel::Vec3{0, 0, 0})) << c.scene;
        }
    }
}

TEST(LevelStart, GridLevelsShowOnlyTheChosenDollAndNameACardTheTableLacks) {
    struct Case {
        int doll;
        int shownCard;  // -1: the table has no card for the doll
    };
    // The table gets cards 0 to 3, so doll 2 finds its card and doll 4 has none.
    for (Case c : {Case{2, 2}, Case{4, -1}}) {
        LevelRig rig("level4");
        vel::test::LogCapture log;
        auto prefsFile = std::filesystem::temp_directory_path() / ("level-prefs-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left, so the doll comes
        // from this case alone.
        std::filesystem::remove(prefsFile);
        vel::Preferences prefs(prefsFile);
        prefs.setInt("girlSelected", c.doll);
        rig.engine.provide<vel::Preferences>(&prefs);
        rig.countStation("decGridCome");
        vel::GameObject& table1 = rig.object("table1");
        vel::GameObject& cards = rig.object("cards", {}, &table1);
        // Only card 0 starts active, so any other active card must have been switched on by the
        // level.
        for (int i = 0; i < 4; ++i) rig.object("card" + std::to_string(i), {}, &cards).setActive(i == 0);
        rig.level->table1.reset(&table1);
        rig.seconds(0.5);
        for (int i = 0; i < 4; ++i)  // card 0 keeps its scene state
            EXPECT_EQ(cards.child(i).activeSelf(), i == 0 || i == c.shownCard) << "doll " << c.doll << ", card " << i;
        // The missing card must be reported exactly once for doll 4, and doll 2 must give no such
        // warning.
        EXPECT_EQ(log.warningsWith("\"table1/cards\" has no child \"card4\""), c.shownCard < 0 ? 1 : 0)
            << log.text();
        EXPECT_EQ(rig.stationStarts["decGridCome"], 1) << "the grids come all the same";
        std::filesystem::remove(prefsFile);
    }
}

// A screen of 4x2 pixels.
class FakeCapture : public vel::ScreenCapture {
public:
    vel::RgbImage captureScreen() const override {
        vel::RgbImage image;
        image.width = 4;
        image.height = 2;
        // Three bytes a pixel, 24 in all, with one value throughout, so a photo can be saved
        // without a renderer.
        image.pixels.assign(4 * 2 * 3, 200);
        return image;
    }
    vel::Vec2 screenSize() const override { return {4, 2}; }
};

TEST(LevelPhoto, EachPhotoIsSavedAndLoggedAndTheFlashStaysOutOfIt) {
    LevelRig rig("level1");
    auto dir = std::filesystem::temp_directory_path() / ("level-photos-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    vel::Gallery gallery(dir);
    FakeCapture capture;
    rig.engine.provide<vel::Gallery>(&gallery);
    rig.engine.provide<vel::ScreenCapture>(&capture);
    vel::GameObject& flash = rig.object("flash");
    flash.setActive(false);
    rig.level->flash.reset(&flash);
    rig.frames(1);

    vel::test::LogCapture log;
    rig.level->CaptureScreenShot();
    // One frame after the call the photo is already counted while the flash is still hidden: the
    // picture is taken first and the flash follows within the next three frames.
    rig.frames(1);
    EXPECT_EQ(rig.level->photosTaken, 1);
    EXPECT_FALSE(flash.activeSelf());
    rig.seconds(0.05);
    EXPECT_TRUE(flash.activeSelf());
    rig.seconds(0.5);
    EXPECT_FALSE(flash.activeSelf());
    // The flash is gone again by now, so the second photo starts from the same state as the first.
    rig.level->CaptureScreenShot();
    rig.seconds(0.5);

    EXPECT_EQ(rig.level->photosTaken, 2);
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir / "Velvetina")) {
        EXPECT_EQ(entry.path().extension(), ".png");
        ++files;
    }
    // Two files show that the second photo did not overwrite the first, although both are taken
    // within moments of each other.
    EXPECT_EQ(files, 2);
    std::string text = log.text();
    int lines = 0;
    // Each search resumes one character past the last match, so the loop counts every occurrence
    // of the line and ends at npos.
    for (auto at = text.find("Permission result: Granted"); at != std::string::npos;
         at = text.find("Permission result: Granted", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2) << text;
    std::filesystem::remove_all(dir);
}

TEST(LevelPhoto, TheLevelUpBannerFollowsThePhotoOnlyInTheTeethAndNailLevels) {
    for (const char* scene : {"level0", "level1"}) {
        LevelRig rig(scene);
        vel::GameObject& banner = rig.object("levelUp");
        banner.setActive(false);
        rig.level->levelUp.reset(&banner);
        rig.level->levelUpSound.reset(&rig.object("levelUpSound").addComponent<vel::SoundSource>());
        rig.level->levelUpParticle.reset(&rig.object("levelUpBurst").addComponent<vel::ParticleSystem>());
        rig.frames(1);
        rig.level->CaptureScreenShot();
        // The banner must still be hidden at 1.4 seconds and, in level0, visible at 1.6. By 5.1
        // seconds it has to be gone again. No gallery or screen capture is provided here, so the
        // banner cannot depend on a saved photo.
        rig.seconds(1.4);
        EXPECT_FALSE(banner.activeSelf()) << scene;
        rig.seconds(0.2);
        EXPECT_EQ(banner.activeSelf(), std::string(scene) == "level0") << scene;
        rig.seconds(3.5);
        EXPECT_FALSE(banner.activeSelf()) << "the ribbon leaves before a later photo";
    }
}

// The sticker comes with the end of the chain (the finish buttons, or the level-up), whatever
// becomes of a photo; a photo that cannot be saved is its own line and costs nothing else.
TEST(LevelPhoto, AFinishedLevelIsFinishedWhateverThePhotosFate) {
    auto dir = std::filesystem::temp_directory_path() / ("level-finished-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    struct Case {
        const char* scene;
        const char* end;  // what ends the chain
        bool galleryWritable;
    };
    // The first two cases differ only in whether the album can be written, so they must leave the
    // same finished mark. The third reaches the end through the level-up instead of the buttons.
    for (Case c : {Case{"level2", "showFinishButtons", true}, Case{"level2", "showFinishButtons", false},
                   Case{"level3", "levelUpCall", false}}) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.end + (c.galleryWritable ? "" : ", no album"));
        LevelRig rig(c.scene);
        vel::Preferences prefs(dir / "prefs.json");
        // A file where the album folder should be: the photo cannot be saved.
        std::filesystem::create_directories(dir);
        if (!c.galleryWritable) std::ofstream(dir / "pictures") << "not a folder";
        vel::Gallery gallery(dir / "pictures");
        FakeCapture capture;
        rig.engine.provide<vel::Preferences>(&prefs);
        rig.engine.provide<vel::Gallery>(&gallery);
        rig.engine.provide<vel::ScreenCapture>(&capture);
        rig.level->levelUp.reset(&rig.object("levelUp"));
        rig.level->cameraBtn.reset(&rig.object("cameraBtn"));
        rig.level->NextBtn.reset(&rig.object("NextBtn"));
        rig.level->NextBtn->addComponent<HeartBeatAnimationEffect>();
        // Hidden before the first frame, so the scene starts like a level whose end has not come
        // yet.
        for (auto* part : {&rig.level->levelUp, &rig.level->cameraBtn, &rig.level->NextBtn}) (*part)->setActive(false);
        rig.frames(1);
        EXPECT_EQ(prefs.getInt(velvetina::finishedLevelKey(c.scene)), 0) << "not before the end";

        vel::test::LogCapture log;
        rig.level->startStation(c.end);
        // Read without stepping a frame in between: starting the last sequence must set the mark
        // at once, before a photo is even asked for.
        EXPECT_EQ(prefs.getInt(velvetina::finishedLevelKey(c.scene)), 1);
        rig.level->CaptureScreenShot();
        rig.frames(2);
        EXPECT_EQ(prefs.getInt(velvetina::finishedLevelKey(c.scene)), 1);
        // The mark belongs to the scene just played; another level's key stays at zero.
        EXPECT_EQ(prefs.getInt(velvetina::finishedLevelKey("level0")), 0);
        // Compares two truths: the log lacks the failure line exactly when the album is writable.
        EXPECT_EQ(log.text().find("photo not saved") == std::string::npos, c.galleryWritable) << log.text();
        // A second Preferences object reads the file afresh, which proves that the mark reached
        // the disk and not just the memory of the first one.
        EXPECT_EQ(vel::Preferences(dir / "prefs.json").getInt(velvetina::finishedLevelKey(c.scene)), 1);
        std::filesystem::remove_all(dir);
    }
}

TEST(LevelGrid, PressingTheSameButtonTwiceEnlargesItOnce) {
    LevelRig rig;
    vel::GameObject& grid = rig.object("grid");
    std::vector<vel::GameObject*> buttons;
    for (int i = 0; i < 3; ++i) {
        vel::GameObject& b = rig.object(std::to_string(i), {}, &grid);
        b.transform().setLocalScale({0.5f, 0.5f, 1});
        b.addComponent<vel::Image>();
        buttons.push_back(&b);
        rig.level->btnsR.emplace_back(&b);
    }
    rig.level->btnSprite = *vel::Picture::parse("sprites/ui/button.svg");
    rig.level->btnSpriteClick = *vel::Picture::parse("sprites/ui/button_down.svg");
    // The pressed size adds 0.04 to each axis of the resting scale (0.5, 0.5, 1).
    const vel::Vec3 big{0.54f, 0.54f, 1.04f};

    // If the second press enlarged the button again, it would stand at 0.58 instead of 0.54.
    for (int pass = 0; pass < 2; ++pass) rig.level->IncreaseSize2(*buttons[0], grid);
    EXPECT_EQ(buttons[0]->transform().localScale(), big);
    // Pressing another button must bring the first back to its resting scale.
    rig.level->IncreaseSize2(*buttons[1], grid);
    EXPECT_EQ(buttons[0]->transform().localScale(), (vel::Vec3{0.5f, 0.5f, 1}));
    EXPECT_EQ(buttons[1]->transform().localScale(), big);

    // IncreaseSize resets and sets the images on every press, enlarged or not.
    for (int pass = 0; pass < 2; ++pass) {
        // Cleared before each press, so the resting picture found afterwards was set by that very
        // press.
        buttons[2]->getComponent<vel::Image>()->picture = {};
        rig.level->IncreaseSize(*buttons[0], grid);
        EXPECT_EQ(buttons[0]->getComponent<vel::Image>()->picture, rig.level->btnSpriteClick);
        EXPECT_EQ(buttons[2]->getComponent<vel::Image>()->picture, rig.level->btnSprite);
    }
    EXPECT_EQ(buttons[0]->transform().localScale(), big);
    EXPECT_EQ(buttons[1]->transform().localScale(), (vel::Vec3{0.5f, 0.5f, 1}));
}

TEST(LevelSounds, TheBankPublishesItselfAndStaysQuietWithoutVoiceLines) {
    LevelRig rig;
    auto& bank = rig.object("sounds").addComponent<SoundsManagerr>();
    // The bank is looked up after a frame has run, when it has had its chance to publish itself.
    rig.frames(1);
    EXPECT_EQ(SoundsManagerr::Instance(), &bank);
    EXPECT_NO_THROW(bank.speakingSound());
}

}  // namespace
