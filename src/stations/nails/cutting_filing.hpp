#pragma once
// Nail cutting and filing: five nails, each chosen by a tap circle, are cut with the clipper
// (a short cutting motion replaces the long tip by a cut edge) and then filed until the meter
// is full and the cut edge has faded.

#include "level/station.hpp"
#include "platform/audio/sound_source.hpp"
#include "platform/core/game_object.hpp"

namespace velvetina::nails {

class CuttingFiling : public Station {
    STATION(CuttingFiling)
public:
    STATION_FIELD(vel::Ref<vel::GameObject>, nailCutter);
    STATION_FIELD(vel::Ref<vel::SoundSource>, cutterSound);
    STATION_FIELD(vel::Ref<vel::GameObject>, nailFiler);
    // How often the cutting circles were shown, and how many nails were filed.
    STATION_FIELD(int, cutterCounter, 0);
    STATION_FIELD(int, filerCounter, 0);

    // The spa tray leaves and the cutting set comes in.
    vel::Routine nailCuttingWorking();
    STATION_SEQUENCE(nailCuttingWorking);
    // The cutting circles again, until the fifth nail is cut.
    vel::Routine circleAppear1();
    STATION_SEQUENCE(circleAppear1);
    // The cutting set leaves; the filing set and its circles come.
    vel::Routine filingSetCome();
    STATION_SEQUENCE(filingSetCome);
    void circleClickCutter(vel::GameObject& currentCircle);
    vel::Routine nailCutterBlink();
    STATION_SEQUENCE(nailCutterBlink);
    void cutNailFun(vel::GameObject& currentNail);
    vel::Routine cutterMove(vel::Ref<vel::GameObject> currentNail);

    void circleClickFiler(vel::GameObject& currentCircle);
    vel::Routine filerBlink();
    STATION_SEQUENCE(filerBlink);
    // One contact step of filing.
    void filerRub(vel::GameObject& currentNail);
    // The filing circles again, or after the fifth filing the end of the stage.
    vel::Routine circleAppear2();
    STATION_SEQUENCE(circleAppear2);

    STATION_STEP(cuttingSetArrived, "nailCuttingWorking");
    // A cutting circle pressed, one nail cut, all five cut.
    STATION_STEP(cuttingCircleChosen, "cuttingCircle");
    STATION_STEP(nailCutDone, "nailCut");
    STATION_STEP(cuttingDone, "cutting");
    // A filing circle pressed, one nail filed, all five filed.
    STATION_STEP(filingCircleChosen, "filingCircle");
    STATION_STEP(nailFiledDone, "nailFiled");
    STATION_STEP(filingDone, "filing");
};

}  // namespace velvetina::nails
