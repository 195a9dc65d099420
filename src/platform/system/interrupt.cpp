#include "platform/system/interrupt.hpp"

#include <signal.h>
#include <time.h>

#include <atomic>

namespace vel {

namespace {

std::atomic<bool> asked{false};
std::atomic<long long> firstAskedNs{0};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<long long>::is_always_lock_free);

// A second signal this soon after the first is the same request sent twice (`timeout` signals the
// program and then its whole process group), not a player who wants out now.
constexpr long long kRepeatNs = 1'000'000'000;

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

extern "C" void onInterrupt(int signal) {
    long long now = monotonicNs();
    if (!asked.exchange(true)) {
        firstAskedNs.store(now);
        return;
    }
    if (now - firstAskedNs.load() < kRepeatNs) return;
    // Asked again later: the program is not listening; end it the default way.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void installInterruptHandlers() {
    static const bool installed = [] {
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
