/*
 * Runs jobs 0 to count - 1 on a few threads that draw indexes from one shared counter, the calling
 * thread among them. With workers switched off or unavailable, the caller runs them all.
 */
#include "platform/system/threads.hpp"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace vel {

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kTargetHasThreads = false;
#else
constexpr bool kTargetHasThreads = true;
#endif
std::atomic<bool> switchedOn{true};
}  // namespace

bool workerThreadsAvailable() { return kTargetHasThreads && switchedOn.load(); }
void setWorkerThreads(bool on) { switchedOn = on; }

unsigned workerCount() {
    if (!workerThreadsAvailable()) return 1;
    // hardware_concurrency may return 0, which clamps to 1.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void parallelFor(int count, const std::function<void(int)>& job) {
    if (count <= 0) return;
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i; (i = next++) < count;) job(i);
    };
    std::vector<std::thread> threads;
    // The caller is one of the workers: 3 jobs with 8 workers start 2 threads.
    const int extra = std::min<int>(count, static_cast<int>(workerCount())) - 1;
    try {
        for (int t = 0; t < extra; ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads: those started and this one share the rest.
    }
    work();
    // next and job are captured by reference, so the threads have to end before this returns.
    for (auto& t : threads) t.join();
}

}  // namespace vel
