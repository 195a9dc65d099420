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
    if (worker_.joinable()) worker_.join();
}

void PictureQueue::add(Job job) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(job));
    }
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
        changed_.wait(lock, [&] { return stopping_ || (!waiting_.empty() && ready_.size() < kReadyAhead); });
        if (stopping_) return;
        Job job = std::move(waiting_.front());
        waiting_.pop_front();
        making_ = job.lookup;
        lock.unlock();
        MadePicture made = maker_(job);
        lock.lock();
        making_.clear();
        ready_.emplace(job.lookup, std::move(made));
        readyOrder_.push_back(job.lookup);
        changed_.notify_all();
    }
}

std::optional<MadePicture> PictureQueue::take(const std::string& lookup) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return making_ != lookup; });
    if (auto it = ready_.find(lookup); it != ready_.end()) {
        MadePicture made = std::move(it->second);
        ready_.erase(it);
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

std::vector<std::pair<std::string, MadePicture>> PictureQueue::takeReady(std::chrono::microseconds budget) {
    std::vector<std::pair<std::string, MadePicture>> out;
    std::unique_lock lock(mutex_);
    if (!worker_.joinable()) {
        // No worker: a few pictures made here, the first one whatever it costs.
        const auto until = std::chrono::steady_clock::now() + budget;
        while (!waiting_.empty() && (out.empty() || std::chrono::steady_clock::now() < until)) {
            Job job = std::move(waiting_.front());
            waiting_.pop_front();
            lock.unlock();
            MadePicture made = maker_(job);
            lock.lock();
            out.emplace_back(job.lookup, std::move(made));
        }
        return out;
    }
    for (const std::string& lookup : readyOrder_) out.emplace_back(lookup, std::move(ready_.at(lookup)));
    ready_.clear();
    readyOrder_.clear();
    changed_.notify_all();
    return out;
}

void PictureQueue::cancel() {
    std::unique_lock lock(mutex_);
    waiting_.clear();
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
