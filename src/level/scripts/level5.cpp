// "level5": the spa with two towels, then cutting, filing and polishing five nails.

#include "level/level_script.hpp"

namespace velvetina {
namespace {

const LevelScript kLevel5{
    "level5",
    then{"start", {"groupCome1"}},
    then{"spaTrayMoving", {"nailHandCome"}},  // the nail table and hand come in with the tray
    then{"groupCome1", {"soapBlink"}},
    then{"soap", {"showerCome2"}},
    then{"rinse", {"towelBlink"}},
    then{"towel", {"brushMBlink"}},
    value{"maskTrayX", -2.27f},
    flag{"maskRaysOnBowl"},
    then{"mask", {"showerCome2"}},
    flag{"keepsMaskTurn"},  // so the towel after the mask rinse is the second towel
    then{"maskRinse", {"towelBlink"}},
    then{"maskTowel", {"nailCuttingWorking"}},
    then{"nailCuttingWorking", {"circleAppear1"}},
    // Cutting and filing go nail by nail inside their stations; then polishing.
    then{"filing", {"circleAppear3"}},
    then{"nailDecoration", {"circleAppear3"}},  // a polished nail accepted
    then{"skip", {"circleAppear3"}},            // straight to polishing
    then{"polishing", {"showFinishButtons"}},  // photo, and the next button back to the levels
    then{"photo", {"levelUpCall"}},
};
const LevelScriptRegistration kRegistration{kLevel5};

}  // namespace
}  // namespace velvetina
