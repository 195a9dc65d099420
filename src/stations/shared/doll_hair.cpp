/*
 * Registers DollHair, a station with one shared field and no behaviour.
 */
#include "stations/shared/doll_hair.hpp"

namespace velvetina {

STATION_REGISTER(DollHair);

}  // namespace velvetina
