// "level1": the spa, oil and steam, then the free hair phase.

#include "level/level_script.hpp"

namespace velvetina {
namespace {

const LevelScript kLevel1{
    "level1",
    then{"start", {"groupCome1"}},
    then{"groupCome1", {"shampooBlink"}},
    then{"shampoo", {"showerCome2"}},
    then{"rinse", {"towelBlink"}},
    then{"towel", {"brushMBlink"}},
    value{"maskTrayX", -6.58f},
    then{"mask", {"showerCome2"}},
    value{"maskRinseTrayX", 0.0f},
    then{"maskRinse", {"dryerBlink"}},
    value{"dryerTrayX", -6.58f},
    flag{"dryerOnHair"},
    then{"dryer", {"oilBlink"}},
    then{"oil", {"handIndiOil"}},
    then{"oilHand", {"steamerIndi"}},
    then{"steam", {"hairStyleWorkingCome"}},
    // The doll's place at the styling table.
    value{"hairDollX", -5.83f},
    value{"hairDollY", -2.49f},
    // The hair phase: the player works freely; these completions bring the photo button or
    // make the curlers usable again.
    then{"hairStyle", {"showFinishButtons"}},
    then{"hairColour", {"showFinishButtons", "enableCurlers"}},
    then{"curler", {"enableCurlers"}},
    then{"hairDecoration", {"enableCurlers"}},
    // The glitter and its remover take turns.
    then{"shine", {"offerShineRemover"}},
    then{"shineRemoved", {"offerShiner"}},
};
const LevelScriptRegistration kRegistration{kLevel1};

}  // namespace
}  // namespace velvetina
