#pragma once
// Sound output through SDL2_mixer: one mixer channel per sound source, decoded clips cached by
// path, a global volume and mute switch, a volume per sound group. The mix is made in floating
// point and passes a peak limiter, so the sum of many sounds never clips.
//
// The output: SDL's driver named by SDL_AUDIODRIVER when it is set; otherwise the sound servers
// first (PipeWire, PulseAudio), then the drivers that reach a sound card directly (ALSA, sndio,
// OSS) only when the machine has one, so a machine without sound says so in one line.
//
// Without an audio device (or with the dummy audio driver) the game runs silent: nothing is
// heard, but sources keep their state: a one-shot counts as playing for its clip's length in
// game seconds, a loop until it is stopped. Clips are still decoded (through the dummy driver)
// so that their lengths are known.

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/limiter.hpp"
#include "platform/audio/sound_group.hpp"
#include "platform/core/engine.hpp"

#include <filesystem>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <atomic>
#include <span>
#include <string>
#include <thread>
#include <vector>

struct Mix_Chunk;

namespace vel {

enum class AudioMode {
    device,  // the system's audio device; silent when none opens
    silent,  // decode through the dummy driver, never play
    mixOnly, // mix as if heard, through the dummy driver: nothing reaches a speaker (see tapOutput)
    off,     // no mixer at all: clip lengths only for WAV files
};

class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(Engine& engine, AudioMode mode = AudioMode::device);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // True when sound is really heard (a device is open and not the dummy driver). The device
    // opens on a thread of its own while the game starts; asking waits for it, as does the
    // first sound decoded or played.
    bool audible();
    bool mixerOpen();

    // Global switch and volume (0..1) over every source.
    void setMuted(bool muted);
    bool muted() const { return muted_; }
    void setMasterVolume(float volume);
    float masterVolume() const { return master_; }
    // The listener's volume (0..1) of one group, over its gain in the mix.
    void setGroupVolume(SoundGroup group, float volume);
    float groupVolume(SoundGroup group) const { return groupVolume_[static_cast<std::size_t>(group)]; }

    // Called on the sound thread with each block of the mixed output (interleaved stereo float
    // samples, after the limiter); an empty function removes the tap.
    void tapOutput(std::function<void(std::span<const float>)> tap);
    // Every channel holds where it is (the game is in the background), or goes on.
    void setPaused(bool paused);

    struct Decoded {
        Mix_Chunk* chunk = nullptr;  // null when not decoded (silent, or broken)
        float seconds = 0;           // length; 0 when unknown
        bool ok = false;             // the file exists and decoded (or its length is known)
    };
    // The decoded clip, cached by path; a missing or broken file logs one warning.
    const Decoded& decode(const AudioClip& clip);

    // Channels: one per source, grown as needed. -1 when there is no mixer.
    int acquireChannel();
    void releaseChannel(int channel);
    // Plays on `channel`; false when nothing could be played.
    bool playOn(int channel, const Decoded& sound, bool loop, float volume, SoundGroup group = SoundGroup::effects);
    void haltChannel(int channel);
    bool channelPlaying(int channel) const;
    void setChannelVolume(int channel, float volume);

    double now() const { return engine_.time().time; }
    Engine& engine() const { return engine_; }

    void beginFrame() override;  // takes the opened device when it is ready

private:
    void openMixer(AudioMode mode);
    bool openDeviceOrDummy(std::string& note);
    static void postMix(void* self, unsigned char* stream, int bytes);
    bool openerDone() const { return openerDone_.load(); }
    void finishOpening();
    void mixerReady(bool opened);
    int mixerVolume(float volume, SoundGroup group) const;
    void applyVolumes();

    Engine& engine_;
    bool sdlAudio_ = false;   // the audio subsystem was initialised by us
    std::thread opener_;
    std::atomic<bool> openerDone_{false};
    bool opened_ = false;     // written by the opener, read after joining it
    std::string openerNote_;  // why the device did not open
    bool mixerOpen_ = false;
    bool audible_ = false;
    bool mixOnly_ = false;
    bool silent_ = false;  // never played: lengths are read from the files where they can be
    bool muted_ = false;
    float master_ = 1.0f;
    std::map<std::string, Decoded> clips_;
    int channels_ = 0;
    std::vector<int> freeChannels_;
    std::vector<float> channelVolume_;  // source volume per channel, for master changes
    std::vector<SoundGroup> channelGroup_;
    std::array<float, kSoundGroups> groupVolume_{1.0f, 1.0f, 1.0f};
    std::optional<Limiter> limiter_;  // made when the mixer opens; used on the sound thread
    std::mutex tapLock_;
    std::function<void(std::span<const float>)> tap_;
};

}  // namespace vel
