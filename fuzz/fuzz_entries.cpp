/*
 * Feeds raw bytes to the game's readers of scenes, preferences, settings, animation clips and OGG
 * lengths. Readers that open a path get the bytes through a file in one folder shared by the whole
 * process; the others get a text view of the same bytes. Where a reader has its own error type,
 * that type alone is caught, so any other exception reaches the caller. A caller picks an entry by
 * name through entryNamed.
 */
#include "fuzz_entries.hpp"

#include "app/game_hooks.hpp"
#include "platform/audio/ogg_length.hpp"
#include "platform/core/engine.hpp"
#include "platform/fx/animation_clip.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/storage/settings.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velfuzz {

namespace {

namespace fs = std::filesystem;

// A private folder for this process, with the shipped prefabs linked in; removed when the
// process ends normally.
class WorkFolder {
public:
    WorkFolder() : dir_(fs::temp_directory_path() / ("velvetina-fuzz-" + std::to_string(::getpid()))) {
        // Process ids are reused, so a folder left by an earlier process could still hold its
        // files.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scenes");
        fs::create_directories(dir_ / "prefabs");
        fs::create_directories(dir_ / "animations");
        const fs::path shipped = fs::path(VELVETINA_ASSETS_DIR) / "prefabs";
        std::error_code code;
        // With an error code, a folder that cannot be opened yields an empty loop, and a failed
        // link is passed over.
        for (const auto& entry : fs::directory_iterator(shipped, code))
            fs::create_symlink(entry.path(), dir_ / "prefabs" / entry.path().filename(), code);
    }
    ~WorkFolder() {
        std::error_code code;
        // Removes the links but not the shipped prefabs they point to; the error code keeps a
        // failed removal from throwing out of the destructor.
        fs::remove_all(dir_, code);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const fs::path& path() const { return dir_; }

private:
    fs::path dir_;
};

// Created on the first call and kept for later inputs, so files from one input remain until
// overwritten or removed.
const fs::path& workFolder() {
    static const WorkFolder folder;
    return folder.path();
}

void writeFile(const fs::path& file, Input input) {
    // Truncating matters when a short input follows a longer one, whose tail would otherwise
    // remain.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
}

std::string_view textOf(Input input) { return {reinterpret_cast<const char*>(input.data()), input.size()}; }

}  // namespace

void fuzzScene(Input input) {
    const fs::path& dir = workFolder();
    vel::Engine engine;
    registerAllComponents(engine.components());
    vel::SceneLoader loader(dir);
    try {
        loader.buildFromText(engine, textOf(input), "fuzzed.json");
    } catch (const vel::SceneError&) {
    }
    // Runs even when the first build threw, so bytes that fail as a scene are still tried as a
    // prefab.
    writeFile(dir / "prefabs" / "fuzzed.json", input);
    try {
        loader.buildFromText(engine, R"({"objects": [{"prefab": "fuzzed"}, {"prefab": "fuzzed", "name": "again"}]})",
                             "instance.json");
    } catch (const vel::SceneError&) {
    }
}

void fuzzPreferences(Input input) {
    const fs::path file = workFolder() / "prefs.json";
    // Matches by prefix, so files named after prefs.json go too and cannot affect this input.
    for (const auto& entry : fs::directory_iterator(workFolder()))
        if (entry.path().filename().string().starts_with("prefs.json")) fs::remove(entry.path());
    writeFile(file, input);
    vel::Preferences prefs(file);
    prefs.getInt("girlSelected");
    prefs.setInt("levelSelected", prefs.getInt("levelSelected") + 1);
}

void fuzzSettings(Input input) {
    vel::Settings settings;
    try {
        settings = vel::Settings::fromJsonText(textOf(input), "fuzzed.json");
    } catch (const vel::SettingsError&) {
        return;
    }
    // The last two keys have empty parts around their dots. Both getters run on each key, whatever
    // type its value has.
    for (const char* key : {"firstScene", "store.url", "app.id", "ads.units.banner", "ads.keyword", "ads..x", "."}) {
        settings.getString(key);
        settings.getStringList(key);
    }
    for (const char* key : {"ads.enabled", "ads.latency", "ads.fill", "hints.delay", "ads.retries"}) {
        settings.getBool(key);
        settings.getFloat(key, 0, vel::SettingRange{0, 1});
        settings.getInt(key, 0, vel::SettingRange{0});
    }
}

void fuzzClip(Input input) {
    const fs::path file = workFolder() / "animations" / "fuzzed.json";
    writeFile(file, input);
    try {
        const vel::AnimationClip clip = vel::loadClipFile(file);
        for (const auto& track : clip.tracks) {
            // Each track is asked for all three kinds of value, whatever it holds; a clip of
            // length 6 is sampled at 3, 2 and 6.
            track.stepAt(clip.length / 2);
            track.vectorAt(clip.length / 3);
            track.numberAt(clip.length);
        }
    } catch (const vel::ClipError&) {
    }
}

void fuzzOgg(Input input) {
    (void)vel::oggVorbisLength(textOf(input));
}

Entry entryNamed(std::string_view name) {
    if (name == "scene") return fuzzScene;
    if (name == "preferences") return fuzzPreferences;
    if (name == "settings") return fuzzSettings;
    if (name == "clip") return fuzzClip;
    if (name == "ogg") return fuzzOgg;
    return nullptr;
}

}  // namespace velfuzz
