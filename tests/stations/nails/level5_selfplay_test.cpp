// "level5" played by itself: through the program from the soap to the photo, and in process by
// a player who presses the skip button during the spa and goes straight to the polish.

#include "level/autoplay.hpp"
#include "stations/nails/level5_rig.hpp"

#include "support/scratch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(Level5SelfPlay, PlaysTheSpaFiveCutsFiveFilingsFiveDecoratedNailsAndThePhoto) {
    fs::path dir = testsupport::scratchFolder("level5-autoplay");
    fs::create_directories(dir / "home");
    auto run = testsupport::runCommand("HOME=" + (dir / "home").string() + " XDG_CONFIG_HOME= XDG_DATA_HOME= " +
                                       VELVETINA_BINARY + " --headless --scene level5 --autoplay --seed 7 --assets " +
                                       VELVETINA_ASSETS_DIR + " --pictures " + (dir / "pictures").string() +
                                       " --prefs " + (dir / "prefs.json").string() + " --settings " +
                                       (dir / "settings.json").string());
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;

    // The spa with its two towels, then the nails, in order.
    std::size_t at = 0;
    for (const char* line : {"use soap", "use shower2", "use towel", "use brushM", "use shower2", "use towel",
                             "use nailCutter", "use nailFiler", "press tickBtn1", "press cameraBtn",
                             "level5 complete after"}) {
        std::size_t found = output.find(std::string("autoplay: ") + line, at);
        EXPECT_NE(found, std::string::npos) << "missing \"" << line << "\" in order:\n" << output;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(count(output, "autoplay: use nailCutter\n"), 5u) << output;
    EXPECT_EQ(count(output, "autoplay: use nailFiler\n"), 5u) << output;
    EXPECT_GE(count(output, "autoplay: use brushNail\n"), 1u) << "at least one nail is painted\n" << output;
    EXPECT_EQ(count(output, "autoplay: press tickBtn1\n"), 5u) << output;
    EXPECT_EQ(output.find("autoplay: press skipBtn"), std::string::npos);
    // One nail gets the shape: its category, the two pieces, the mixture brush and the file, once each.
    for (const char* line : {"press shape", "use shapeP", "use brushS", "use shadowP", "use filerS"})
        EXPECT_EQ(count(output, std::string("autoplay: ") + line + "\n"), 1u) << line << "\n" << output;
    EXPECT_TRUE(fs::exists(dir / "pictures/Velvetina/Image.png")) << output;
    fs::remove_all(dir);
}

TEST(Level5SelfPlay, TheSkipButtonDuringTheSpaGoesStraightToThePolish) {
    velvetina::test::Level5Rig rig;
    std::ostringstream out;
    vel::AutoplayReport report(out);
    velvetina::LevelAutoplay player(report, {.stuckSeconds = 20, .shortcuts = {"skip"}});
    player.start(rig.engine);
    // No screen in process, so no photo is saved: the level is played once the photo is pressed.
    auto photoPressed = [&] { return out.str().find("autoplay: press cameraBtn") != std::string::npos; };
    for (int i = 0; i < 20000 && !player.finished() && !photoPressed(); ++i) {
        player.beforeFrame(rig.engine);
        rig.engine.step(velvetina::test::Level5Rig::kFrame);
    }
    const std::string log = out.str();
    ASSERT_TRUE(photoPressed()) << player.reason() << "\n" << log;
    EXPECT_EQ(log.find("autoplay: press skipBtn\n"), 0u) << "skip is the first thing pressed\n" << log;
    for (const char* never : {"use nailCutter", "use nailFiler", "use towel"})
        EXPECT_EQ(log.find(never), std::string::npos) << never << "\n" << log;
    EXPECT_EQ(count(log, "autoplay: press tickBtn1\n"), 5u) << log;
    EXPECT_EQ(rig.polish().polishCount, 5);
}

}  // namespace
