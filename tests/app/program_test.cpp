// Runs the built program as a player would start it.

#include "platform/system/image.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome : testsupport::CommandRun {
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
};

Outcome runProgram(const std::string& arguments, const std::string& environment = "") {
    return {testsupport::runCommand(environment + " " + VELVETINA_BINARY + " " + arguments)};
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::scratchFolder("program");
        fs::create_directories(dir / "assets/scenes");
        fs::create_directories(dir / "home");
        write("assets/white.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="#ffffff"/></svg>)");
        write("assets/strings/en.json", R"({"title": "Square"})");
        write("assets/scenes/Square.json",
              R"({"objects": [{"name": "square", "scale": [2, 1],
                   "components": [{"type": "SpriteRenderer", "sprite": "white.svg", "color": [1, 0, 0, 1]}]}]})");
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& relative, const std::string& text) {
        fs::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative) << text;
    }
    // Private home, prefs and pictures so a test never touches the real ones.
    std::string common() const {
        return "--assets " + (dir / "assets").string() + " --prefs " + (dir / "prefs.json").string() +
               " --pictures " + (dir / "pictures").string() + " --settings " + (dir / "settings.json").string();
    }
    // No browser opens from a test: a page the game opens (a monkey that passed the grown-up check)
    // goes to `true`.
    std::string env() const {
        return "HOME=" + (dir / "home").string() + " XDG_CONFIG_HOME= XDG_DATA_HOME= BROWSER=true";
    }

    fs::path dir;
};

TEST_F(Program, HelpAndVersion) {
    Outcome help = runProgram("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--scene", "--headless", "--autoplay", "--frames", "--screenshot", "--prefs",
                               "--pictures", "--assets", "--settings", "--seed", "--log-level"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;

    Outcome version = runProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("velvetina ") + VELVETINA_VERSION + "\n");

    Outcome unknown = runProgram("--bogus");
    EXPECT_EQ(unknown.status, 2) << unknown.output;

    Outcome bad = runProgram("--frames 0");
    EXPECT_NE(bad.status, 0);
    EXPECT_EQ(bad.lines().size(), 1u) << bad.output;
}

TEST_F(Program, BrokenSceneEndsWithOneLineNamingTheProblem) {
    write("assets/scenes/Broken.json",
          R"({"objects": [{"name": "shelf", "children": [{"name": "towel",
               "components": [{"type": "SpriteRenderer", "maskMode": "sideways"}]}]}]})");
    Outcome scene = runProgram(common() + " --headless --frames 2 --scene Broken", env());
    EXPECT_NE(scene.status, 0);
    ASSERT_EQ(scene.lines().size(), 1u) << scene.output;
    for (const char* part : {"Broken.json", "shelf/towel", "sideways"})
        EXPECT_NE(scene.output.find(part), std::string::npos) << part << " in " << scene.output;

    Outcome missing = runProgram(common() + " --headless --frames 2 --scene Nowhere", env());
    EXPECT_NE(missing.status, 0);
    EXPECT_EQ(missing.lines().size(), 1u) << missing.output;
}

// A broken string table costs its language: one warning naming it, and the texts show in English.
TEST_F(Program, ABrokenStringTableIsReportedInOneLine) {
    write("assets/strings/de.json", R"({"title": 3})");
    Outcome run = runProgram(common() + " --headless --frames 2 --scene Square --log-level warn",
                             env() + " LANG=de_DE.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES=");
    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.lines().size(), 1u) << run.output;
    EXPECT_NE(run.output.find("de.json: the text of \"title\" is not a string"), std::string::npos) << run.output;
}

// A damaged settings file, the player's or the game's own, costs its values: one warning naming
// it, and the game runs on built-in values.
TEST_F(Program, DamagedSettingsFilesMeanBuiltInValuesAndAWarning) {
    const std::string deep = std::string(100000, '[');
    for (const auto& [file, text] : {std::pair<std::string, std::string>{"settings.json", "{ \"firstScene\": "},
                                     {"settings.json", "{\"a\": " + deep},
                                     {"settings.json", std::string("{\"firstScene\": \"Square\"}\0tail", 28)},
                                     {"assets/settings.json", "{ /* open comment"}}) {
        fs::remove(dir / "settings.json");
        fs::remove(dir / "assets/settings.json");
        std::ofstream(dir / file, std::ios::binary) << text;
        Outcome run = runProgram(common() + " --headless --frames 2 --scene Square --log-level warn", env());
        EXPECT_EQ(run.status, 0) << run.output;
        ASSERT_EQ(run.lines().size(), 1u) << run.output;
        EXPECT_NE(run.output.find("[warning] settings file " + (dir / file).string() + ": "), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("values are used instead"), std::string::npos) << run.output;
    }
}

// The game's own assets as links in `dir`/game, but for the files in `own` (paths below the
// assets folder), which the test writes.
fs::path linkedAssets(const fs::path& dir, const std::vector<std::string>& own) {
    const fs::path shipped = VELVETINA_ASSETS_DIR, assets = dir / "game";
    fs::create_directories(assets);
    for (auto it = fs::recursive_directory_iterator(shipped); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), shipped);
        const bool holdsOwn = std::any_of(own.begin(), own.end(), [&](const std::string& o) {
            return o == relative.generic_string() || o.starts_with(relative.generic_string() + "/");
        });
        if (it->is_directory() && holdsOwn) {
            fs::create_directories(assets / relative);
            continue;
        }
        if (!holdsOwn) fs::create_symlink(it->path(), assets / relative);
        if (it->is_directory()) it.disable_recursion_pending();
    }
    return assets;
}

// The game's own assets with a broken first level: the menu walk ends where the level would load,
// naming the file and the problem.
TEST_F(Program, SelfPlayEndsAtASceneThatDoesNotLoad) {
    const fs::path assets = linkedAssets(dir, {"scenes/level0.json"});
    write("game/scenes/level0.json", R"({"objects": [{"name": "Salon", "positon": [0, 0]}]})");

    Outcome run = runProgram("--assets " + assets.string() + " --prefs " + (dir / "prefs.json").string() +
                                 " --pictures " + (dir / "pictures").string() + " --settings " +
                                 (dir / "settings.json").string() + " --headless --autoplay --log-level off",
                             env());
    EXPECT_EQ(run.status, 1) << run.output;
    auto lines = run.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("autoplay: MainScene stuck after"), std::string::npos) << run.output;
    for (const char* part : {"level0.json", "Salon", "positon"})
        EXPECT_NE(lines.back().find(part), std::string::npos) << part << " in " << lines.back();
}

// A damaged clip or sound that a step needs costs only its look or sound: the level completes.
TEST_F(Program, DamagedClipsAndSoundsDoNotStopTheLevel) {
    const fs::path assets = linkedAssets(dir, {"animations/pasteApply.json", "audio/brushing.ogg"});
    write("game/animations/pasteApply.json", "{\"tracks\": [");
    write("game/audio/brushing.ogg", "");
    Outcome run = runProgram("--assets " + assets.string() + " --prefs " + (dir / "prefs.json").string() +
                                 " --pictures " + (dir / "pictures").string() + " --settings " +
                                 (dir / "settings.json").string() + " --headless --scene level0 --autoplay --seed 7",
                             env());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("autoplay: level0 complete after"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("pasteApply"), std::string::npos) << run.output;
}

// The monkey plays the shipped game at random, follows it from scene to scene and reports.
TEST_F(Program, TheMonkeyPlaysAtRandomAndReports) {
    Outcome run = runProgram("--assets " + std::string(VELVETINA_ASSETS_DIR) + " --prefs " +
                                 (dir / "prefs.json").string() + " --pictures " + (dir / "pictures").string() +
                                 " --settings " + (dir / "settings.json").string() +
                                 " --headless --monkey 120 --seed 1 --log-level off",
                             env());
    EXPECT_EQ(run.status, 0) << run.output;
    const auto lines = run.lines();
    ASSERT_EQ(lines.size(), 1u) << run.output;
    EXPECT_EQ(lines[0].rfind("monkey: 7200 frames, seed 1: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("scenes entered: MainScene x"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("levelSelection x"), std::string::npos) << lines[0];

    Outcome both = runProgram(common() + " --headless --monkey 1 --autoplay", env());
    EXPECT_EQ(both.status, 2) << both.output;
}

// A first scene in the settings that is not a scene name, or names none that opens, is a warning
// and the main menu; one asked for on the command line still ends the run.
TEST_F(Program, ABadFirstSceneSettingOpensTheMainMenu) {
    write("assets/scenes/MainScene.json", R"({"objects": [{"name": "menu"}]})");
    for (const char* scene : {"Nowhere", "../scenes/Square", "Broken"}) {
        write("assets/scenes/Broken.json", R"({"objects": [{"name": 7}]})");
        write("settings.json", std::string(R"({"firstScene": ")") + scene + "\"}");
        Outcome run = runProgram(common() + " --headless --frames 2 --log-level warn", env());
        EXPECT_EQ(run.status, 0) << scene << ": " << run.output;
        ASSERT_EQ(run.lines().size(), 1u) << run.output;
        EXPECT_NE(run.output.find("[warning] the setting \"firstScene\""), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("starting at MainScene"), std::string::npos) << run.output;
    }
    Outcome asked = runProgram(common() + " --headless --frames 2 --scene Nowhere", env());
    EXPECT_EQ(asked.status, 2) << asked.output;
}

TEST_F(Program, HeadlessScreenshotOfTheFirstSceneFromSettings) {
    write("settings.json", R"({"firstScene": "Square"})");
    fs::path shot = dir / "shot.png";
    Outcome run = runProgram(common() + " --headless --frames 3 --size 192x108 --screenshot " + shot.string(), env());
    ASSERT_EQ(run.status, 0) << run.output;
    std::string error;
    auto image = vel::loadPng(shot, &error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, 192);
    ASSERT_EQ(image->height, 108);
    auto pixel = [&](int x, int y) {
        const auto* p = &image->pixels[(static_cast<std::size_t>(y) * 192 + x) * 3];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(96, 54), (std::vector<int>{255, 0, 0}));   // the 2x1 unit square is 20x10 pixels
    EXPECT_EQ(pixel(105, 54), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(108, 54), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pixel(96, 61), (std::vector<int>{0, 0, 0}));
}

// A picture may still take long to draw (900 shapes that each fill the screen); the first
// SIGTERM ends the program a second later wherever it is busy, not when the picture is done.
TEST_F(Program, TheFirstSigtermEndsTheProgramEvenInTheMiddleOfAPicture) {
    std::string shapes;
    for (int i = 0; i < 900; ++i) shapes += "<rect width=\"1920\" height=\"1080\" fill=\"#ffc0cb\" opacity=\"0.5\"/>";
    write("assets/slow.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="1920" height="1080">)" + shapes + "</svg>");
    write("assets/scenes/Slow.json", R"({"objects": [{"name": "wall", "scale": [19.2, 10.8],
                   "components": [{"type": "SpriteRenderer", "sprite": "slow.svg"}]}]})");
    // timeout sends SIGTERM after a second; a program that ignored it would be killed 20 s later (137).
    Outcome run = runProgram(common() + " --headless --frames 1 --size 3840x2160 --scene Slow --screenshot " +
                                 (dir / "slow.png").string(),
                             env() + " timeout --preserve-status -k 20 1");
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.output;
    EXPECT_NE(run.output.find("ending now"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "slow.png"));
}

TEST_F(Program, AutoplayWithoutAPlayerIsStuck) {
    Outcome run = runProgram(common() + " --headless --autoplay --scene Square", env());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("autoplay: Square stuck after 0 frames: no self-play available"), std::string::npos)
        << run.output;
}

TEST_F(Program, AHeadlessRunWithoutAnEndQuitsCleanlyOnSigterm) {
    // timeout sends SIGTERM after a second and keeps the program's own status; a program that
    // ignored it would be killed 20 s later (status 137).
    Outcome run = runProgram(common() + " --headless --scene Square", env() + " timeout --preserve-status -k 20 1");
    EXPECT_EQ(run.status, 0) << run.output;
    // The same request sent twice at once (timeout signals the program, then its group) still
    // asks only once to quit.
    auto twice = testsupport::runCommand("sh -c '" + env() + " " + VELVETINA_BINARY + " " + common() +
                                         " --headless --scene Square & p=$!; sleep 1.5; kill -TERM $p; kill -TERM $p;"
                                         " wait $p'");
    EXPECT_EQ(twice.status, 0) << twice.output;
}

TEST_F(Program, WithoutADisplayRunsTheDemoHeadless) {
    Outcome run = runProgram(common() + " --scene Square",
                             "env -u SDL_VIDEODRIVER " + env() + " DISPLAY= WAYLAND_DISPLAY=");
    auto lines = run.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("no display"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("autoplay: Square stuck"), std::string::npos) << run.output;
}

}  // namespace
