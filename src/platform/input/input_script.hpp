#pragma once
// Scripted pointer input for tests and self-play. Actions are queued and played one frame
// each at the start of the frame, through the same feed calls as real events, at world
// positions converted with the camera mapping of the input system in use.
//
//   input.script().press({1, 2}).dragTo({4, 2}, 10).hold(5).release();

#include "platform/core/game_object.hpp"
#include "platform/core/math.hpp"

#include <deque>
#include <vector>

namespace vel {

class InputSystem;

class PointerScript {
public:
    // Pointer down at a world position (one frame).
    PointerScript& press(Vec2 world);
    // Pointer moves to a world position (one frame).
    PointerScript& moveTo(Vec2 world);
    // Moves in `frames` equal steps from the last scripted position to `world`.
    PointerScript& dragTo(Vec2 world, int frames = 1);
    // One move per frame through the points.
    PointerScript& dragAlong(const std::vector<Vec2>& points);
    // Frames with no new event (the pointer stays held if it is down).
    PointerScript& hold(int frames = 1);
    PointerScript& wait(int frames = 1) { return hold(frames); }
    // Pointer up where it is (one frame).
    PointerScript& release();
    // Press at a world position, release on the next frame.
    PointerScript& tap(Vec2 world);
    // Press on the centre of a UI element's rectangle (taken when the action plays, so a
    // moving element is still hit), release on the next frame.
    PointerScript& pressUi(GameObject& element);
    // Back key (one frame).
    PointerScript& back();

    bool idle() const { return actions_.empty(); }
    std::size_t pending() const { return actions_.size(); }
    void clear() { actions_.clear(); }
    Vec2 lastPosition() const { return last_; }

    // Plays the next action into `input` (called by InputSystem::beginFrame).
    void playNext(InputSystem& input);

private:
    enum class Kind { down, move, up, back, none, downOnUi };
    struct Action {
        Kind kind;
        Vec2 world{};
        Ref<GameObject> element;
    };
    std::deque<Action> actions_;
    Vec2 last_{};
    Vec2 lastPlayed_{};
};

}  // namespace vel
