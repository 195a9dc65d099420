#include "stations/spa/spa_common.hpp"

#include "platform/tween/tweens.hpp"

namespace velvetina::spa {

void slideTray(vel::GameObject& tray, float x, float time) {
    vel::tween::moveLocal(tray, {x, 0, 0}, time).ease(vel::Ease::easeInCubic).local();
}

}  // namespace velvetina::spa
