#pragma once
// The program: command line, wiring of the engine, its systems and services, and the frame loop.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace vel {
class Settings;
}

namespace vel::app {

struct ProgramOptions {
    std::string scene;             // empty: the setting "firstScene", else "MainScene"
    bool headless = false;
    bool autoplay = false;
    double monkey = 0;             // seconds of random play (0: none)
    bool tour = false;             // self-play goes on through every level by the next buttons
    long long frames = 0;          // 0: no limit
    std::string screenshot;        // PNG of the last frame
    std::string prefs, pictures, assets, settings;  // empty: defaults
    std::optional<unsigned> seed;
    std::string logLevel = "info";  // the game's own lines (photos, ads) show
    std::string logFile;           // also write the log here
    int width = 1920, height = 1080;  // headless surface / first window size
    bool sizeAsked = false;           // --size was given
};

// Parses the command line. Returns an exit status when the program should stop now (--help,
// --version, a bad option), having printed what to print; nullopt to run.
std::optional<int> parseCommandLine(int argc, char** argv, ProgramOptions& options, std::ostream& out,
                                    std::ostream& err);

// The scene the setting "firstScene" names; one that is not a scene name is a warning and the
// main menu. (One that names no loadable scene also falls back to the main menu, with a warning,
// when the run starts.)
std::string firstSceneSetting(const Settings& settings);

// Runs the game with parsed options; returns the exit status.
int run(const ProgramOptions& options);

// Parses the command line and runs the game; returns the process exit status.
int runProgram(int argc, char** argv);

}  // namespace vel::app
