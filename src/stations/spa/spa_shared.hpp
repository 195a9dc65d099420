#pragma once
// The scene data the spa stations share: the foam and mask patch layers, the water drops on
// the face and the bubbles of the washing and mask tools.

#include "level/station.hpp"
#include "platform/core/game_object.hpp"
#include "platform/fx/particle_system.hpp"

namespace velvetina::spa {

class SpaShared : public Station {
    STATION(SpaShared)
public:
    // The layer the washing and rinse steps work on; the mask's layer once the mask is on.
    STATION_FIELD(vel::Ref<vel::GameObject>, foam);
    // The face mask's layer.
    STATION_FIELD(vel::Ref<vel::GameObject>, foam2);
    STATION_FIELD(vel::Ref<vel::GameObject>, waterDrops);
    STATION_FIELD(vel::Ref<vel::ParticleSystem>, bubbles);
    // Set when the face-mask brush is offered: the rinse that follows is the mask rinse, which
    // ends the turn where the level does not keep it for a second towel.
    STATION_FIELD(bool, isMaskTurn, false);

    // The spa's layers leave the screen (a level that skips the spa).
    void putSpaAway();
    STATION_OPERATION(putSpaAway);
};

}  // namespace velvetina::spa
