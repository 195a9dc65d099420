#pragma once
// Eyebrow tweezers and nose strip: every touch of the tweezers plucks one brow patch; once all
// are plucked the strip is offered, pressed onto the blackheads and peeled off by itself.

#include "level/station.hpp"
#include "platform/core/game_object.hpp"

namespace velvetina::spa {

class TweezersStrip : public Station {
    STATION(TweezersStrip)
public:
    // The tweezers: child 0 its sensor, child 1 the particles of a pluck.
    STATION_FIELD(vel::Ref<vel::GameObject>, twizzer);
    // Brow patches (mask patches): a plucked patch's mask shows the plucked brow there.
    STATION_FIELD(vel::Ref<vel::GameObject>, maskTwizzer);
    // The bushy brows, gone when the plucking completes.
    STATION_FIELD(vel::Ref<vel::GameObject>, eyeBrowT);
    STATION_FIELD(vel::Ref<vel::GameObject>, strip);
    // The blackheads on the nose; child 0 the used strip that peels them off.
    STATION_FIELD(vel::Ref<vel::GameObject>, blackHeads);

    vel::Routine twizzerBlink();
    STATION_SEQUENCE(twizzerBlink);
    vel::Routine stripBlink();
    STATION_SEQUENCE(stripBlink);
    vel::Routine stripApply();
    STATION_SEQUENCE(stripApply);
    void twizzerApply(vel::GameObject& collision);
    void stripApplyFun();
    STATION_OPERATION(stripApplyFun);

    STATION_STEP(tweezersDone, "tweezers");
    STATION_STEP(stripDone, "strip");
};

}  // namespace velvetina::spa
