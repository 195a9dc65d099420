/*
 * Picks the asset folder by trying the places in order, with the build tree as the unchecked last
 * resort.
 */
#include "app/asset_location.hpp"

#include "platform/system/executable.hpp"

namespace vel::app {

std::filesystem::path findAssets(const AssetPlaces& places, const EnvLookup& env) {
    if (!places.commandLine.empty()) return places.commandLine;
    // A variable that is set but empty counts as not given.
    if (auto fromEnv = env("VELVETINA_ASSETS"); fromEnv && !fromEnv->empty()) return *fromEnv;
    if (places.program && !places.assetsFromProgram.empty()) {
        // A program at /usr/bin/velvetina with "../share/velvetina" gives /usr/share/velvetina.
        std::filesystem::path installed = (places.program->parent_path() / places.assetsFromProgram).lexically_normal();
        std::error_code ec;
        // With the error code, an unreadable path counts as absent and does not throw.
        if (std::filesystem::is_directory(installed / "scenes", ec)) return installed;
    }
    return places.buildTree;
}

AssetPlaces builtInAssetPlaces(std::string commandLine) {
    return {std::move(commandLine), executablePath(), VELVETINA_ASSETS_FROM_PROGRAM, VELVETINA_ASSETS_DIR};
}

}  // namespace vel::app
