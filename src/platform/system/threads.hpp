#pragma once
// Work spread over threads where the build and the settings allow them. A build for a target
// without threads (the browser's single-threaded build) and a switched-off run do all of it on
// the calling thread, in order.

#include <functional>

namespace vel {

// True unless the target has no threads or setWorkerThreads(false) was called.
bool workerThreadsAvailable();
void setWorkerThreads(bool on);
// How many threads parallelFor uses at most (1 without worker threads).
unsigned workerCount();
// Runs `job(i)` for every i in [0, count), on up to workerCount() threads, this one among them;
// returns when all are done. A thread that cannot start leaves its share to the others.
void parallelFor(int count, const std::function<void(int)>& job);

}  // namespace vel
