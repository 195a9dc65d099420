#pragma once
// Self-play: a player that drives a scene through the real input path (pointer presses, drags
// and releases at world positions, UI button presses) until the scene's chain is complete.
// The game makes the player; the program runs it frame by frame and prints the outcome.

#include "platform/core/engine.hpp"

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

namespace vel {

// Where the player reports its actions: one line each, as "autoplay: use NAME" for a tool or
// piece it drags or presses and "autoplay: press NAME" for a UI button.
class AutoplayReport {
public:
    explicit AutoplayReport(std::ostream& out = std::cout) : out_(&out) {}
    void use(std::string_view name) { line("use", name); }
    void press(std::string_view name) { line("press", name); }
    void line(std::string_view verb, std::string_view name) {
        *out_ << "autoplay: " << verb << ' ' << name << '\n' << std::flush;
    }
    std::ostream& stream() { return *out_; }

private:
    std::ostream* out_;
};

class Autoplay {
public:
    virtual ~Autoplay() = default;
    // Once, after the first scene is loaded and before its first frame.
    virtual void start(Engine& engine) = 0;
    // Before every frame: decide and feed this frame's input.
    virtual void beforeFrame(Engine& engine) = 0;
    // The chain is complete, or the player gave up.
    virtual bool finished() const = 0;
    virtual bool succeeded() const = 0;
    // Why the player is stuck (when finished without success, or cut off by the frame limit).
    virtual std::string reason() const = 0;
};

// The closing line: "autoplay: SCENE complete after N frames" or
// "autoplay: SCENE stuck after N frames: REASON"; returns the exit status (0 or 1).
inline int reportOutcome(std::ostream& out, std::string_view scene, long long frames, bool complete,
                         std::string_view reason) {
    out << "autoplay: " << scene << (complete ? " complete" : " stuck") << " after " << frames << " frames";
    if (!complete) out << ": " << (reason.empty() ? std::string_view("no progress") : reason);
    out << '\n' << std::flush;
    return complete ? 0 : 1;
}

}  // namespace vel
