#pragma once
// Where the assets folder is, offered to components that read asset files at run time
// (animation clips, sounds): engine.provide<AssetPaths>(&paths).

#include <filesystem>
#include <string_view>

namespace vel {

struct AssetPaths {
    std::filesystem::path root = "assets";

    // `relative` ("audio/chime.ogg") under the root.
    std::filesystem::path resolve(std::string_view relative) const { return root / std::filesystem::path(relative); }
};

}  // namespace vel
