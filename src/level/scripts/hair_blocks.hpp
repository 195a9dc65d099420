#pragma once
// The blocks "level1" and "level2" share: the spa before their own steps, and the free hair
// phase at their end. Functions, so a script of another file may include them while statics
// are still being made.

#include "level/level_script.hpp"

namespace velvetina::scripts {

// Shampoo, rinse, towel, mask, rinse and dryer, with the spa tray's places of the hair levels.
const ScriptBlock& hairLevelSpa();
// The hair phase: the player works freely; these completions bring the photo button or make
// the curlers usable again, and the glitter and its remover take turns.
const ScriptBlock& hairPhase();

}  // namespace velvetina::scripts
