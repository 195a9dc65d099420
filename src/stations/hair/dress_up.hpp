#pragma once
// Dress-up by tapping: the category buttons switch panels, an item button puts its picture on
// the doll's slot of the category, and the tick walks the categories not tried yet (in order
// unless the child picks one on the bar) to the level-up once each was tried (an item of it put
// on the doll, or its panel ticked).
// dressGridCome, which brings the walk's next panel, also serves the makeup walk.

#include "level/station.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/picture.hpp"
#include "platform/core/sequence.hpp"

#include <string_view>
#include <vector>

class level3;

namespace velvetina::hair {

// Where the level says so, a dress put on the doll (tapped or dragged) hides her own one.
void replaceOwnDress(const level3& level);

class DressUp : public Station {
    STATION(DressUp)
public:
    // The pictures by category where the level keeps them apart from its makeup pictures
    // ("level3"); left empty, the categories take decSprites1 to decSprites8.
    STATION_FIELD(std::vector<std::vector<vel::Picture>>, dressSprites);
    // The open eyes by item of the eyes category where the level keeps them apart ("level3");
    // left empty, decSprites7.
    STATION_FIELD(std::vector<vel::Picture>, eyeSprites);
    // Where a makeup walk comes first ("level3"), the dress-up's own bar (its tick and category
    // buttons) and panels by category.
    STATION_FIELD(vel::Ref<vel::GameObject>, dressBar);
    STATION_FIELD(std::vector<vel::Ref<vel::GameObject>>, dressGrids);

    void decBtnPress();
    STATION_OPERATION(decBtnPress);
    void dressUpApply();
    STATION_OPERATION(dressUpApply);
    void tickBtnDPress();
    STATION_OPERATION(tickBtnDPress);
    vel::Routine dressGridCome();
    STATION_SEQUENCE(dressGridCome);

    // The walk is over: the bar and the panels leave the screen (the level-up banner shows alone).
    void putGridsAway();
    STATION_OPERATION(putGridsAway);
    // The makeup walk is over and the dress-up begins: the grid walk takes the dress-up's own bar
    // and panels, from category 0 with nothing tried yet (decGridCome then shows them).
    void startDressUp();
    STATION_OPERATION(startDressUp);

    // A dress-up panel ticked (the next one comes), and the last one ticked; a category chosen
    // on the bar (its panel comes).
    STATION_STEP(dressGridDone, "dressGrid");
    STATION_STEP(dressGridsDone, "dressGrids");
    STATION_STEP(dressCategoryChosen, "dressCategory");

    // A category counts as tried once an item of it went on the doll or its panel was ticked.
    void markTried(int category);

private:
    std::vector<int> tried_;  // the categories tried so far
};

}  // namespace velvetina::hair
