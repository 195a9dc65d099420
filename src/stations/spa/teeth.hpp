#pragma once
// Teeth cleaning: the toothpaste tube is tapped, then the toothbrush is rubbed over the teeth.

#include "level/station.hpp"
#include "platform/audio/sound_source.hpp"
#include "platform/fx/particle_system.hpp"
#include "platform/core/picture.hpp"

namespace velvetina::spa {

class Teeth : public Station {
    STATION(Teeth)
public:
    STATION_FIELD(vel::Ref<vel::GameObject>, paste);
    STATION_FIELD(vel::Ref<vel::GameObject>, brushT);
    STATION_FIELD(vel::Ref<vel::GameObject>, teeth);
    // The toothbrush at rest and in use.
    STATION_FIELD(vel::Picture, brushT1);
    STATION_FIELD(vel::Picture, brushT2);
    STATION_FIELD(vel::Ref<vel::ParticleSystem>, bubblesTeeth);
    STATION_FIELD(vel::Ref<vel::SoundSource>, teetRubSound);

    vel::Routine pasteBlink();
    STATION_SEQUENCE(pasteBlink);
    void pasteApplyFun();
    STATION_OPERATION(pasteApplyFun);
    vel::Routine pasteApply();
    STATION_SEQUENCE(pasteApply);
    vel::Routine brushTBlink();
    STATION_SEQUENCE(brushTBlink);
    void brushTRubbing();

    STATION_STEP(toothpasteDone, "toothpaste");
    STATION_STEP(toothbrushDone, "toothbrush");
};

}  // namespace velvetina::spa
