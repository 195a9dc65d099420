#include "stations/spa/spa_shared.hpp"

namespace velvetina::spa {

STATION_REGISTER(SpaShared);

}  // namespace velvetina::spa
