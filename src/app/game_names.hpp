#pragma once
// The game's names where the system shows them; the engine takes them from here.

#include <string_view>

namespace vel::app {

inline constexpr std::string_view kGameTitle = "Velvetina";    // the window's title
inline constexpr std::string_view kProgramName = "velvetina";  // the command, its config and data folder, the logger

}  // namespace vel::app
