#pragma once
// Hair style and colour: the styling table comes in after the spa, a style piece arms the hair
// reveal with that style and brings the styling brush, a colour button arms it with the style in
// that colour and brings the colour spray; each patch the tool opens shows the new hair there,
// and with all but one open the new hair replaces the doll's.

#include "level/station.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/picture.hpp"

#include <string_view>
#include <vector>

class level3;

namespace velvetina::hair {

class StyleColour : public Station {
    STATION(StyleColour)
public:
    STATION_FIELD(vel::Ref<vel::GameObject>, bgSpa);
    // The doll (with a pulse) and where and how large it stands at the styling table.
    STATION_FIELD(vel::Ref<vel::GameObject>, girl);
    STATION_FIELD(std::vector<vel::Picture>, hairStyleSprites);
    STATION_FIELD(std::vector<vel::Vec3>, hairFrontPos);
    // The style grid of a sequence no step starts (styleGridCome).
    STATION_FIELD(vel::Ref<vel::GameObject>, styleGrid);

    vel::Routine hairStyleWorkingCome();
    STATION_SEQUENCE(hairStyleWorkingCome);
    void HairColorSelect();
    STATION_OPERATION(HairColorSelect);
    vel::Routine enableCurlers();
    STATION_SEQUENCE(enableCurlers);
    vel::Routine styleGridCome();
    STATION_SEQUENCE(styleGridCome);
    vel::Routine gridScroll();
    STATION_SEQUENCE(gridScroll);
    // The colour grid of the current style slides in; the other grids slide away (the palette
    // button's press, or a scene binding).
    void colorGridCome();
    STATION_OPERATION(colorGridCome);

    void HairStylestyleSelect(vel::GameObject& obj);
    void brushRubbing1(vel::GameObject& collision);
    void brushRubbing2(vel::GameObject& collision);

    STATION_STEP(hairStyleDone, "hairStyle");
    STATION_STEP(hairColourDone, "hairColour");
};

// Slides `grid` to the world position of the grids' place (gridPos2) plus (dx, 0, 0), linear,
// 0.4 s: 0 shows it, 10 hides it.
void slideGrid(level3& level, vel::GameObject& grid, float dx);

}  // namespace velvetina::hair
