/*
 * Builds the two shared runs of steps, each once on its first call; a script that includes one
 * gets copies of its entries. The spa run stops at the offer of the dryer: what follows the
 * "dryer" step is left to the including script.
 */
#include "level/scripts/hair_blocks.hpp"

namespace velvetina::scripts {

const ScriptBlock& hairLevelSpa() {
    static const ScriptBlock block{
        "hairLevelSpa",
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
    };
    return block;
}

const ScriptBlock& hairPhase() {
    // The last two entries form a loop: "shine" offers the remover and "shineRemoved" offers the
    // shiner again, so neither ends the chain.
    static const ScriptBlock block{
        "hairPhase",
        then{"hairStyle", {"showFinishButtons"}},
        then{"hairColour", {"showFinishButtons", "enableCurlers"}},
        then{"curler", {"enableCurlers"}},
        then{"hairDecoration", {"enableCurlers"}},
        then{"shine", {"offerShineRemover"}},
        then{"shineRemoved", {"offerShiner"}},
    };
    return block;
}

}  // namespace velvetina::scripts
