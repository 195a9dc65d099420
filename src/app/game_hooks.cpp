// The one place where game registration functions are called.

#include "app/game_hooks.hpp"

#include "shell/motion/motion_behaviours.hpp"

void registerGameComponents(vel::ComponentRegistry& registry) {
    registerMotionBehaviours(registry);
}

std::unique_ptr<vel::app::Autoplay> makeAutoplayer(vel::Engine&, vel::app::AutoplayReport&) { return nullptr; }
