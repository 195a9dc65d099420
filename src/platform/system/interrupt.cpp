#include "platform/system/interrupt.hpp"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

namespace vel {

namespace {

std::atomic<bool> asked{false};
std::atomic<long long> firstAskedNs{0};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<long long>::is_always_lock_free);

// A second signal this soon after the first is the same request sent twice (`timeout` signals the
// program and then its whole process group), not a player who wants out now.
constexpr long long kRepeatNs = 1'000'000'000;
// The program has this long after the first signal to end by itself (it checks between frames,
// scene objects and pictures); then it ends the default way, wherever it is busy.
constexpr auto kGrace = std::chrono::milliseconds(1000);

// The first signal's number goes down this pipe to the watchdog (write() is safe in a handler).
int watchdogPipe[2] = {-1, -1};

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

extern "C" void onInterrupt(int signal) {
    long long now = monotonicNs();
    if (!asked.exchange(true)) {
        firstAskedNs.store(now);
        const unsigned char number = static_cast<unsigned char>(signal);
        const int saved = errno;
        if (watchdogPipe[1] >= 0) (void)!::write(watchdogPipe[1], &number, 1);
        errno = saved;
        return;
    }
    if (now - firstAskedNs.load() < kRepeatNs) return;
    // Asked again later: the program is not listening; end it the default way.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Waits for the first signal, gives the program its grace, and ends it if it is still running.
void watch() {
    unsigned char number = 0;
    while (::read(watchdogPipe[0], &number, 1) != 1) {
        if (errno != EINTR) return;
    }
    std::this_thread::sleep_for(kGrace);
    static constexpr char kLine[] = "still busy a second after being asked to quit; ending now\n";
    (void)!::write(2, kLine, sizeof kLine - 1);
    ::signal(number, SIG_DFL);
    ::kill(::getpid(), number);
}

void startWatchdog() {
    if (::pipe2(watchdogPipe, O_CLOEXEC) != 0) return;
    try {
        // It touches nothing but the pipe and stderr, so it may outlive everything else.
        std::thread(watch).detach();
    } catch (const std::system_error&) {
        ::close(watchdogPipe[0]);
        ::close(watchdogPipe[1]);
        watchdogPipe[0] = watchdogPipe[1] = -1;
    }
}

}  // namespace

void installInterruptHandlers() {
    static const bool installed = [] {
        startWatchdog();
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        return true;
    }();
    (void)installed;
}

bool interruptRequested() { return asked.load(); }
void requestInterrupt() { asked.store(true); }
void clearInterrupt() { asked.store(false); }

}  // namespace vel
