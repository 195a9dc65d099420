/*
 * Hides both patch layers and the water drops and stops the bubbles.
 */
#include "stations/spa/spa_shared.hpp"

namespace velvetina::spa {

STATION_REGISTER(SpaShared);

void SpaShared::putSpaAway() {
    foam->setActive(false);
    foam2->setActive(false);
    bubbles->stop();
    waterDrops->setActive(false);
}

}  // namespace velvetina::spa
