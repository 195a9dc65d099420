#pragma once
// Runs particle systems and animators after the per-frame callbacks (engine lateUpdate), with
// game time. Particle systems and animators register themselves when they join the engine;
// the renderer reads the particles through forEachDrawable.

#include "platform/core/engine.hpp"
#include "platform/fx/animation_clip.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class Animator;
class ParticleSystem;

class FxSystem : public EngineSystem {
public:
    // Picks up the particle systems and animators already live in `engine`.
    explicit FxSystem(Engine& engine);

    void lateUpdate() override;

    // Every particle system that should be drawn now (active, enabled, with live particles),
    // in the order they joined the engine.
    void forEachDrawable(const std::function<void(const ParticleSystem&)>& visit) const;

    // Clip files, parsed once and reread when the file changes. Null (logged once per
    // version of the file) when the file is missing or broken.
    std::shared_ptr<const AnimationClip> clip(const std::filesystem::path& file);

    void add(ParticleSystem* system);
    void remove(ParticleSystem* system);
    void add(Animator* animator);
    void remove(Animator* animator);

private:
    struct CachedClip {
        std::filesystem::file_time_type modified{};
        bool existed = false;
        std::shared_ptr<const AnimationClip> clip;
    };

    Engine& engine_;
    std::vector<ParticleSystem*> particles_;  // removed entries become null until the next step
    std::vector<Animator*> animators_;
    std::map<std::string, CachedClip> clips_;
};

// Loads a clip file without a cache (no FxSystem): null and logged when missing or broken.
std::shared_ptr<const AnimationClip> loadClipLogged(const std::filesystem::path& file);

}  // namespace vel
