#pragma once
// The pointing hand that shows a child what to do: a finger tapping a place, or moving from a
// place to another over and over. The hand's origin is its fingertip; its tweens belong to
// `owner` and end with it.

#include "platform/core/component.hpp"

namespace velvetina {

// Shows `hand` dipping at `at` (world x and y; the hand keeps its own z).
void showTap(vel::GameObject& hand, vel::Vec3 at, vel::Behaviour& owner);
// Shows `hand` moving from `from` to `to` (world x and y), again and again.
void showDrag(vel::GameObject& hand, vel::Vec3 from, vel::Vec3 to, vel::Behaviour& owner);
// Stops the hand's tweens and hides it.
void hideHand(vel::GameObject& hand);

}  // namespace velvetina
