#pragma once
// Scratch places for tests and running the program: each name is new (process, counter) and
// carries the running test's name, so a leftover file tells which test left it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

namespace testsupport {

// A path below the tests' scratch folder (which exists); nothing is created at the path itself.
inline std::filesystem::path scratchPath(const std::string& stem) {
#ifdef VELVETINA_TEST_TMP
    const std::filesystem::path base = VELVETINA_TEST_TMP;
#else
    const std::filesystem::path base = std::filesystem::temp_directory_path() / "velvetina-tests";
#endif
    static std::atomic<int> counter{0};
    std::string name = stem;
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name += std::string("-") + info->test_suite_name() + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    std::filesystem::create_directories(base);
    return base / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

// A fresh, empty folder.
inline std::filesystem::path scratchFolder(const std::string& stem) {
    auto dir = scratchPath(stem);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

struct CommandRun {
    std::string output;  // standard output and error, as the command writes them
    int status = -1;     // exit status; -1 when it did not exit normally
};

// Runs a shell command line the test builds itself and collects what it prints.
inline CommandRun runCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

}  // namespace testsupport
