// "level3": makeup, then dress-up, with the chosen doll.

#include "level/level_script.hpp"

namespace velvetina {
namespace {

const LevelScript kLevel3{
    "level3",
    then{"start", {"showChosenDoll", "decGridCome"}},
    // The makeup walk: each tick brings the next kind's panel; after the last kind the makeup bar
    // leaves and the dress-up's own bar and panels come.
    then{"makeupGrid", {"dressGridCome", "showPhotoButton"}},  // a finished kind is worth a photo
    value{"lastMakeupGrid", 5.0f},
    then{"makeupGrids", {"putGridsAway", "startDressUp", "decGridCome"}},
    // The dress-up: the child picks categories on the bar or ticks through them; once each was
    // tried the level-up comes.
    then{"dressGrid", {"dressGridCome", "showPhotoButton"}},
    then{"dressCategory", {"dressGridCome"}},  // a category chosen on the bar
    value{"lastDressGrid", 6.0f},
    then{"dressGrids", {"putGridsAway", "levelUpCall"}},
    flag{"eyeLooks"},  // a dress-up category 4 choice also changes the open eyes
};
const LevelScriptRegistration kRegistration{kLevel3};

}  // namespace
}  // namespace velvetina
