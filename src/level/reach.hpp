#pragma once
// What a child can reach on the screen now: a button, a picture to drag and where a drop lands.
// Self-play and the hints read the screen the same way.

#include "platform/core/engine.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"

#include <functional>

namespace velvetina {

// A button a child can press now: its centre on the design screen and inside every scroll view
// it sits in, and neither it nor a parent sliding.
bool withinReach(vel::Engine& engine, const vel::Button& button);
// A picture a child can drag now: on the design screen, topmost on `screen` where it shows (its
// scroll view does not hide it) and neither it nor a parent sliding.
bool pictureWithinReach(vel::Engine& engine, const vel::UiHitTester& screen, vel::GameObject& picture);
// Where a drop lands or a contact happens: the centre of the object's enabled collider (which
// may sit off the object).
vel::Vec2 colliderCentre(const vel::GameObject& place);

// The first picture a drop row names that a child can drag now (one `skip` does not rule out)
// and the place it goes; false when there is none.
bool findDrop(vel::Engine& engine, const std::function<bool(const vel::GameObject&)>& skip, vel::GameObject*& piece,
              vel::GameObject*& place);

}  // namespace velvetina
