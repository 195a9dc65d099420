#pragma once
// The monkey: random play through the real input path, to shake out crashes, stuck frames and
// memory that keeps growing. Each frame it may start a tap, a drag, a hold, the back key or a
// designer key (F1 aids, F5 reload, F11 fullscreen), posted as SDL events that the program's
// event loop takes like a player's. Half of the presses aim at something that takes them (an
// enabled collider, a UI button), the rest anywhere in the window. It follows scene changes;
// when the game quits it starts over at the first scene.
//
// A watchdog thread ends the program when one frame has not finished after `stuckSeconds`; the
// resident memory is sampled once a game second, and a run whose last quarter never comes down
// to the level of its second quarter (plus `growthAllowance`) fails as growing.

#include "platform/core/engine.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace vel {
class InputSystem;
}

namespace vel::app {

struct MonkeyOptions {
    double seconds = 60;            // of play, at 60 frames a second
    unsigned seed = 1;
    double stuckSeconds = 30;       // real seconds one frame may take
    std::int64_t growthAllowance = std::int64_t{48} << 20;  // bytes
};

class Monkey {
public:
    Monkey(InputSystem& input, MonkeyOptions options);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Before every frame: posts this frame's events.
    void beforeFrame(Engine& engine);
    // After every frame.
    void afterFrame(Engine& engine);
    // The game asked to quit (its exit button): counted; the caller starts the first scene again.
    void gameQuit() { ++quits_; }
    bool finished() const { return frames_ >= frameBudget_; }
    // Writes what it did; returns false (and says why) when memory kept growing.
    bool report(std::ostream& out) const;

private:
    enum class Gesture { tap, drag, hold };
    struct Sample {
        long long frame;
        std::int64_t bytes;
    };

    void startGesture(Engine& engine, Gesture gesture);
    void pressKey(int key);
    void postPointer(std::uint32_t type, float x, float y);
    // A window point: on something that takes presses half of the time, anywhere otherwise.
    std::pair<float, float> pickPoint(Engine& engine);
    void watch();

    InputSystem& input_;
    MonkeyOptions options_;
    std::mt19937 random_;
    long long frameBudget_;
    long long frames_ = 0;

    // The gesture under way: pointer positions still to post, one a frame, then the release.
    std::vector<std::pair<float, float>> path_;
    bool pointerDown_ = false;
    int pause_ = 0;  // frames before the next gesture

    std::map<std::string, int> counts_;        // gestures and keys
    std::map<std::string, int> scenes_;        // scenes entered
    std::string lastScene_;
    int quits_ = 0;
    std::vector<Sample> memory_;

    std::atomic<long long> frameStarted_{0};
    std::atomic<std::int64_t> frameStartNanos_{0};
    std::atomic<bool> inFrame_{false};
    std::atomic<bool> stop_{false};
    std::thread watchdog_;
};

// Resident memory of this process in bytes (0 when it cannot be read).
std::int64_t residentBytes();

}  // namespace vel::app
