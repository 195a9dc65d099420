#pragma once
// A tool picked up and let go where it lies, through the input path, for any rig with an input
// system (`input`, `playInput`, `frames`).

#include "platform/core/math.hpp"

namespace testsupport {

template <typename Rig>
void pickUpAndLetGo(Rig& rig, vel::Vec2 at) {
    rig.input->script().press(at).hold(3).release();
    rig.playInput();
    rig.frames(3);
}

}  // namespace testsupport
