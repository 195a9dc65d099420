// The real level scenes played by the program itself, headless, through the input path.

#include "support/scratch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Plays one scene in a run of its own, with pictures and preferences kept under dir, so a photo
// found there was taken by this run and no saved choice from another test reaches it. The fixed
// seed gives each run of a test the same random start.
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
    // Each name is searched together with its line end, so a longer name cannot stand in for a
    // shorter one: "use brush" would otherwise be found in "use brushM". The search covers the
    // whole output each time, so the order of these steps is not checked here.
    for (const char* step : {"use paste", "use brushT", "use soap", "use towel", "use brushM", "use dryer",
                             "press cameraBtn"})
        EXPECT_NE(run.output.find(std::string("autoplay: ") + step + "\n"), std::string::npos) << step;
    EXPECT_TRUE(fs::exists(dir / "pictures/Velvetina/Image.png"));
    fs::remove_all(dir);
}

// The steps appear in this order in the self-play's report.
void expectInOrder(const std::string& output, std::initializer_list<const char*> steps) {
    // Each search starts one character past the last match, so a step named twice needs two lines
    // in the report: the second "use shower2" of the hair chains must come after "use brushM". A
    // failed ASSERT leaves this helper and not the test that called it, which goes on to its next
    // check.
    std::size_t from = 0;
    for (const char* step : steps) {
        std::size_t at = output.find(std::string("autoplay: ") + step + "\n", from);
        ASSERT_NE(at, std::string::npos) << step << " missing or out of order in:\n" << output;
        from = at + 1;
    }
}

TEST(LevelSelfPlay, HairLevelsPlayTheirChainThenEveryHairToolToThePhoto) {
    struct Case {
        const char* scene;
        // The lists behind these members live as long as the cases array that is initialised with
        // them; a copied Case shares the list and does not own it.
        std::initializer_list<const char*> chain;
    };
    const Case cases[] = {
        {"level1", {"use shampoo", "use shower2", "use towel", "use brushM", "use shower2", "use dryer", "use oil",
                    "use oilLayer", "use steamer"}},
        {"level2", {"use shampoo", "use shower2", "use towel", "use brushM", "use shower2", "use dryer", "use scissor",
                    "use comb", "use oil", "use oilLayer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        fs::path dir = testsupport::scratchFolder("hair-selfplay");
        auto run = play(c.scene, dir);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(std::string("autoplay: ") + c.scene + " complete after "), std::string::npos)
            << run.output;
        expectInOrder(run.output, c.chain);
        // The free phase: a style brushed on, a page turned, a colour sprayed, a curler, the glitter
        // and its remover, an ornament, then the photo.
        std::size_t freePhase = run.output.find(std::string("autoplay: ") + *(c.chain.end() - 1));
        // The rest begins at the first report of the chain's last step, "use steamer" for level1
        // and "use oilLayer" for level2, so a hair tool used before that does not count for the
        // free phase.
        std::string rest = run.output.substr(freePhase);
        for (const char* step : {"use brush1", "use arrowNext", "use colorBtn", "use brush2", "use curler",
                                 "use shiner", "use removerH", "use decBtn1"})
            EXPECT_NE(rest.find(std::string("autoplay: ") + step + "\n"), std::string::npos) << step;
        // Order matters for this end alone: the ornament button, then the item named 0, then the
        // camera. The tools above may come in whatever order the self-play picks.
        expectInOrder(rest, {"use decBtn1", "press 0", "press cameraBtn"});
        EXPECT_TRUE(fs::exists(dir / "pictures/Velvetina/Image.png"));
        // Both cases ask for the same folder name, so removing it here keeps level1's Image.png
        // from passing for level2's photo.
        fs::remove_all(dir);
    }
}

int count(const std::string& text, const std::string& line) {
    int n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

TEST(LevelSelfPlay, GridLevelsPlayToTheirLevelUp) {
    struct Case {
        const char* scene;
        std::vector<std::string> lines;  // each at least once, in any order
        int ticks;
    };
    for (const Case& c : {Case{"level3", {"use brush", "press cameraBtn"}, 6 + 7},  // makeup, then dress-up
                          Case{"level4", {"use bag", "use crown", "use dress", "use earRing", "use necklace",
                                          "use dressH", "use shoes", "press cameraBtn"}, 7}}) {
        fs::path dir = testsupport::scratchFolder(std::string("selfplay-") + c.scene);
        auto run = play(c.scene, dir);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(std::string("autoplay: ") + c.scene + " complete after "), std::string::npos)
            << run.output;
        for (const std::string& line : c.lines)
            EXPECT_NE(run.output.find("autoplay: " + line + "\n"), std::string::npos) << c.scene << ": " << line;
        // The count must match exactly, so a skipped tick fails as well as a repeated one: level3
        // needs 6 + 7 = 13 and level4 needs 7.
        EXPECT_EQ(count(run.output, "autoplay: press tickBtn\n"), c.ticks) << c.scene;
        // The six brush uses go with the six makeup ticks of level3.
        if (std::string(c.scene) == "level3") EXPECT_EQ(count(run.output, "autoplay: use brush\n"), 6);
        fs::remove_all(dir);
    }
}

// Every level scene of the game, in order: "level0", "level1", ...
std::vector<std::string> levelScenes() {
    std::vector<std::string> out;
    for (int n = 0;; ++n) {
        std::string name = "level" + std::to_string(n);
        // The list ends at the first number without a scene file, so the numbering must have no
        // gap: without level3.json the tour would be checked up to level2 and no further. A new
        // level is picked up from the assets without a change here.
        if (!fs::exists(fs::path(VELVETINA_ASSETS_DIR) / "scenes" / (name + ".json"))) return out;
        out.push_back(name);
    }
}

TEST(LevelSelfPlay, TheTourPlaysTheMenusThenEveryLevelByItsNextButtonBackToTheLevelChoice) {
    fs::path dir = testsupport::scratchFolder("level-tour");
    auto run = testsupport::runCommand(std::string(VELVETINA_BINARY) +
                                       " --scene MainScene --headless --autoplay --tour --seed 5 --pictures " +
                                       (dir / "pictures").string() + " --prefs " + (dir / "prefs.json").string() +
                                       " --log-level warn");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("autoplay: MainScene complete after "), std::string::npos) << run.output;
    std::size_t at = 0;
    for (const std::string& level : levelScenes()) {
        // Each search starts at the line found for the level before, so a level completed too
        // early is not found. The space after the name keeps "level1" from matching a "level10".
        std::size_t line = run.output.find("autoplay: " + level + " complete after ", at);
        ASSERT_NE(line, std::string::npos) << level << " in order\n" << run.output;
        at = line;
    }
    fs::remove_all(dir);
}

}  // namespace

