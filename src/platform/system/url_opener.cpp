#include "platform/system/url_opener.hpp"

#include "platform/system/atomic_file.hpp"
#include "platform/system/printable.hpp"
#include "platform/system/log.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <thread>

extern char** environ;

namespace vel {
namespace {

constexpr std::size_t kMaxUrlBytes = 2048;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

#ifdef __EMSCRIPTEN__
// In the browser: a new tab, which knows nothing of the game's page.
// (A tab opened with "noopener" is not handed back, so a blocked one cannot be told apart.)
bool openInPage(const std::string& target) {
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, target.c_str());
    log::info("opening {}", target);
    return true;
}
#endif

// The threads that wait for the started xdg-open processes, owned here and ended before the
// loggers they write to: stop() (at the end of a run, and when this goes at exit) tells each to
// stop waiting and joins it. A process still running then is left to end on its own.
class Waiters {
public:
    static Waiters& instance() {
        log::logger();  // made first, so it goes after the waiters
        static Waiters waiters;
        return waiters;
    }
    ~Waiters() { stop(); }

    void wait(pid_t pid, std::string target) {
        std::lock_guard lock(mutex_);
        threads_.remove_if([](Waiter& w) {
            if (!w.done) return false;
            w.thread.join();
            return true;
        });
        stopping_ = false;
        Waiter& waiter = threads_.emplace_back();
        waiter.thread = std::thread([this, pid, target = std::move(target), &done = waiter.done] {
            reap(pid, target);
            std::lock_guard lock(mutex_);
            done = true;
        });
    }

    void stop() {
        std::list<Waiter> ending;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            ending.splice(ending.end(), threads_);
        }
        wake_.notify_all();
        for (Waiter& w : ending) w.thread.join();
    }

    std::size_t waiting() {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const Waiter& w : threads_) n += w.done ? 0 : 1;
        return n;
    }

private:
    struct Waiter {
        std::thread thread;
        bool done = false;  // under mutex_
    };

    // Reaps the child whenever it ends so it never lingers as a zombie; says how it went.
    void reap(pid_t pid, const std::string& target) {
        constexpr auto kLook = std::chrono::milliseconds(50);
        int status = 0;
        for (;;) {
            const pid_t ended = ::waitpid(pid, &status, WNOHANG);
            if (ended == pid) break;
            if (ended < 0 && errno != EINTR) return;
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, kLook, [this] { return stopping_; })) return;
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            log::warn("xdg-open {} failed with exit status {}", target, WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            log::warn("xdg-open {} was ended by signal {}", target, WTERMSIG(status));
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::list<Waiter> threads_;
};

}  // namespace

bool isOpenableUrl(std::string_view url) {
    if (url.size() > kMaxUrlBytes) return false;
    std::size_t hostStart = 0;
    if (startsWithNoCase(url, "https://"))
        hostStart = 8;
    else if (startsWithNoCase(url, "http://"))
        hostStart = 7;
    else
        return false;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f) return false;
    }
    // A host must follow the scheme.
    if (hostStart >= url.size()) return false;
    const char first = url[hostStart];
    return first != '/' && first != '?' && first != '#' && first != ':' && first != '@';
}

bool openUrl(std::string_view url) {
    if (!isOpenableUrl(url)) {
        log::warn("not opening \"{}\": only http:// and https:// addresses without spaces or control "
                  "characters are opened",
                  printable(url, 200));
        return false;
    }
    const std::string target(url);
#ifdef __EMSCRIPTEN__
    return openInPage(target);
#endif

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Its own process group, so a Ctrl-C meant for the game does not reach the browser.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    const int failure = posix_spawnp(&pid, program, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0) {
        log::warn("cannot open {}: xdg-open could not be started ({})", target, errnoText(failure));
        return false;
    }
    log::info("opening {}", target);

    Waiters::instance().wait(pid, target);
    return true;
}

void stopWaitingForOpenedUrls() { Waiters::instance().stop(); }

std::size_t openedUrlsWaitedFor() { return Waiters::instance().waiting(); }

}  // namespace vel
