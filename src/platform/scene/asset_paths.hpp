#pragma once
// Where the assets folder is, offered to components that read asset files at run time
// (animation clips, sounds): engine.provide<AssetPaths>(&paths).

#include <filesystem>
#include <string_view>

namespace vel {

class Engine;

struct AssetPaths {
    std::filesystem::path root = "assets";

    // `relative` ("audio/chime.ogg") under the root.
    std::filesystem::path resolve(std::string_view relative) const { return root / std::filesystem::path(relative); }
};

// The engine's assets folder: the AssetPaths service; without one, the scene loader's folder
// (when the loader is offered as a service); else "assets".
AssetPaths assetPathsOf(const Engine& engine);

}  // namespace vel
