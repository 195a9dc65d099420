/*
 * Runs picture jobs in the background and hands over the results. add appends to waiting_, a
 * single worker takes jobs from the front through maker_, and results to be held sit in ready_
 * until take or takeNext collects them. mutex_ guards these lists and making_, changed_ wakes
 * whoever waits on them, and maker_ runs with the mutex released. Without a worker, take and
 * takeNext run the maker on the calling thread.
 */
#include "platform/render/picture_queue.hpp"

#include "platform/system/threads.hpp"

#include <algorithm>
#include <system_error>

namespace vel {

namespace {
// Made pictures waiting to be taken, at most: the worker holds back rather than pile them up.
constexpr std::size_t kReadyAhead = 6;
}  // namespace

PictureQueue::PictureQueue(Maker maker) : maker_(std::move(maker)) {}

PictureQueue::~PictureQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    changed_.notify_all();
    // Joined with the mutex released, since the worker must retake it after its current job to see
    // stopping_.
    if (worker_.joinable()) worker_.join();
}

void PictureQueue::add(Job job) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(job));
    }
    // worker_ is read and set outside the mutex, so calls to add must not overlap.
    if (!worker_.joinable() && workerThreadsAvailable()) {
        try {
            worker_ = std::thread([this] { work(); });
        } catch (const std::system_error&) {
            // No thread: takeReady makes them instead.
        }
    }
    changed_.notify_all();
}

bool PictureQueue::queued(const std::string& lookup) const {
    std::lock_guard lock(mutex_);
    return making_ == lookup || ready_.count(lookup) ||
           std::any_of(waiting_.begin(), waiting_.end(), [&](const Job& j) { return j.lookup == lookup; });
}

void PictureQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // With six results ready the worker sleeps until some are collected or cancelled.
        changed_.wait(lock, [&] { return stopping_ || (!waiting_.empty() && ready_.size() < kReadyAhead); });
        if (stopping_) return;
        Job job = std::move(waiting_.front());
        waiting_.pop_front();
        // Set under the same lock as the pop, so queued and cancel cannot miss a job between the
        // two.
        making_ = job.lookup;
        lock.unlock();
        MadePicture made = maker_(job);
        lock.lock();
        making_.clear();
        if (job.hold) {
            ready_.emplace(job.lookup, std::move(made));
            readyOrder_.push_back(job.lookup);
        }
        changed_.notify_all();
    }
}

std::optional<MadePicture> PictureQueue::take(const std::string& lookup) {
    std::unique_lock lock(mutex_);
    // Waits only while this very picture is being made; its result is then in ready_ if it was to
    // be held.
    changed_.wait(lock, [&] { return making_ != lookup; });
    if (auto it = ready_.find(lookup); it != ready_.end()) {
        MadePicture made = std::move(it->second);
        ready_.erase(it);
        // Both must lose the lookup together: takeNext looks up the front of readyOrder_ in ready_
        // and uses what it finds.
        std::erase(readyOrder_, lookup);
        changed_.notify_all();
        return made;
    }
    auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](const Job& j) { return j.lookup == lookup; });
    if (it == waiting_.end()) return std::nullopt;
    Job job = std::move(*it);
    waiting_.erase(it);
    lock.unlock();
    return maker_(job);
}

bool PictureQueue::withdraw(const std::string& lookup) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](const Job& j) { return j.lookup == lookup; });
    if (it == waiting_.end()) return false;
    waiting_.erase(it);
    return true;
}

std::optional<std::pair<std::string, MadePicture>> PictureQueue::takeNext() {
    std::unique_lock lock(mutex_);
    if (!worker_.joinable()) {
        if (waiting_.empty()) return std::nullopt;
        Job job = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        MadePicture made = maker_(job);
        // Needed only on this path: the worker puts no such picture in ready_.
        made.diskOnly = !job.hold;
        return std::pair{job.lookup, std::move(made)};
    }
    if (readyOrder_.empty()) return std::nullopt;
    std::string lookup = std::move(readyOrder_.front());
    readyOrder_.erase(readyOrder_.begin());
    auto it = ready_.find(lookup);
    std::pair<std::string, MadePicture> out{lookup, std::move(it->second)};
    ready_.erase(it);
    changed_.notify_all();
    return out;
}

void PictureQueue::cancel() {
    std::unique_lock lock(mutex_);
    waiting_.clear();
    // waiting_ is emptied first so the worker finds no further job; ready_ is cleared after the
    // wait because the job under way may still add to it.
    changed_.wait(lock, [&] { return making_.empty(); });
    ready_.clear();
    readyOrder_.clear();
    changed_.notify_all();
}

bool PictureQueue::empty() const {
    std::lock_guard lock(mutex_);
    return waiting_.empty() && making_.empty() && ready_.empty();
}

}  // namespace vel
