#pragma once
// Washing with soap or shampoo, and rinsing the foam (or the face mask) off with the shower.

#include "level/station.hpp"
#include "platform/audio/sound_source.hpp"

namespace velvetina::spa {

class Washing : public Station {
    STATION(Washing)
public:
    STATION_FIELD(vel::Ref<vel::GameObject>, soap);
    STATION_FIELD(vel::Ref<vel::GameObject>, shampoo);
    STATION_FIELD(vel::Ref<vel::GameObject>, shower2);
    STATION_FIELD(vel::Ref<vel::SoundSource>, dropSound);
    STATION_FIELD(vel::Ref<vel::SoundSource>, showerSound);

    vel::Routine soapBlink();
    STATION_SEQUENCE(soapBlink);
    vel::Routine shampooBlink();
    STATION_SEQUENCE(shampooBlink);
    vel::Routine showerCome2();
    STATION_SEQUENCE(showerCome2);
    void soapRub(vel::GameObject& collision);
    void shampooApply(vel::GameObject& collision);
    void showerRub2(vel::GameObject& collision);

    STATION_STEP(soapDone, "soap");
    STATION_STEP(shampooDone, "shampoo");
    // The rinse after the soap or shampoo, and the rinse after the face mask.
    STATION_STEP(rinseDone, "rinse");
    STATION_STEP(maskRinseDone, "maskRinse");
};

}  // namespace velvetina::spa
