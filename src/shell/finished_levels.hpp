#pragma once
// Which levels the player has finished: a preference per level scene, 1 once its chain is complete.

#include <string>
#include <string_view>

namespace velvetina {

inline std::string finishedLevelKey(std::string_view scene) { return "finished." + std::string(scene); }

}  // namespace velvetina
