/*
 * Takes particles, animation and sound from scene text to running components in one pass. It fills
 * a small asset folder, wires up the loader, systems and component types, builds the scene, and
 * checks first the bound fields and then the state after one frame. The services and type
 * registrations come before the scene is built, because building it is what looks the types up by
 * name.
 */
#include "platform/audio/audio_system.hpp"
#include "platform/audio/sound_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/fx/animator.hpp"
#include "platform/fx/fx_components.hpp"
#include "platform/fx/fx_system.hpp"
#include "platform/fx/particle_system.hpp"
#include "platform/scene/scene_loader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The three components as a scene file writes them, against the bundled assets.
TEST(FxScene, ComponentsBindFromSceneFilesAndStartWhenLive) {
    fs::path root = fs::path(VELVETINA_TEST_TMP) / "fx-scene";
    fs::create_directories(root / "animations");
    std::ofstream(root / "animations" / "tap.json")
        << R"({"loop": true, "tracks": [{"property": "rotation", "keys": [{"time": 0, "value": 30}]}]})";
    fs::create_directories(root / "audio");
    // The folder stays from one run to the next, and without overwrite_existing a second run would
    // throw on the existing copy.
    fs::copy_file(fs::path(VELVETINA_ASSETS_DIR) / "audio/chime.ogg", root / "audio/chime.ogg",
                  fs::copy_options::overwrite_existing);

    vel::SceneLoader loader(root);
    vel::Engine engine;
    engine.provide(&loader);  // without an AssetPaths service, clips and sounds come from the loader's folder
    engine.addSystem(std::make_unique<vel::FxSystem>(engine));
    // Silent mode lets the sound count as playing without the test depending on an audio device.
    engine.addSystem(std::make_unique<vel::AudioSystem>(engine, vel::AudioMode::silent));
    vel::registerFxAndAudio(engine.components());

    engine.addRoots(loader.buildFromText(engine, R"({"objects": [
        {"name": "burst", "position": [1, 2], "components": [
            {"type": "ParticleSystem", "picture": "sprites/fx/star.svg", "duration": 0, "burstCount": 7,
             "burstTimes": [0.5], "burstCounts": [2], "simulationSpace": "local", "gravity": -1.5,
             "startColor": "#FF336680", "sortingOrder": 4}]},
        {"name": "hand", "components": [{"type": "Animator", "clips": ["tap"], "defaultClip": "tap"}]},
        {"name": "music", "components": [
            {"type": "SoundSource", "clip": "audio/chime.ogg", "loop": true, "playOnAwake": true, "volume": 0.4}]}
    ]})", "fx-scene.json"));

    auto& burst = engine.find("burst")->require<vel::ParticleSystem>();
    EXPECT_EQ(burst.picture.path, "sprites/fx/star.svg");
    EXPECT_EQ(burst.simulationSpace, vel::SimulationSpace::local);
    // The last two hex digits of "#FF336680" are the alpha: 0x80 is 128 of 255.
    EXPECT_FLOAT_EQ(burst.startColor.a, 128.0f / 255.0f);
    EXPECT_EQ(burst.sortingOrder, 4);
    EXPECT_EQ(engine.find("music")->require<vel::SoundSource>().isPlaying(), true);

    engine.runFrames(1);
    // With a duration of 0 the cycle is just its start burst of 7; the 2 listed for 0.5 s are not
    // among them.
    EXPECT_EQ(burst.particleCount(), 7u);  // played on awake
    EXPECT_FLOAT_EQ(engine.find("hand")->transform().localRotation(), 30);

    // An unknown enum word must stop the build with a SceneError and not fall back to a default.
    EXPECT_THROW(loader.buildFromText(engine, R"({"objects": [{"name": "x", "components": [
        {"type": "ParticleSystem", "simulationSpace": "galaxy"}]}]})", "bad.json"), vel::SceneError);
}

}  // namespace
