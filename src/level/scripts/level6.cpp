// "level6": the face spa. The sponge wash and its rinse, towel, face mask, rinse and dryer; then
// the eyebrow tweezers and the nose strip, and a short makeup walk to the level-up.

#include "level/level_script.hpp"

namespace velvetina {
namespace {

const LevelScript kLevel6{
    "level6",
    then{"start", {"groupCome1"}},
    then{"groupCome1", {"spongeBlink"}},
    then{"sponge", {"showerBlink2"}},
    then{"maskPatchShampoo", {"showerBlink2"}},  // the mask-patch shampoo, where a scene binds it
    then{"maskPatchRinse", {"towelBlink"}},
    then{"maskPatchMaskRinse", {"towelBlink"}},  // a mask-patch rinse after the mask, where a scene has one
    then{"towel", {"brushMBlink"}},
    then{"mask", {"showerCome2"}},
    then{"maskRinse", {"dryerBlink"}},
    then{"dryer", {"twizzerBlink"}},
    then{"tweezers", {"stripBlink"}},
    then{"strip", {"dressGridCome"}},
    then{"makeupGrid", {"dressGridCome"}},
    value{"lastMakeupGrid", 1.0f},
    then{"makeupGrids", {"putGridsAway", "levelUpCall", "showFinishButtons"}},  // photo, and next to the levels
};
const LevelScriptRegistration kRegistration{kLevel6};

}  // namespace
}  // namespace velvetina
