/*
 * Gives the shell tests an engine with its services, components and systems in place, and helpers
 * that let time pass or press a button by its path. Presses go through the input system's script,
 * which is stepped frame by frame until it is idle, so they take the same way as a pointer. A
 * second class supplies scenes: menus come from the real loader, levels are empty, and the names
 * asked for are recorded.
 */
#pragma once
// An engine wired like the program (scene loader on the real assets, UI, input, tweens,
// effects, silent sound) with preferences in a scratch file, for the menu and doll tests.

#include "platform/audio/audio_system.hpp"
#include "platform/fx/fx_components.hpp"
#include "platform/fx/fx_system.hpp"
#include "platform/input/input_system.hpp"
#include "platform/render/render_system.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/storage/settings.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/input/physics_and_ui.hpp"
#include "shell/motion/motion_behaviours.hpp"
#include "shell/shell_components.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velvetina::test {

inline std::filesystem::path scratchFile(const std::string& stem) {
    auto file = testsupport::scratchPath(stem);
    // Appends to the file name itself; the / operator would make a new path component.
    file += ".json";
    return file;
}

class ShellRig {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    ShellRig() : prefsFile(scratchFile("prefs")), prefs(prefsFile), loader(VELVETINA_ASSETS_DIR) {
        engine.setSceneSource(&loader);
        engine.provide<vel::Preferences>(&prefs);
        engine.provide<vel::Settings>(&settings);
        engine.provide<vel::SceneLoader>(&loader);
        auto& registry = engine.components();
        vel::registerRenderComponents(registry);
        vel::registerFxAndAudio(registry);
        registerMotionBehaviours(registry);
        registerShellComponents(registry);
        // Adds the input system that is looked up at the end of this constructor, so that lookup
        // has to stay behind this call.
        vel::addPhysicsAndUiSystems(engine);
        engine.addSystem(std::make_unique<vel::TweenSystem>(engine));
        engine.addSystem(std::make_unique<vel::FxSystem>(engine));
        engine.addSystem(std::make_unique<vel::AudioSystem>(engine, vel::AudioMode::silent));
        input = engine.system<vel::InputSystem>();
    }
    ~ShellRig() { std::filesystem::remove(prefsFile); }

    void seconds(double s) { engine.runFrames(static_cast<int>(s / kFrame + 0.5), kFrame); }
    void frames(int n) { engine.runFrames(n, kFrame); }
    // Plays every scripted pointer action.
    void playInput() {
        while (!input->script().idle()) engine.step(kFrame);
    }
    void pressUi(const std::string& path) {
        vel::GameObject* element = engine.find(path);
        // A failed ASSERT leaves this function but not the test that called it, which goes on
        // without the press.
        ASSERT_NE(element, nullptr) << path;
        input->script().pressUi(*element);
        playInput();
    }

    std::filesystem::path prefsFile;
    vel::Preferences prefs;
    vel::Settings settings;
    vel::SceneLoader loader;
    // Declared after the services whose addresses it is given, so it is destroyed before them and
    // does not outlive what it points to.
    vel::Engine engine;
    vel::InputSystem* input = nullptr;
};

// The real menu scenes; any level scene is an empty stand-in, so the menus can be left.
class MenuSource : public vel::SceneSource {
public:
    explicit MenuSource(vel::SceneLoader& loader) : loader_(loader) {}
    std::vector<std::unique_ptr<vel::GameObject>> build(vel::Engine& engine, std::string_view name) override {
        // Noted before the level check, so a level that was asked for appears in the list although
        // nothing is built for it.
        loaded.emplace_back(name);
        // "level4" gives an empty scene. "levelSelection" starts with the same letters but is a
        // menu, so it is let through to the loader.
        if (name.starts_with("level") && name != "levelSelection") return {};
        return loader_.build(engine, name);
    }
    std::vector<std::string> loaded;

private:
    vel::SceneLoader& loader_;
};

}  // namespace velvetina::test
