// "level2": the spa, a haircut and oil, then the free hair phase.

#include "level/level_script.hpp"
#include "level/scripts/hair_blocks.hpp"

namespace velvetina {
namespace {

const LevelScript kLevel2{
    "level2",
    include{scripts::hairLevelSpa()},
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
    include{scripts::hairPhase()},
};
const LevelScriptRegistration kRegistration{kLevel2};

}  // namespace
}  // namespace velvetina
