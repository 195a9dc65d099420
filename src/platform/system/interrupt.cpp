#include "platform/system/interrupt.hpp"

#include <signal.h>

#include <atomic>

namespace vel {

namespace {

std::atomic<bool> asked{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onInterrupt(int signal) {
    if (asked.exchange(true)) {
        // Asked twice: the program is not listening; end it the default way.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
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
