// Plays the real "level6" scene through the program, headless, from the sponge to the level-up.

#include "support/scratch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(Level6SelfPlay, PlaysTheFaceSpaThroughTheMakeupWalkToTheLevelUp) {
    fs::path dir = testsupport::scratchFolder("level6-selfplay");
    auto run = testsupport::runCommand(std::string(VELVETINA_BINARY) +
                                       " --scene level6 --headless --autoplay --seed 7 --pictures " +
                                       (dir / "pictures").string() + " --prefs " + (dir / "prefs.json").string() +
                                       " --log-level warn");
    EXPECT_EQ(run.status, 0) << run.output;
    std::size_t from = 0;
    for (const char* step : {"use sponge", "use shower2", "use towel", "use brushM", "use shower2", "use dryer",
                             "use twizer", "use strip", "use brush", "press tickBtn", "level6 complete after"}) {
        // The search resumes behind the last match, so "use brush" cannot be satisfied by the
        // earlier "use brushM": it has to follow "use strip".
        std::size_t at = run.output.find(std::string("autoplay: ") + step, from);
        // Ends the test at the first gap, since npos + 1 would wrap to 0 and restart the search
        // from the top.
        ASSERT_NE(at, std::string::npos) << step << " missing or out of order in:\n" << run.output;
        from = at + 1;
    }
    // An error line in the output fails the test even when the program exits with 0.
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
    fs::remove_all(dir);
}

}  // namespace
