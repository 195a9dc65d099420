// "level1": the spa, oil and steam, then the free hair phase.

#include "level/level_script.hpp"
#include "level/scripts/hair_blocks.hpp"

namespace velvetina {
namespace {

const LevelScript kLevel1{
    "level1",
    include{scripts::hairLevelSpa()},
    then{"dryer", {"oilBlink"}},
    then{"oil", {"handIndiOil"}},
    then{"oilHand", {"steamerIndi"}},
    then{"steam", {"hairStyleWorkingCome"}},
    // The doll's place at the styling table.
    value{"hairDollX", -5.83f},
    value{"hairDollY", -2.49f},
    include{scripts::hairPhase()},
};
const LevelScriptRegistration kRegistration{kLevel1};

}  // namespace
}  // namespace velvetina
