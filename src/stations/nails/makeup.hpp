#pragma once
// Makeup: six kinds, each with its grid panel, its layer on the doll and its brush. A choice
// previews its picture on the kind's layer and slides the brush in; every patch the brush
// touches shows the preview there, and the last one makes the picture the layer's own. Lenses
// apply at once. The makeup tick leaves the kind and brings the next panel, or the level-up
// after the last one.

#include "level/station.hpp"
#include "platform/core/game_object.hpp"

#include <vector>

namespace velvetina::nails {

class Makeup : public Station {
    STATION(Makeup)
public:
    // The layers on the doll and the brushes, by kind. A layer's child 0 is its preview (drawn
    // inside the masks of its patches), child 1 its patch group.
    STATION_FIELD(std::vector<vel::Ref<vel::GameObject>>, makeupArray);
    STATION_FIELD(std::vector<vel::Ref<vel::GameObject>>, brushesArray);
    // The brush of the kind chosen last, and the patch group being painted.
    STATION_FIELD(vel::Ref<vel::GameObject>, brush);
    STATION_FIELD(vel::Ref<vel::GameObject>, maskMakeUp);
    STATION_FIELD(vel::Ref<vel::GameObject>, lens);

    void makeUpClick();
    STATION_OPERATION(makeUpClick);
    void LensApply();
    STATION_OPERATION(LensApply);
    void tickBtnMPress();
    STATION_OPERATION(tickBtnMPress);
    // The brush tip touched an armed patch.
    void brushRub(vel::GameObject& collision);

    // A makeup panel ticked (the next one comes), and the last one ticked.
    STATION_STEP(makeupGridDone, "makeupGrid");
    STATION_STEP(makeupGridsDone, "makeupGrids");

private:
    // Puts the selection ring on the pressed choice and plays the press feedback; returns the
    // choice's number (the button's name).
    int choose(vel::GameObject& button);
    // Ends the painting in hand: what is painted stays on the doll and takes no more touches.
    void keepUnfinished();
};

}  // namespace velvetina::nails
