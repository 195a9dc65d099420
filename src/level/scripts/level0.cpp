// "level0": teeth, then the spa; the chain ends at the dryer with the photo and next buttons.

#include "level/level_script.hpp"

namespace velvetina {
namespace {

const LevelScript kLevel0{
    "level0",
    then{"start", {"groupCome2"}},
    then{"groupCome2", {"pasteBlink"}},
    then{"toothpaste", {"brushTBlink"}},
    then{"toothbrush", {"groupCome1"}},
    value{"spaTrayWait", 1.0f},        // the teeth tray leaves first
    value{"firstTrayLeavesX", -14.0f},
    then{"groupCome1", {"soapBlink"}},
    then{"soap", {"showerCome2"}},
    then{"rinse", {"towelBlink"}},
    then{"towel", {"brushMBlink"}},
    value{"maskTrayX", -6.7f},
    then{"mask", {"showerCome2"}},
    value{"maskRinseTrayX", 0.0f},
    then{"maskRinse", {"dryerBlink"}},
    value{"dryerTrayX", -6.7f},
    then{"dryer", {"showFinishButtons"}},
    then{"photo", {"levelUpCall"}},
};
const LevelScriptRegistration kRegistration{kLevel0};

}  // namespace
}  // namespace velvetina
