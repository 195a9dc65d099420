#pragma once
// The self-play tour: the menus into the first level, then every level in turn through its next
// button, until a next button brings the level choice back. Each level's completion line is
// printed on the way, with the frames that level took.

#include "platform/input/autoplay.hpp"

#include <memory>

namespace velvetina {

// Null when `menus` is null.
std::unique_ptr<vel::Autoplay> makeTour(std::unique_ptr<vel::Autoplay> menus, vel::AutoplayReport& report);

}  // namespace velvetina
