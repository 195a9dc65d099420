// "level3": the dress-up grids with the chosen doll.

#include "level/level_script.hpp"

namespace velvetina {
namespace {

const LevelScript kLevel3{
    "level3",
    then{"start", {"showChosenDoll", "decGridCome"}},
    // The grid phase runs on buttons; the last grid's tick brings the level-up.
    value{"lastDressGrid", 6.0f},
    then{"dressGrids", {"putGridsAway", "levelUpCall"}},
    value{"lastMakeupGrid", 5.0f},
    then{"makeupGrids", {"putGridsAway", "levelUpCall"}},
    flag{"eyeLooks"},  // a dress-up category 4 choice also changes the open eyes
};
const LevelScriptRegistration kRegistration{kLevel3};

}  // namespace
}  // namespace velvetina
