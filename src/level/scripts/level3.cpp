// "level3": the dress-up grids with the chosen doll.

#include "level/level_script.hpp"

namespace velvetina {
namespace {

const LevelScript kLevel3{
    "level3",
    then{"start", {"showChosenDoll", "decGridCome"}},
    // The grid phase runs on buttons: each tick brings the next grid, until the last grid's tick
    // brings the level-up.
    then{"dressGrid", {"dressGridCome", "showPhotoButton"}},  // a finished kind is worth a photo
    value{"lastDressGrid", 6.0f},
    then{"dressGrids", {"putGridsAway", "levelUpCall"}},
    then{"makeupGrid", {"dressGridCome", "showPhotoButton"}},
    value{"lastMakeupGrid", 5.0f},
    then{"makeupGrids", {"putGridsAway", "levelUpCall"}},
    flag{"eyeLooks"},  // a dress-up category 4 choice also changes the open eyes
};
const LevelScriptRegistration kRegistration{kLevel3};

}  // namespace
}  // namespace velvetina
