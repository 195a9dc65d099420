#pragma once
// Pictures made ahead of need, in the order asked for, for the picture cache to take when it
// wants them: on a thread of its own, or, where the build or the run has no worker threads, by
// the taker itself a few at a time, within a time budget each frame.

#include "platform/render/picture_cache.hpp"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vel {

class PictureQueue {
public:
    struct Job {
        std::string lookup;
        Picture picture;
        std::optional<float> maskCutoff;
        float scale = 1;
        bool hold = true;  // false: made for the disk cache only, then dropped
    };
    using Maker = std::function<MadePicture(const Job&)>;

    explicit PictureQueue(Maker maker);
    ~PictureQueue();
    PictureQueue(const PictureQueue&) = delete;
    PictureQueue& operator=(const PictureQueue&) = delete;

    void add(Job job);
    bool queued(const std::string& lookup) const;
    // The picture for `lookup` when it was queued: waits while it is being made, makes it here
    // while it still waits its turn. nullopt when it was never queued (or was taken).
    std::optional<MadePicture> take(const std::string& lookup);
    // Takes `lookup` out of the queue while it still waits its turn (its taker makes it).
    bool withdraw(const std::string& lookup);
    // The picture made longest ago, if one is ready; without a worker thread the next one,
    // made here.
    std::optional<std::pair<std::string, MadePicture>> takeNext();
    // Drops what waits and what is ready, after the picture being made (if any) is done.
    void cancel();
    bool empty() const;

private:
    void work();

    Maker maker_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> waiting_;
    std::string making_;  // the lookup the worker makes now; empty when none
    std::unordered_map<std::string, MadePicture> ready_;
    std::vector<std::string> readyOrder_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace vel
