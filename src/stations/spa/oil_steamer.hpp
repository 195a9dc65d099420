#pragma once
// Oil and steamer: the oil bottle drips oil onto a film over the head, the player holds the film
// to massage it in (in some levels the massage also heals the damaged hair), then the facial
// steamer slides in and works while it is held.

#include "level/station.hpp"
#include "platform/audio/sound_source.hpp"
#include "platform/fx/particle_system.hpp"

namespace velvetina::spa {

class OilSteamer : public Station {
    STATION(OilSteamer)
public:
    // The bottle: child 0 drips (particles), child 1 animates while dripping.
    STATION_FIELD(vel::Ref<vel::GameObject>, oil);
    // The oil film: the bottle's target, then the surface held for the massage.
    STATION_FIELD(vel::Ref<vel::GameObject>, oilLayer);
    // Drop sprites on the doll; their opacity follows the meter.
    STATION_FIELD(vel::Ref<vel::GameObject>, oilDrops);
    // The damaged hair a healing massage fades out.
    STATION_FIELD(vel::Ref<vel::GameObject>, damageHair);
    STATION_FIELD(vel::Ref<vel::GameObject>, steamer);
    STATION_FIELD(vel::Ref<vel::SoundSource>, steamerSound);
    STATION_FIELD(vel::Ref<vel::ParticleSystem>, steamerParticle);
    // True while the steamer is held on the face: the meter rises every frame, by game time
    // (about 8 s of holding to kSteamerDone), whatever the frame rate.
    bool isSteamerWorking = false;
    static constexpr float kSteamerFillPerSecond = 0.12f;
    static constexpr float kSteamerDone = 0.97f;

    vel::Routine oilBlink();
    STATION_SEQUENCE(oilBlink);
    vel::Routine handIndiOil();
    STATION_SEQUENCE(handIndiOil);
    vel::Routine steamerIndi();
    STATION_SEQUENCE(steamerIndi);
    vel::Routine steamerDone();
    STATION_SEQUENCE(steamerDone);
    void steamerWorkingFun();
    STATION_OPERATION(steamerWorkingFun);
    void steamerWorkingStopFun();
    STATION_OPERATION(steamerWorkingStopFun);

    void oilRub();
    void oilRubWithHand();
    // The steamer's meter while it works; full, it completes the step.
    void update() override;

    STATION_STEP(oilDone, "oil");
    STATION_STEP(oilHandDone, "oilHand");
    STATION_STEP(steamDone, "steam");
};

}  // namespace velvetina::spa
