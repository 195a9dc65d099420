/*
 * Keeps the lists of animators and particle systems and steps them on each lateUpdate, animators
 * first, so particles are simulated after the frame's poses are set. Entries come from a scan at
 * construction and from later add calls. Removal only blanks a slot, and the blanks are swept
 * after both loops, so indexes stay valid while a step adds or removes entries. Loaded clips are
 * cached here by file and shared between animators.
 */
#include "platform/fx/fx_system.hpp"

#include "platform/fx/animator.hpp"
#include "platform/fx/particle_system.hpp"
#include "platform/system/log.hpp"

#include <algorithm>
#include <system_error>

namespace vel {

namespace {

template <typename T>
void collectLive(GameObject& object, std::vector<T*>& out) {
    for (const auto& c : object.components())
        if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
    for (const auto& child : object.children()) collectLive(*child, out);
}

// The construction scan and a later add may offer the same item; listed twice, it would advance
// twice per frame.
template <typename T>
void addOnce(std::vector<T*>& list, T* item) {
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Erasing here would shift the list under a running loop: removing slot 0 while at slot 1 would
// make the loop skip the next item.
template <typename T>
void forget(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) *it = nullptr;
}

}  // namespace

FxSystem::FxSystem(Engine& engine) : engine_(engine) {
    engine.forEachObject([&](GameObject& root) {
        if (!root.live()) return;
        collectLive(root, particles_);
        collectLive(root, animators_);
    });
}

void FxSystem::lateUpdate() {
    float dt = engine_.time().deltaTime;
    // Index loops: posing an object may activate others, which may register more.
    for (std::size_t i = 0; i < animators_.size(); ++i) {
        // Copied out of the list because an add during advance may reallocate it.
        Animator* a = animators_[i];
        if (a && a->isActiveAndEnabled()) guarded(a, "animation", [&] { a->advance(dt); });
    }
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        ParticleSystem* p = particles_[i];
        if (p && p->isActiveAndEnabled()) guarded(p, "particles", [&] { p->simulate(dt); });
    }
    std::erase(animators_, nullptr);
    std::erase(particles_, nullptr);
}

void FxSystem::forEachDrawable(const std::function<void(const ParticleSystem&)>& visit) const {
    for (const ParticleSystem* p : particles_)
        if (p && p->drawable()) visit(*p);
}

// Turns a ClipError into a logged null, so callers treat a damaged clip like an absent one.
std::shared_ptr<const AnimationClip> loadClipLogged(const std::filesystem::path& file) {
    try {
        return std::make_shared<const AnimationClip>(loadClipFile(file));
    } catch (const ClipError& problem) {
        log::error("animation clip {}", problem.what());
        return nullptr;
    }
}

// A failed load is cached as null too, so it is logged once and retried only when the file
// appears, vanishes or gets a new modification time.
std::shared_ptr<const AnimationClip> FxSystem::clip(const std::filesystem::path& file) {
    std::error_code error;
    bool exists = std::filesystem::is_regular_file(file, error);
    auto modified = exists ? std::filesystem::last_write_time(file, error) : std::filesystem::file_time_type{};
    auto [it, fresh] = clips_.try_emplace(file.string());
    CachedClip& cached = it->second;
    if (fresh || cached.existed != exists || cached.modified != modified) {
        cached.existed = exists;
        cached.modified = modified;
        cached.clip = loadClipLogged(file);
    }
    return cached.clip;
}

void FxSystem::add(ParticleSystem* system) { addOnce(particles_, system); }
void FxSystem::remove(ParticleSystem* system) { forget(particles_, system); }
void FxSystem::add(Animator* animator) { addOnce(animators_, animator); }
void FxSystem::remove(Animator* animator) { forget(animators_, animator); }

}  // namespace vel
