#pragma once
// The level scene's bank of sound sources. Only the doll's voice lines and the pick-up sound
// are used by the game; the other sources are scene data.

#include "platform/audio/sound_source.hpp"
#include "platform/core/engine.hpp"

#include <vector>

class SoundsManagerr : public vel::Behaviour {
    VEL_COMPONENT(SoundsManagerr)
public:
    ~SoundsManagerr() override;

    inline static SoundsManagerr* instance = nullptr;
    static SoundsManagerr* Instance() { return instance; }

    VEL_FIELD(vel::Ref<vel::SoundSource>, TouchSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, PickSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, DropSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, CompletionSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, CombSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, ShampoSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, rubSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, ShowerSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, SteamerSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, DryerSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, SecssorSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, ApplySound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, GuggleSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, TeethSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, LiquadSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, SugarSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, MachineSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, DrinkSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, EatSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, CoinSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, failSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, MusicSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, hitSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, JumpSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, bp);
    VEL_FIELD(vel::Ref<vel::SoundSource>, xray);
    VEL_FIELD(vel::Ref<vel::SoundSource>, syrop);
    VEL_FIELD(vel::Ref<vel::SoundSource>, heartbeat);
    VEL_FIELD(std::vector<vel::Ref<vel::SoundSource>>, ExpressionSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, audioSource);

    void start() override;

    // Plays one voice line chosen uniformly at random; none when the array is empty.
    void speakingSound();
};
