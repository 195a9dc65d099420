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
    value{"maskTrayX", -3.5f},  // the used soap leaves the screen whole
    flag{"maskRaysOnBowl"},
    then{"mask", {"showerCome2"}},
    flag{"keepsMaskTurn"},  // so the towel after the mask rinse is the second towel
    then{"maskRinse", {"towelBlink"}},
    then{"maskTowel", {"nailCuttingWorking"}},
    // Cutting, nail by nail: a circle pressed brings the clipper, each cut brings the circles back
    // until the fifth nail is cut (circleAppear1 counts them).
    then{"nailCuttingWorking", {"circleAppear1"}},
    then{"cuttingCircle", {"nailCutterBlink"}},
    then{"nailCut", {"circleAppear1"}},
    then{"cutting", {"filingSetCome"}},
    // Filing the same way, until the fifth nail is filed (circleAppear2 counts them).
    then{"filingCircle", {"filerBlink"}},
    then{"nailFiled", {"circleAppear2"}},
    then{"filing", {"circleAppear3"}},
    // Polishing and decorating, nail by nail until the fifth (circleAppear3 counts them).
    then{"polishCircle", {"decGridCome"}},
    then{"nailDecoration", {"circleAppear3"}},  // a decorated nail accepted
    then{"skip", {"putSpaAway", "circleAppear3"}},  // straight to polishing
    // The shape category of the decoration bar: shape piece, mixture, shadow piece, file.
    then{"shapeCategory", {"NailShapeWorking"}},
    then{"shapePlaced", {"brushSBlink"}},
    then{"shapeMixture", {"shadowSCome"}},
    then{"shadowPlaced", {"filerSBlink"}},
    then{"shapeFiling", {"shapeDone"}},  // the nail can then be accepted
    then{"polishing", {"showFinishButtons"}},  // photo, and the next button on to level6
    then{"photo", {"levelUpCall"}},
};
const LevelScriptRegistration kRegistration{kLevel5};

}  // namespace
}  // namespace velvetina
