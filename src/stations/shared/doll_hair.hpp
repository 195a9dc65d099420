#pragma once
// The doll's hair as the spa leaves it, which the spa and hair families both change: the dryer
// shows it again when it is put down, the hair phase hides it for the styled hair.

#include "level/station.hpp"
#include "platform/core/game_object.hpp"

namespace velvetina {

class DollHair : public Station {
    STATION(DollHair)
public:
    STATION_FIELD(vel::Ref<vel::GameObject>, hairSpa);
};

}  // namespace velvetina
