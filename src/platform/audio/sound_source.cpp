/*
 * Keeps the play state of one sound and drives a mixer channel while the audio system is audible;
 * otherwise game time decides when a one-shot ends. The channel is acquired on the first audible
 * play and kept across later ones until detached() gives it back.
 */
#include "platform/audio/sound_source.hpp"

#include "platform/audio/audio_system.hpp"
#include "platform/core/engine.hpp"
#include "platform/system/log.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

AudioSystem* SoundSource::audio() const { return owner() ? engine().system<AudioSystem>() : nullptr; }

void SoundSource::play() {
    if (!owner() || !isActiveAndEnabled()) return;
    AudioSystem* system = audio();
    // Stopping before the clip is checked means an empty or broken clip leaves silence instead of
    // the previous sound running on.
    stop();
    if (clip.empty()) return;
    if (!system) {
        // No audio system at all: a loop counts as playing, a one-shot ends at once.
        playing_ = loop;
        looping_ = loop;
        length_ = 0;
        return;
    }
    const AudioSystem::Decoded& sound = system->decode(clip);
    if (!sound.ok) return;
    length_ = sound.seconds;
    looping_ = loop;
    playing_ = true;
    startedAt_ = system->now();
    if (system->audible()) {
        if (channel_ < 0) channel_ = system->acquireChannel();
        // When playOn fails, isPlaying() falls back to the clock: a 2-second one-shot still counts
        // as playing for 2 game seconds.
        audible_ = system->playOn(channel_, sound, loop, volume, group);
    }
}

void SoundSource::stop() {
    if (audible_) {
        if (AudioSystem* system = audio()) system->haltChannel(channel_);
    }
    playing_ = false;
    audible_ = false;
}

bool SoundSource::isPlaying() const {
    if (!playing_) return false;
    if (audible_) {
        AudioSystem* system = audio();
        return system && system->channelPlaying(channel_);
    }
    if (looping_) return true;
    AudioSystem* system = audio();
    return system && system->now() - startedAt_ < static_cast<double>(length_);
}

void SoundSource::setVolume(float value) {
    // NaN would pass through clamp unchanged, so non-finite values become full volume first.
    volume = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 1.0f;
    if (audible_)
        if (AudioSystem* system = audio()) system->setChannelVolume(channel_, volume);
}

void SoundSource::releaseChannel() {
    if (channel_ < 0) return;
    if (AudioSystem* system = audio()) system->releaseChannel(channel_);
    channel_ = -1;
}

void SoundSource::attached() {}

void SoundSource::detached() {
    // Halting needs channel_, so it comes before the release resets it to -1.
    stop();
    releaseChannel();
}

void SoundSource::activeChanged(bool nowActive) {
    if (!nowActive) {
        stop();
    } else if (playOnAwake) {
        play();
    }
}

}  // namespace vel
