#pragma once
// Builds scenes from JSON files under the assets folder (format: docs/scene-format.md).
// Objects and components are created first, then fields are bound, so references may point
// forward. A broken file throws SceneError with one line: "<file>: <object path>: <problem>".

#include "platform/core/engine.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SceneLoader : public SceneSource {
public:
    // Limits against damaged or hostile files: bytes of one scene or prefab file, nesting of its
    // JSON values, objects inside objects (across prefabs) and objects one scene builds.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{16} << 20;
    static constexpr int kMaxJsonDepth = 200;
    static constexpr int kMaxObjectDepth = 64;
    static constexpr std::size_t kMaxObjects = 20000;

    explicit SceneLoader(std::filesystem::path assetsDirectory = "assets");
    ~SceneLoader() override;

    void setAssetsDirectory(std::filesystem::path directory);
    const std::filesystem::path& assetsDirectory() const { return assets_; }
    // <assets>/scenes/<name>.json and <assets>/prefabs/<name>.json
    std::filesystem::path scenePath(std::string_view sceneName) const;
    std::filesystem::path prefabPath(std::string_view prefabName) const;

    // Reads <assets>/scenes/<sceneName>.json.
    std::vector<std::unique_ptr<GameObject>> build(Engine& engine, std::string_view sceneName) override;
    // Builds from text; `fileName` names the text in messages. Prefabs come from the assets folder.
    std::vector<std::unique_ptr<GameObject>> buildFromText(Engine& engine, std::string_view jsonText,
                                                           std::string_view fileName);

    // Parsed prefab files, reread when a file changes on disk. Null when the file does not exist;
    // throws SceneError (naming `where`) when it cannot be read or parsed.
    std::shared_ptr<const nlohmann::json> prefab(std::string_view prefabName, const std::string& where);
    void clearCache() { prefabs_.clear(); }

    // Scene and prefab names: letters, digits, '_', '-', and '/' between parts.
    static bool validName(std::string_view name);

private:
    struct CachedPrefab {
        std::filesystem::file_time_type modified;
        std::shared_ptr<const nlohmann::json> document;
    };
    std::filesystem::path assets_;
    std::map<std::string, CachedPrefab, std::less<>> prefabs_;
};

}  // namespace vel
