// "level2": the spa, a haircut and oil, then the free hair phase.

#include "level/level_script.hpp"

namespace velvetina {
namespace {

const LevelScript kLevel2{
    "level2",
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
    then{"dryer", {"scissorBlink"}},
    then{"haircut", {"combBlink"}},
    then{"comb", {"oilBlink"}},
    // The oil comes back on the spa tray, and its massage heals the damaged hair.
    value{"oilTrayX", -6.58f},
    value{"oilExtraWait", 1.4f},
    flag{"massageHealsHair"},
    then{"oil", {"handIndiOil"}},
    then{"oilHand", {"hairStyleWorkingCome"}},  // no steamer here
    // The doll's place at the styling table; curls are drawn at full scale.
    value{"hairDollX", -5.55f},
    value{"hairDollY", -3.72f},
    flag{"curlsAtFullScale"},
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
const LevelScriptRegistration kRegistration{kLevel2};

}  // namespace
}  // namespace velvetina
