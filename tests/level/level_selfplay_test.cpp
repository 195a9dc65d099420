// The real level scenes played by the program itself, headless, through the input path.

#include "support/scratch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

testsupport::CommandRun play(const std::string& scene, const fs::path& dir) {
    return testsupport::runCommand(std::string(VELVETINA_BINARY) + " --scene " + scene +
                                   " --headless --autoplay --seed 5 --pictures " + (dir / "pictures").string() +
                                   " --prefs " + (dir / "prefs.json").string() + " --log-level warn");
}

TEST(LevelSelfPlay, TeethAndSpaLevelPlaysToItsPhoto) {
    fs::path dir = testsupport::scratchFolder("level-selfplay");
    auto run = play("level0", dir);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("autoplay: level0 complete after "), std::string::npos) << run.output;
    for (const char* step : {"use paste", "use brushT", "use soap", "use towel", "use brushM", "use dryer",
                             "press cameraBtn"})
        EXPECT_NE(run.output.find(std::string("autoplay: ") + step + "\n"), std::string::npos) << step;
    EXPECT_TRUE(fs::exists(dir / "pictures/Velvetina/Image.png"));
    fs::remove_all(dir);
}

}  // namespace
