#pragma once
// Towel, face mask and hair dryer: two rub tools over the head and one patch-painting brush.

#include "level/station.hpp"
#include "platform/audio/sound_source.hpp"

namespace velvetina::spa {

class TowelMaskDryer : public Station {
    STATION(TowelMaskDryer)
public:
    STATION_FIELD(vel::Ref<vel::GameObject>, towel);
    STATION_FIELD(vel::Ref<vel::GameObject>, brushM);
    STATION_FIELD(vel::Ref<vel::GameObject>, dryer);
    // The dryer's hair layer in the hair levels (the spa hair, DollHair, shows again when it is
    // put down).
    STATION_FIELD(vel::Ref<vel::GameObject>, hairDryer);
    STATION_FIELD(vel::Ref<vel::SoundSource>, dryerSound);

    vel::Routine towelBlink();
    STATION_SEQUENCE(towelBlink);
    vel::Routine brushMBlink();
    STATION_SEQUENCE(brushMBlink);
    vel::Routine dryerBlink();
    STATION_SEQUENCE(dryerBlink);
    void towelRub();
    void maskApply(vel::GameObject& collision);
    void dryerRub();

    // The towel after the first rinse, and (where the mask turn lasts) after the mask rinse.
    STATION_STEP(towelDone, "towel");
    STATION_STEP(maskTowelDone, "maskTowel");
    STATION_STEP(maskDone, "mask");
    STATION_STEP(dryerDone, "dryer");
};

}  // namespace velvetina::spa
