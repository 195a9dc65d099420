// Plays the real "level0" scene through the program, headless, from the toothpaste to the photo.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the built program as a child process and judges it from outside: by its exit status, the
// order of the autoplay lines it prints and the picture file it leaves.
TEST(Level0SelfPlay, PlaysTheWholeChainAndSavesThePhoto) {
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path dir = fs::path(VELVETINA_TEST_TMP) / ("level0-autoplay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    std::string command = "HOME=" + (dir / "home").string() + " XDG_CONFIG_HOME= XDG_DATA_HOME= " +
                          VELVETINA_BINARY + " --headless --scene level0 --autoplay --seed 7" +
                          " --assets " + VELVETINA_ASSETS_DIR + " --pictures " + (dir / "pictures").string() +
                          " --prefs " + (dir / "prefs.json").string() + " --settings " +
                          (dir / "settings.json").string() + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    // pclose returns a wait status, so WEXITSTATUS means something only once WIFEXITED holds.
    int raw = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(raw)) << output;
    EXPECT_EQ(WEXITSTATUS(raw), 0) << output;

    // Every tool of the chain, in order, then the photo button.
    std::size_t at = 0;
    for (const char* line : {"use paste", "use brushT", "use soap", "use shower2", "use towel", "use brushM",
                             "use shower2", "use dryer", "press cameraBtn", "level0 complete after"}) {
        std::size_t found = output.find(std::string("autoplay: ") + line, at);
        EXPECT_NE(found, std::string::npos) << "missing \"" << line << "\" in order:\n" << output;
        // The next search starts at this match, so the second "use shower2" must come after "use
        // brushM"; a missing line leaves the position alone and the later ones are still checked.
        if (found != std::string::npos) at = found;
    }
    EXPECT_TRUE(fs::exists(dir / "pictures/Velvetina/Image.png")) << output;
    fs::remove_all(dir);
}

}  // namespace
