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
    long long frames = 0;  // self-play's "complete after N frames", when it printed one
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
    std::string outFile = peakFile + ".out";
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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
            std::ifstream out(outFile);
            for (std::string line; std::getline(out, line);)
                if (auto at = line.find(" complete after "); at != std::string::npos)
                    run.frames = std::atoll(line.c_str() + at + 16);
        }
    }
    std::filesystem::remove(outFile);
    posix_spawn_file_actions_destroy(&actions);
    std::filesystem::remove(peakFile);
    return run;
}

// The cache of rasterised pictures a run starts with: none (every SVG rasterised) or one a
// run before it filled.
enum class Cache { cold, warm };

// A cache folder of the benchmark's own for the child runs, removed when it goes.
struct CacheHome {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("velvetina-bench-cache-" + std::to_string(::getpid()));
    CacheHome() {
        std::filesystem::remove_all(dir);
        ::setenv("XDG_CACHE_HOME", dir.c_str(), 1);
    }
    ~CacheHome() {
        std::filesystem::remove_all(dir);
        ::unsetenv("XDG_CACHE_HOME");
    }
    void empty() const { std::filesystem::remove_all(dir); }
};

void measure(benchmark::State& state, bool windowed, const std::vector<std::string>& args, Cache cache = Cache::warm) {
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
    CacheHome home;
    if (cache == Cache::warm) runProgram(full);
    double peak = 0, seconds = 0, gameSeconds = 0;
    for (auto _ : state) {
        if (cache == Cache::cold) home.empty();
        ChildRun run = runProgram(full);
        if (!run.ok) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakMiB);
        seconds += run.seconds;
        gameSeconds += static_cast<double>(run.frames) / 60.0;  // headless frames are 1/60 s
    }
    state.counters["peak_MiB"] = peak;
    if (gameSeconds > 0) state.counters["x_real_time"] = gameSeconds / seconds;
}

// Headless, a frame is drawn only when its pixels are wanted: the run saves it.
void StartToFirstFrame(benchmark::State& state, bool windowed, const char* scene, Cache cache) {
    std::string shot = (std::filesystem::temp_directory_path() / ("velvetina-bench-" + std::to_string(::getpid()) + ".png")).string();
    if (windowed) measure(state, true, {"--scene", scene, "--frames", "1"}, cache);
    else measure(state, false, {"--scene", scene, "--frames", "1", "--screenshot", shot}, cache);
    std::filesystem::remove(shot);
}

// A level's first two seconds in a window (its entrance), for the peak memory.
void WindowedLevelStart(benchmark::State& state, const std::string& scene) {
    measure(state, true, {"--scene", scene, "--frames", "120"});
}

// A whole self-played level, headless, with the photo at its end; its speed in game seconds a
// real second.
void HeadlessSelfPlay(benchmark::State& state, const std::string& scene, Cache cache) {
    std::string pictures = (std::filesystem::temp_directory_path() /
                            ("velvetina-bench-photos-" + std::to_string(::getpid()))).string();
    measure(state, false, {"--scene", scene, "--autoplay", "--seed", "7", "--pictures", pictures}, cache);
    std::filesystem::remove_all(pictures);
}

BENCHMARK_CAPTURE(StartToFirstFrame, MainSceneWindowedCold, true, "MainScene", Cache::cold)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstFrame, MainSceneWindowed, true, "MainScene", Cache::warm)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstFrame, level0WindowedCold, true, "level0", Cache::cold)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstFrame, level0Windowed, true, "level0", Cache::warm)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstFrame, MainSceneHeadless, false, "MainScene", Cache::warm)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstFrame, level0Headless, false, "level0", Cache::warm)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

const bool registered = [] {
    for (int level = 0; level <= 6; ++level) {
        std::string name = "level" + std::to_string(level);
        benchmark::RegisterBenchmark(("WindowedLevelStart/" + name).c_str(),
                                     [name](benchmark::State& s) { WindowedLevelStart(s, name); })
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
        for (Cache cache : {Cache::cold, Cache::warm})
            benchmark::RegisterBenchmark(
                ("HeadlessSelfPlay/" + name + (cache == Cache::cold ? "/cold" : "/cached")).c_str(),
                [name, cache](benchmark::State& s) { HeadlessSelfPlay(s, name, cache); })
                ->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
