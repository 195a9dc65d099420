#pragma once
// Nail shape and shadow, worked on the nail chosen for decoration: the shape piece is dragged
// onto its place, a brush paints the mixture on patch by patch, the shadow piece follows, and a
// file takes the overlay off patch by patch until the nail shows its finished picture. The
// decoration bar's shape category starts it; at its end the bar comes back.

#include "level/station.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/picture.hpp"

namespace velvetina::nails {

class ShapeShadow : public Station {
    STATION(ShapeShadow)
public:
    // The pieces (tools whose own collider makes the contact) and their places on the nail.
    STATION_FIELD(vel::Ref<vel::GameObject>, shapeP);
    STATION_FIELD(vel::Ref<vel::GameObject>, shapeS);
    STATION_FIELD(vel::Ref<vel::GameObject>, shadowP);
    STATION_FIELD(vel::Ref<vel::GameObject>, shadowS);
    // The mixture layer, drawn inside the masks of its patches while it is painted.
    STATION_FIELD(vel::Ref<vel::GameObject>, misxtureS);
    STATION_FIELD(vel::Ref<vel::GameObject>, maskMixS);
    STATION_FIELD(vel::Ref<vel::GameObject>, brushS);
    // The overlay the file removes, drawn outside the masks of its patches while filing.
    STATION_FIELD(vel::Ref<vel::GameObject>, NailF);
    STATION_FIELD(vel::Ref<vel::GameObject>, maskNailF);
    STATION_FIELD(vel::Ref<vel::GameObject>, filerS);
    // The finished nail picture.
    STATION_FIELD(vel::Picture, tempNailStyle);
    // The places and layers above, moved onto the chosen nail when the shape category is pressed.
    STATION_FIELD(vel::Ref<vel::GameObject>, nailShapeKit);

    // The shape category of the decoration bar: the bar and panels leave, the shape starts.
    void shapeCategory();
    STATION_OPERATION(shapeCategory);

    vel::Routine NailShapeWorking();
    STATION_SEQUENCE(NailShapeWorking);
    void shapePlaceOnNailFun();
    STATION_OPERATION(shapePlaceOnNailFun);
    vel::Routine shapePlaceOnNail();
    STATION_SEQUENCE(shapePlaceOnNail);
    vel::Routine brushSBlink();
    STATION_SEQUENCE(brushSBlink);
    void brushSRub(vel::GameObject& collision);
    vel::Routine shadowSCome();
    STATION_SEQUENCE(shadowSCome);
    void shadowPlaceOnNailFun();
    STATION_OPERATION(shadowPlaceOnNailFun);
    vel::Routine shadowPlaceOnNail();
    STATION_SEQUENCE(shadowPlaceOnNail);
    vel::Routine filerSBlink();
    STATION_SEQUENCE(filerSBlink);
    void filerSRub(vel::GameObject& collision);
    vel::Routine shapeDone();
    STATION_SEQUENCE(shapeDone);

    // The shape category pressed; the shape piece placed, the mixture painted, the shadow piece
    // placed, the overlay filed off.
    STATION_STEP(shapeChosen, "shapeCategory");
    STATION_STEP(shapePlaced, "shapePlaced");
    STATION_STEP(mixturePainted, "shapeMixture");
    STATION_STEP(shadowPlaced, "shadowPlaced");
    STATION_STEP(shapeFiled, "shapeFiling");

private:
    // One patch painted or filed: counted, masked, the meter up; true when all are done.
    bool touchPatch(vel::GameObject& group, vel::GameObject& patch);
    // The burst on the nail, the voice, the chime; the working sound and sparkle stop.
    void stepFeedback();

    vel::Vec3 barHome_{};
};

}  // namespace velvetina::nails
