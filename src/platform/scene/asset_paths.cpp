/*
 * Finds the assets folder by trying the registered paths, then a loader registered as a service,
 * then a scene source that is itself a loader, then the default.
 */
#include "platform/scene/asset_paths.hpp"

#include "platform/core/engine.hpp"
#include "platform/scene/scene_loader.hpp"

namespace vel {

AssetPaths assetPathsOf(const Engine& engine) {
    if (const auto* paths = engine.service<AssetPaths>()) return *paths;
    if (const auto* loader = engine.service<SceneLoader>()) return AssetPaths{loader->assetsDirectory()};
    if (const auto* loader = dynamic_cast<const SceneLoader*>(engine.sceneSource()))
        return AssetPaths{loader->assetsDirectory()};
    return AssetPaths{};
}

}  // namespace vel
