#pragma once
// The finishing tools of the hair phase: curlers that curl the hair through the hair reveal,
// a glitter spray and its remover that fade the shine layer in and out by turns, and the
// ornament grid that puts one ornament into the hair.

#include "level/station.hpp"
#include "platform/audio/sound_source.hpp"
#include "platform/core/game_object.hpp"

#include <vector>

namespace velvetina::hair {

class CurlersShine : public Station {
    STATION(CurlersShine)
public:
    // By curler number: where upperStyle stands for that curl, and where the curler rests after.
    STATION_FIELD(std::vector<vel::Vec3>, hairCurlPos);
    STATION_FIELD(std::vector<vel::Vec3>, curlerToolPos);
    // By style number: the number of the curler whose curl is that style curled. Any curler
    // curls the current style; a style the list leaves out takes the touched curler's own curl.
    STATION_FIELD(std::vector<int>, curledStyles);
    STATION_FIELD(vel::Ref<vel::GameObject>, shiner);
    STATION_FIELD(vel::Ref<vel::GameObject>, removerH);
    STATION_FIELD(vel::Ref<vel::GameObject>, shine);
    STATION_FIELD(vel::Ref<vel::SoundSource>, sparaySound);

    void changeDecH1();
    STATION_OPERATION(changeDecH1);

    void curlerTouch(vel::GameObject& curentCurler);
    void curlerRubbing(vel::GameObject& curentCurler, vel::GameObject& collision);
    void shinerRub();
    void removerHRub();
    // The ornament button: the ornament grid slides in (called by its press row, not by name).
    void decGridCome(vel::GameObject& obj);

    // The other shine tool takes its turn (no pulse, no rays).
    void offerShineRemover();
    STATION_OPERATION(offerShineRemover);
    void offerShiner();
    STATION_OPERATION(offerShiner);

    STATION_STEP(curlerDone, "curler");
    STATION_STEP(shineDone, "shine");
    STATION_STEP(shineRemovedDone, "shineRemoved");
    STATION_STEP(hairDecorationDone, "hairDecoration");
};

}  // namespace velvetina::hair
