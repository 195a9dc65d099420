#pragma once
// The page arrows of the styling table: one page slides out while its neighbour slides in; the
// arrows rest while the pages move, and every press puts the styling brush down.

#include "level/station.hpp"
#include "platform/core/game_object.hpp"

namespace velvetina::hair {

class StyleArrows : public Station {
    STATION(StyleArrows)
public:
    // The page shown, 0 to 2.
    STATION_FIELD(int, arrowCounter, 0);

    vel::Routine enableArrow();
    STATION_SEQUENCE(enableArrow);

    void ArrowPress(vel::GameObject& obj);
};

}  // namespace velvetina::hair
