#pragma once
// Registers the effect and sound components (ParticleSystem, Animator, SoundSource) for the
// scene loader.

namespace vel {

class ComponentRegistry;

void registerFxAndAudio(ComponentRegistry& registry);

}  // namespace vel
