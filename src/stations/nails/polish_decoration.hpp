#pragma once
// Nail polish and decoration: five nails, each chosen by a tap circle, get items from the grid
// panels: a design or a decoration straight away, or a colour or texture painted on spot by spot
// with the nail brush. The tick accepts the nail; after the fifth the photo button comes up.
// The skip button jumps here from any earlier step of the level.

#include "level/station.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/picture.hpp"

#include <vector>

namespace velvetina::nails {

class PolishDecoration : public Station {
    STATION(PolishDecoration)
public:
    // Nails chosen for decoration so far (counted when chosen, never reset).
    STATION_FIELD(int, polishCount, 0);
    // The plain nail picture a chosen nail starts from.
    STATION_FIELD(vel::Picture, defaulNail);
    STATION_FIELD(vel::Ref<vel::GameObject>, brushNail);
    // The brush's pictures: element 1 for category 5, element 0 otherwise.
    STATION_FIELD(std::vector<vel::Picture>, brushNailSprite);

    // The decoration circles, or after the fifth nail the end of the nail work.
    vel::Routine circleAppear3();
    STATION_SEQUENCE(circleAppear3);
    void circleClickDeco(vel::GameObject& currentCircle);
    // A colour or texture item button: its picture shows through painted patches; the brush
    // comes into reach.
    void nailColorClick();
    STATION_OPERATION(nailColorClick);
    // The brush tip touched a polish patch.
    void brushRubNail(vel::GameObject& collision);
    // The tick: the nail is finished.
    void tickNailDecoPress();
    STATION_OPERATION(tickNailDecoPress);
    // The skip button: straight to the decoration stage.
    void skip();
    STATION_OPERATION(skip);

    // A decoration circle pressed, a nail accepted, the fifth nail accepted, the skip pressed.
    STATION_STEP(polishCircleChosen, "polishCircle");
    STATION_STEP(nailDecorationDone, "nailDecoration");
    STATION_STEP(polishingDone, "polishing");
    STATION_STEP(skipPressed, "skip");

private:
    void retireBrush();
    // The polish layer of the chosen nail (decoNail[1]), its preview and its patches.
    vel::GameObject& polishLayer() const;
};

}  // namespace velvetina::nails
