#include "platform/system/url_opener.hpp"

#include "storage/test_support.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <vector>
#include <thread>

namespace vel {
namespace {

TEST(UrlOpener, AcceptsOnlyPlainHttpAndHttpsUrls) {
    const std::pair<std::string, bool> cases[] = {
        {"https://store.example/store/apps/details?id=com.example.salon", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a#b", true},
        {"https://example.com:8080/path?q=$(id)&x='y'", true},  // fine: no shell ever sees it
        {"", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https:/example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.com/a b", false},
        {"https://example.com/\ttab", false},
        {"https://example.com/\nnext", false},
        {std::string("https://example.com/\0x", 21), false},
        {"https://example.com/\x7f", false},
        {"https://exämple.com", false},
        {" https://example.com", false},
        {"-https://example.com", false},
        {"https://example.com/" + std::string(3000, 'a'), false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(isOpenableUrl(url), ok) << url;
}

// Sets PATH for one test and puts it back afterwards.
class PathOverride {
public:
    explicit PathOverride(const std::string& path) {
        if (const char* old = std::getenv("PATH")) old_ = old;
        ::setenv("PATH", path.c_str(), 1);
    }
    ~PathOverride() { ::setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

TEST(UrlOpener, FailsWithoutXdgOpenAndRejectsBadUrlsBeforeStarting) {
    test::TempDir dir;
    PathOverride path(dir.path().string());
    EXPECT_FALSE(openUrl("https://example.com"));

    // A stand-in xdg-open that records its arguments; a rejected URL must never reach it.
    test::writeText(dir / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.args\"\n");
    ::chmod((dir / "xdg-open").c_str(), 0755);
    EXPECT_FALSE(openUrl("file:///etc/passwd"));

    const std::string url = "https://example.com/?q=$(touch${IFS}pwned)&x='y';z";
    ASSERT_TRUE(openUrl(url));
    const auto args = dir / "xdg-open.args";
    for (int i = 0; i < 500 && test::readText(args).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(test::readText(args), "1\n" + url + "\n");  // one argument, passed verbatim
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

// The thread that waits for xdg-open belongs to the opener and is ended on request, so none
// outlives the program's loggers; a browser still open is left running.
TEST(UrlOpener, TheWaitingThreadsEndOnRequestAndLeaveTheBrowserRunning) {
    test::TempDir dir;
    PathOverride path(dir.path().string());
    test::writeText(dir / "xdg-open", "#!/bin/sh\necho $$ >> \"$0.pids\"\nexec /bin/sleep 30\n");
    ::chmod((dir / "xdg-open").c_str(), 0755);
    stopWaitingForOpenedUrls();  // what earlier tests started is not counted
    ASSERT_TRUE(openUrl("https://example.com/a"));
    ASSERT_TRUE(openUrl("https://example.com/b"));
    EXPECT_EQ(openedUrlsWaitedFor(), 2u);
    const auto pidFile = dir / "xdg-open.pids";
    std::vector<pid_t> browsers;
    for (int i = 0; i < 500 && browsers.size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        browsers.clear();
        std::istringstream in(test::readText(pidFile));
        for (pid_t pid = 0; in >> pid;) browsers.push_back(pid);
    }
    ASSERT_EQ(browsers.size(), 2u);
    stopWaitingForOpenedUrls();
    EXPECT_EQ(openedUrlsWaitedFor(), 0u);
    for (pid_t browser : browsers) {
        EXPECT_EQ(::kill(browser, 0), 0) << "the browser is not ended with the wait";
        ::kill(browser, SIGTERM);
        ::waitpid(browser, nullptr, 0);
    }
}

}  // namespace
}  // namespace vel
