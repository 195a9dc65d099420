/*
 * Adds the particle, animation and sound component types to the given registry, so that one call
 * covers all three.
 */
#include "platform/fx/fx_components.hpp"

#include "platform/audio/sound_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/fx/animator.hpp"
#include "platform/fx/particle_system.hpp"

namespace vel {

void registerFxAndAudio(ComponentRegistry& registry) {
    registry.add<ParticleSystem>();
    registry.add<Animator>();
    registry.add<SoundSource>();
}

}  // namespace vel
