// The program as a player starts it, run as a child process: time from launch to the first
// drawn frame (the run stops after one frame) and the peak memory of a start and of a whole
// self-played level. Windowed runs need a display (DISPLAY); without one they are skipped.
// The peak is read through /usr/bin/time: a child started straight from this process would
// report this process's own peak as its start.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct ChildRun {
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};

constexpr const char* kTime = "/usr/bin/time";

ChildRun runProgram(std::vector<std::string> args) {
    std::string peakFile =
        (std::filesystem::temp_directory_path() / ("velvetina-bench-peak-" + std::to_string(::getpid()))).string();
    args.insert(args.begin(), {kTime, "-f", "%M", "-o", peakFile, VELVETINA_BINARY});
    args.push_back("--log-level");
    args.push_back("warn");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    ChildRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::ifstream peak(peakFile);
            double kib = 0;
            run.ok = static_cast<bool>(peak >> kib);
            run.peakMiB = kib / 1024.0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    std::filesystem::remove(peakFile);
    return run;
}

void measure(benchmark::State& state, bool windowed, const std::vector<std::string>& args) {
    if (::access(kTime, X_OK) != 0) {
        state.SkipWithError("needs /usr/bin/time");
        return;
    }
    const char* display = std::getenv("DISPLAY");
    if (windowed && (!display || !*display)) {
        state.SkipWithError("no display (set DISPLAY)");
        return;
    }
    std::vector<std::string> full = args;
    if (!windowed) full.insert(full.begin(), "--headless");
    double peak = 0;
    for (auto _ : state) {
        ChildRun run = runProgram(full);
        if (!run.ok) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakMiB);
    }
    state.counters["peak_MiB"] = peak;
}

// Headless, a frame is drawn only when its pixels are wanted: the run saves it.
void StartToFirstFrame(benchmark::State& state, bool windowed, const char* scene) {
    std::string shot = (std::filesystem::temp_directory_path() / ("velvetina-bench-" + std::to_string(::getpid()) + ".png")).string();
    if (windowed) measure(state, true, {"--scene", scene, "--frames", "1"});
    else measure(state, false, {"--scene", scene, "--frames", "1", "--screenshot", shot});
    std::filesystem::remove(shot);
}

void WindowedLevel0Start(benchmark::State& state) {
    // Long enough for the scene's entrance to play.
    measure(state, true, {"--scene", "level0", "--frames", "60"});
}

void HeadlessLevel0SelfPlay(benchmark::State& state) {
    measure(state, false, {"--scene", "level0", "--autoplay", "--seed", "7"});
}

BENCHMARK_CAPTURE(StartToFirstFrame, MainSceneWindowed, true, "MainScene")->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstFrame, level0Windowed, true, "level0")->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstFrame, MainSceneHeadless, false, "MainScene")->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstFrame, level0Headless, false, "level0")->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowedLevel0Start)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(HeadlessLevel0SelfPlay)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
