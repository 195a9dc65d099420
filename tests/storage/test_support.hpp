#pragma once
// Helpers for the storage tests: a scratch folder per test, running code in a child process, and
// capturing log lines.

#include "platform/system/log.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace vel::test {

// A fresh, empty folder named after the running test, removed afterwards.
class TempDir {
public:
    TempDir() : path_(testsupport::scratchFolder("dir")) {}
    ~TempDir() {
        std::error_code code;
        std::filesystem::remove_all(path_, code);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& sub) const { return path_ / sub; }

private:
    std::filesystem::path path_;
};

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeText(const std::filesystem::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// Names of the entries of `dir`, sorted.
inline std::vector<std::string> listDir(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code code;
    for (std::filesystem::directory_iterator it(dir, code), end; !code && it != end; it.increment(code))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` in a forked child and returns its exit status (-1 if it did not exit normally).
inline int runInChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Collects what the engine log writes while it lives.
class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_)) {
        sink_->set_pattern("[%l] %v");
        log::logger().sinks().push_back(sink_);
    }
    ~LogCapture() {
        auto& sinks = log::logger().sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    std::string text() const { return stream_.str(); }
    // The warnings so far whose line holds `what`.
    int warningsWith(const std::string& what) const {
        std::istringstream lines(text());
        int n = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("[warning]") && line.find(what) != std::string::npos) ++n;
        return n;
    }

private:
    std::ostringstream stream_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

}  // namespace vel::test
