/*
 * Moves a hint hand that shows the player where to tap or drag. Showing it places and activates
 * the hand, then starts an endless tween tied to the owner; hideHand ends both.
 */
#include "shell/pointing_hand.hpp"

#include "platform/tween/tweens.hpp"

namespace {

constexpr float kMoveTime = 1.4f;  // seconds from one place to the other
constexpr float kTapTime = 0.45f;  // seconds of one dip of a tap
constexpr float kTapDip = 0.25f;   // world units a tap dips

vel::Vec3 placeHand(vel::GameObject& hand, vel::Vec3 at) {
    // The hand keeps its own z; only x and y come from the target.
    vel::Vec3 start{at.x, at.y, hand.transform().position().z};
    hand.setActive(true);
    hand.transform().setPosition(start);
    return start;
}

}  // namespace

void velvetina::showTap(vel::GameObject& hand, vel::Vec3 at, vel::Behaviour& owner) {
    vel::Vec3 start = placeHand(hand, at);
    // Down and back up takes 0.9 s.
    vel::tween::move(hand, {start.x, start.y - kTapDip, start.z}, kTapTime)
        .from(start)
        .ease(vel::Ease::easeInOutSine)
        .loop(vel::LoopType::pingPong)
        .owner(owner);
}

void velvetina::showDrag(vel::GameObject& hand, vel::Vec3 from, vel::Vec3 to, vel::Behaviour& owner) {
    vel::Vec3 start = placeHand(hand, from);
    // Each round starts again at `from`, so the hand never drags backwards.
    vel::tween::move(hand, {to.x, to.y, start.z}, kMoveTime)
        .from(start)
        .ease(vel::Ease::easeInOutSine)
        .loop(vel::LoopType::loop)
        .owner(owner);
}

void velvetina::hideHand(vel::GameObject& hand) {
    vel::tweens(hand.engine()).stop(hand);
    hand.setActive(false);
}
