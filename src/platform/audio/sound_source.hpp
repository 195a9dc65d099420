#pragma once
// A sound played by its object on a mixer channel of its own. A source with `playOnAwake`
// plays each time it becomes active (a music holder: loop + playOnAwake, heard while its
// object is active); deactivating or destroying a source stops it.

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/sound_group.hpp"
#include "platform/core/component.hpp"

namespace vel {

class AudioSystem;

class SoundSource : public Component {
    VEL_COMPONENT(SoundSource)
public:
    VEL_FIELD(AudioClip, clip);
    VEL_FIELD(bool, loop, false);
    VEL_FIELD(float, volume, 1.0f);  // 0..1
    VEL_FIELD(bool, playOnAwake, false);
    VEL_FIELD(SoundGroup, group, SoundGroup::effects);  // its part of the mix

    // Plays the clip from its start (restarting it when already playing). Nothing is heard
    // for a missing clip; an inactive source stays silent.
    void play();
    void stop();
    // True while the clip plays: a one-shot until its end, a loop until stopped.
    bool isPlaying() const;
    void setVolume(float value);
    // Length of the clip in seconds (0 when unknown or missing).
    float clipLength() const { return length_; }

    void attached() override;
    void detached() override;
    void activeChanged(bool nowActive) override;

private:
    AudioSystem* audio() const;
    void releaseChannel();

    int channel_ = -1;
    bool playing_ = false;
    bool audible_ = false;   // really playing on the mixer
    bool looping_ = false;   // the loop flag the current play started with
    double startedAt_ = 0;   // game time of play(), for silent tracking
    float length_ = 0;
};

}  // namespace vel
