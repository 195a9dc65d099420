#pragma once
// The texts' language: the one the setting "language" names, else the system's, else English.

#include "platform/locale/string_table.hpp"
#include "platform/system/paths.hpp"

#include <filesystem>
#include <string_view>

namespace vel::app {

// Loads `assets`/strings in the language `setting` names ("de", "pt_BR"; empty: the system's). A
// setting that names no language the game has is reported in one line; English is used then.
StringTable loadTexts(const std::filesystem::path& assets, std::string_view setting, const EnvLookup& env);

}  // namespace vel::app
