// "level4": the dress-up grids with the chosen doll, and accessories dragged onto her.

#include "level/level_script.hpp"

namespace velvetina {
namespace {

const LevelScript kLevel4{
    "level4",
    then{"start", {"showChosenDoll", "decGridCome"}},
    // The grid phase runs on buttons: each tick brings the next grid, until the last grid's tick
    // brings the level-up.
    then{"dressGrid", {"dressGridCome"}},
    then{"dressCategory", {"dressGridCome"}},  // a category chosen on the bar
    value{"lastDressGrid", 6.0f},
    then{"dressGrids", {"putGridsAway", "levelUpCall"}},
    then{"makeupGrid", {"dressGridCome"}},
    value{"lastMakeupGrid", 5.0f},
    then{"makeupGrids", {"putGridsAway", "levelUpCall"}},
    flag{"dressReplacesOwn"},  // a dress chosen from the grid hides the doll's own
    flag{"accessoryDrag"},     // pictures are dragged onto the doll, which zooms to their place
    then{"accessory", {"showPhotoButton"}},  // each accessory put on the doll
};
const LevelScriptRegistration kRegistration{kLevel4};

}  // namespace
}  // namespace velvetina
