// The real level scenes played by the program itself, headless, through the input path.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct PlayRun {
    int status = -1;
    std::string output;
};

PlayRun play(const std::string& scene, const fs::path& dir) {
    std::string command = std::string(VELVETINA_BINARY) + " --scene " + scene + " --headless --autoplay --seed 5" +
                          " --pictures " + (dir / "pictures").string() + " --prefs " + (dir / "prefs.json").string() +
                          " --log-level warn 2>&1";
    PlayRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

TEST(LevelSelfPlay, TeethAndSpaLevelPlaysToItsPhoto) {
    fs::path dir = fs::path(VELVETINA_TEST_TMP) / ("level-selfplay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    PlayRun run = play("level0", dir);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("autoplay: level0 complete after "), std::string::npos) << run.output;
    for (const char* step : {"use paste", "use brushT", "use soap", "use towel", "use brushM", "use dryer",
                             "press cameraBtn"})
        EXPECT_NE(run.output.find(std::string("autoplay: ") + step + "\n"), std::string::npos) << step;
    EXPECT_TRUE(fs::exists(dir / "pictures/Velvetina/Image.png"));
    fs::remove_all(dir);
}

}  // namespace
