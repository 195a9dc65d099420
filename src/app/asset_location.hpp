#pragma once
// Where the program finds its assets: a folder given on the command line or in $VELVETINA_ASSETS,
// else the one installed beside the program (`assetsFromProgram` is relative to the program's
// folder, "../share/velvetina" for a bin/ and share/ layout), else the source tree's it was built from.

#include "platform/system/paths.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace vel::app {

struct AssetPlaces {
    std::string commandLine;                   // --assets, empty when not given
    std::optional<std::filesystem::path> program;  // the running executable
    std::filesystem::path assetsFromProgram;   // installed assets, relative to the program's folder
    std::filesystem::path buildTree;           // the source tree's assets
};

// The first of the places that is given; an installed folder counts only when it has scenes.
std::filesystem::path findAssets(const AssetPlaces& places, const EnvLookup& env);

// The places of this build: the running program, the install layout and the source tree.
AssetPlaces builtInAssetPlaces(std::string commandLine);

}  // namespace vel::app
