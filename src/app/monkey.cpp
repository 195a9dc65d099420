/*
 * Turns a seeded random sequence into queued SDL events and keeps the tallies that judge the run.
 * Each frame is bracketed by beforeFrame, which stamps the start time and posts input, and
 * afterFrame, which clears the mark and counts the frame. A gesture spans several frames:
 * startGesture posts the press and fills path_, and later beforeFrame calls drain it. The watchdog
 * thread shares just the atomics and the constant options with the frame loop's thread, so the
 * remaining state needs no lock.
 */
#include "app/monkey.hpp"

#include "platform/input/input_system.hpp"
#include "platform/physics/collider.hpp"
#include "platform/ui/widgets.hpp"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>

namespace vel::app {

namespace {

// The steady clock does not jump when the system time is set, and a plain integer fits the atomic
// the watchdog reads.
std::int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double mebibytes(std::int64_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

}  // namespace

// The first two numbers in statm are total and resident size in pages, so 25600 resident pages of
// 4096 bytes give 100 MiB.
std::int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return static_cast<std::int64_t>(resident) * ::sysconf(_SC_PAGESIZE);
}

// The budget is whole frames and at least one: 0.01 seconds gives 0.6, cut to 0, then raised to 1.
Monkey::Monkey(InputSystem& input, MonkeyOptions options)
    : input_(input),
      options_(options),
      random_(options.seed),
      frameBudget_(std::max(1LL, static_cast<long long>(options.seconds * 60.0))) {
    // Started in the body, when the options and atomics that watch() reads are already
    // initialised.
    watchdog_ = std::thread([this] { watch(); });
}

Monkey::~Monkey() {
    // Must come before the join, or watch() would never leave its loop; the join can then take up
    // to one 200 ms sleep.
    stop_ = true;
    watchdog_.join();
}

void Monkey::watch() {
    const auto limit = static_cast<std::int64_t>(options_.stuckSeconds * 1e9);
    while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Time between frames does not count, as afterFrame clears inFrame_.
        if (inFrame_ && nowNanos() - frameStartNanos_ > limit) {
            std::fprintf(stderr, "monkey: frame %lld has not ended after %.0f s; the frame loop is stuck\n",
                         frameStarted_.load(), options_.stuckSeconds);
            std::fflush(stderr);
            // The stuck thread cannot be asked to return, so the whole process is ended from here.
            std::abort();
        }
    }
}

void Monkey::postPointer(std::uint32_t type, float x, float y) {
    SDL_Event event{};
    event.type = type;
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    if (type == SDL_MOUSEMOTION) {
        event.motion.which = 0;
        // Motion carries the button state from pointerDown_, so callers must update that flag in
        // step with the press and release they post.
        event.motion.state = pointerDown_ ? SDL_BUTTON_LMASK : 0;
        event.motion.x = ix;
        event.motion.y = iy;
    } else {
        event.button.which = 0;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = ix;
        event.button.y = iy;
    }
    SDL_PushEvent(&event);
}

void Monkey::pressKey(int key) {
    for (const std::uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&event);
    }
}

// An enabled button gives its centre; otherwise an enabled collider gives its object's position,
// so one object adds at most one target. With no targets the point is random after all.
std::pair<float, float> Monkey::pickPoint(Engine& engine) {
    const Vec2 window = input_.windowSize();
    // The lower bound of 1 keeps the range valid when the window is one pixel wide or less.
    std::uniform_real_distribution<float> across(0, std::max(1.0f, window.x - 1)), down(0, std::max(1.0f, window.y - 1));
    if (random_() % 2 == 0) {
        std::vector<Vec2> targets;
        engine.forEachObject([&](GameObject& object) {
            if (!object.activeInHierarchy()) return;
            if (auto* button = object.getComponent<Button>(); button && button->enabled())
                targets.push_back(input_.worldToScreen(button->rectWorld().center()));
            else if (auto* collider = object.getComponent<Collider>(); collider && collider->enabled())
                targets.push_back(input_.worldToScreen(object.transform().position().xy()));
        });
        if (!targets.empty()) {
            const Vec2 at = targets[random_() % targets.size()];
            // Targets may lie off screen: in a window 800 wide, x = 900 becomes 799.
            return {std::clamp(at.x, 0.0f, window.x - 1), std::clamp(at.y, 0.0f, window.y - 1)};
        }
    }
    // Braces evaluate left to right, so a seed gives x and y from the same draws each time.
    return {across(random_), down(random_)};
}

// Leaves path_ with at least one point, because beforeFrame posts the release when it takes the
// last one.
void Monkey::startGesture(Engine& engine, Gesture gesture) {
    const auto from = pickPoint(engine);
    path_.clear();
    switch (gesture) {
        case Gesture::tap:
            ++counts_["taps"];
            path_.push_back(from);
            break;
        case Gesture::hold: {
            ++counts_["holds"];
            const int frames = 20 + static_cast<int>(random_() % 100);
            path_.assign(static_cast<std::size_t>(frames), from);
            break;
        }
        case Gesture::drag: {
            ++counts_["drags"];
            const auto to = pickPoint(engine);
            const int steps = 5 + static_cast<int>(random_() % 40);
            // Starts at 1 as the press already covers the start: 5 steps from x 100 to 200 give
            // 120, 140, 160, 180, 200.
            for (int i = 1; i <= steps; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(steps);
                path_.emplace_back(from.first + (to.first - from.first) * t, from.second + (to.second - from.second) * t);
            }
            break;
        }
    }
    pointerDown_ = true;
    postPointer(SDL_MOUSEBUTTONDOWN, from.first, from.second);
}

void Monkey::beforeFrame(Engine& engine) {
    frameStarted_ = frames_;
    frameStartNanos_ = nowNanos();
    // Set after the start time, so the watchdog cannot pair a newly raised flag with the previous
    // frame's start.
    inFrame_ = true;
    if (engine.sceneName() != lastScene_) {
        lastScene_ = engine.sceneName();
        ++scenes_[lastScene_];
    }

    if (!path_.empty()) {
        const auto at = path_.front();
        path_.erase(path_.begin());
        postPointer(SDL_MOUSEMOTION, at.first, at.second);
        // The release shares a frame with the last motion, at the same point; 1 to 15 idle frames
        // follow.
        if (path_.empty()) {
            pointerDown_ = false;
            postPointer(SDL_MOUSEBUTTONUP, at.first, at.second);
            pause_ = 1 + static_cast<int>(random_() % 15);
        }
        return;
    }
    if (pause_ > 0) {
        --pause_;
        return;
    }
    // Of 100 rolls, 40 are taps, 30 drags, 15 holds and 15 keys.
    const unsigned roll = random_() % 100;
    if (roll < 40) {
        startGesture(engine, Gesture::tap);
    } else if (roll < 70) {
        startGesture(engine, Gesture::drag);
    } else if (roll < 85) {
        startGesture(engine, Gesture::hold);
    } else {
        struct Key {
            unsigned upTo;
            int key;
            const char* name;
        };
        // Bounds must ascend and end at 100, since the first one above the roll wins: 85 to 91 is
        // back, 92 to 95 F1, 96 and 97 F11, 98 and 99 F5.
        static constexpr Key keys[] = {{92, SDLK_ESCAPE, "back"}, {96, SDLK_F1, "F1"}, {98, SDLK_F11, "F11"},
                                       {100, SDLK_F5, "F5"}};
        for (const auto& k : keys) {
            if (roll >= k.upTo) continue;
            ++counts_[k.name];
            pressKey(k.key);
            break;
        }
        pause_ = 5 + static_cast<int>(random_() % 15);
    }
}

void Monkey::afterFrame(Engine&) {
    inFrame_ = false;
    ++frames_;
    // The first sample falls at frame 60, so a shorter run has none.
    if (frames_ % 60 == 0) memory_.push_back({frames_, residentBytes()});
}

bool Monkey::report(std::ostream& out) const {
    out << "monkey: " << frames_ << " frames, seed " << options_.seed << ":";
    // These spellings must match the keys used in startGesture and the key table, or a kind would
    // print as 0.
    for (const char* kind : {"taps", "drags", "holds", "back", "F1", "F5", "F11"}) {
        const auto it = counts_.find(kind);
        out << ' ' << (it == counts_.end() ? 0 : it->second) << ' ' << kind;
    }
    out << "; scenes entered:";
    for (const auto& [scene, times] : scenes_) out << ' ' << scene << " x" << times;
    out << "; the game quit " << quits_ << " times";

    bool growing = false;
    const std::size_t n = memory_.size();
    if (n > 0) out << "; memory " << static_cast<long long>(mebibytes(memory_.front().bytes)) << " to "
                   << static_cast<long long>(mebibytes(memory_.back().bytes)) << " MiB";
    // Under 8 samples there is no verdict and the run passes. With 8, samples 2 and 3 are compared
    // with 6 and 7; at an allowance of 48 MiB, an early high of 200 MiB fails once the late low
    // exceeds 248.
    if (n >= 8) {
        // lateLow starts from a real sample because a minimum started at 0 would stay there.
        std::int64_t earlyHigh = 0, lateLow = memory_[3 * n / 4].bytes;
        for (std::size_t i = n / 4; i < n / 2; ++i) earlyHigh = std::max(earlyHigh, memory_[i].bytes);
        for (std::size_t i = 3 * n / 4; i < n; ++i) lateLow = std::min(lateLow, memory_[i].bytes);
        growing = lateLow > earlyHigh + options_.growthAllowance;
        if (growing)
            out << "\nmonkey: memory kept growing: at most " << static_cast<long long>(mebibytes(earlyHigh))
                << " MiB in the second quarter, at least " << static_cast<long long>(mebibytes(lateLow))
                << " MiB in the last";
    }
    out << '\n' << std::flush;
    return !growing;
}

}  // namespace vel::app
