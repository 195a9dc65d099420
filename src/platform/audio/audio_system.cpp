#include "platform/audio/audio_system.hpp"

#include "platform/audio/ogg_length.hpp"
#include "platform/scene/asset_paths.hpp"
#include "platform/system/file_text.hpp"
#include "platform/system/log.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

namespace vel {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkSamples = 1024;
// Never heard: SDL's dummy driver sleeps a chunk at a time, and closing waits out that sleep.
constexpr int kSilentChunkSamples = 256;
constexpr std::uintmax_t kMaxOggBytes = std::uintmax_t{64} << 20;
constexpr int kChannelGrowth = 8;

constexpr SDL_AudioFormat kMixFormat = AUDIO_F32SYS;  // sums above full scale survive to the limiter

bool driverIsAudible(const char* driver) {
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "disk") != 0;
}

// A sound card the kernel knows (ALSA's device nodes).
bool soundCardPresent() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error))
        if (entry.path().filename().string().starts_with("pcmC")) return true;
    return false;
}

// The drivers to try, in order: the one SDL_AUDIODRIVER names, else the sound servers, then
// SDL's other drivers; those that reach a card directly only when there is one.
std::vector<std::string> driversToTry() {
    if (const char* chosen = SDL_getenv("SDL_AUDIODRIVER"); chosen && *chosen) return {chosen};
    const bool card = soundCardPresent();
    auto direct = [](std::string_view name) { return name == "alsa" || name == "sndio" || name == "dsp"; };
    std::vector<std::string> order{"pipewire", "pulseaudio"};
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        std::string name = SDL_GetAudioDriver(i);
        if (name == "dummy" || name == "disk" || (direct(name) && !card)) continue;
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    }
    return order;
}

bool openMixerOutput(int chunkSamples = kChunkSamples) {
    return Mix_OpenAudio(kFrequency, kMixFormat, 2, chunkSamples) == 0;
}

float chunkSeconds(const Mix_Chunk* chunk) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!chunk || !Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0;
    int bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    if (bytesPerFrame <= 0) return 0;
    return static_cast<float>(chunk->alen) / static_cast<float>(bytesPerFrame * frequency);
}

// Length of a WAV file without a mixer (SDL core reads WAV on its own).
float wavSeconds(const std::filesystem::path& file) {
    SDL_AudioSpec wav;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &wav, &buffer, &length)) return -1;
    SDL_FreeWAV(buffer);
    int bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(wav.format) / 8) * wav.channels;
    if (bytesPerFrame <= 0 || wav.freq <= 0) return 0;
    return static_cast<float>(length) / static_cast<float>(bytesPerFrame * wav.freq);
}

// The length the mixer would give an Ogg Vorbis clip once decoded (see chunkSeconds), from the
// file's headers; empty when the mixer would resample it by other than a whole factor, or the
// file is not a plain Vorbis one.
std::optional<float> oggSeconds(const std::filesystem::path& file) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return std::nullopt;
    auto bytes = readFileText(file, nullptr, kMaxOggBytes);
    if (!bytes) return std::nullopt;
    auto length = oggVorbisLength(*bytes);
    if (!length || frequency % length->rate != 0) return std::nullopt;
    const std::uint64_t bytesPerFrame = SDL_AUDIO_BITSIZE(format) / 8 * static_cast<std::uint64_t>(channels);
    const std::uint64_t bytesPerSourceFrame = static_cast<std::uint64_t>(frequency / length->rate) * bytesPerFrame;
    // A damaged last granule can be near 2^64: refused before the product wraps.
    if (bytesPerFrame == 0 || length->frames > UINT32_MAX / bytesPerSourceFrame) return std::nullopt;
    const std::uint64_t alen = length->frames * bytesPerSourceFrame;
    return static_cast<float>(static_cast<Uint32>(alen)) / static_cast<float>(bytesPerFrame * frequency);
}

}  // namespace

std::string FieldText<SoundGroup>::parse(SoundGroup& out, std::string_view text) {
    if (text == "effects") out = SoundGroup::effects;
    else if (text == "voice") out = SoundGroup::voice;
    else if (text == "music") out = SoundGroup::music;
    else return "expected \"effects\", \"voice\" or \"music\", not \"" + std::string(text) + "\"";
    return {};
}

std::string FieldText<AudioClip>::parse(AudioClip& out, std::string_view text) {
    std::filesystem::path path(text);
    if (path.is_absolute()) return "an audio clip is a path under the assets folder, not \"" + std::string(text) + "\"";
    for (const auto& part : path)
        if (part == "..") return "an audio clip may not leave the assets folder: \"" + std::string(text) + "\"";
    out.path = std::string(text);
    return {};
}

AudioSystem::AudioSystem(Engine& engine, AudioMode mode) : engine_(engine) { openMixer(mode); }

void AudioSystem::openMixer(AudioMode mode) {
    if (mode == AudioMode::off) return;
    mixOnly_ = mode == AudioMode::mixOnly;
    silent_ = mode == AudioMode::silent;
    // The audio subsystem starts on the dummy driver, which always opens at once; the device
    // is then looked for on a thread of its own while the game starts (opening a device, and
    // leaving a driver that has none, can take a tenth of a second). The subsystem stays
    // initialised throughout, so the other thread never changes what SDL has initialised.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    sdlAudio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (mode == AudioMode::device && sdlAudio_) {
        auto open = [this] {
            opened_ = openDeviceOrDummy(openerNote_);
            openerDone_ = true;
        };
        try {
            opener_ = std::thread(open);
        } catch (const std::system_error&) {
            // No threads (a browser page without them): opened here, which is quick there.
            open();
            if (!openerNote_.empty()) log::info("no audio device ({}); the game runs silent", openerNote_);
            mixerReady(opened_);
        }
        return;
    }
    // The dummy driver still lets the mixer decode clips, so lengths are known.
    bool opened = sdlAudio_ && openMixerOutput(mode == AudioMode::silent ? kSilentChunkSamples : kChunkSamples);
    if (!opened && sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO), sdlAudio_ = false;
    mixerReady(opened);
}

// On the opening thread: the first driver that opens an output, else the dummy driver.
bool AudioSystem::openDeviceOrDummy(std::string& note) {
    SDL_AudioQuit();
    std::vector<std::string> tried;
    for (const std::string& driver : driversToTry()) {
        if (SDL_AudioInit(driver.c_str()) == 0) {
            if (openMixerOutput()) return true;
            SDL_AudioQuit();
        }
        tried.push_back(driver);
    }
    note = tried.empty() ? std::string("no sound server or sound card") : "tried " + [&] {
        std::string list;
        for (const std::string& d : tried) list += (list.empty() ? "" : ", ") + d;
        return list;
    }();
    return SDL_AudioInit("dummy") == 0 && openMixerOutput();
}

void AudioSystem::finishOpening() {
    if (!opener_.joinable()) return;
    opener_.join();
    if (!openerNote_.empty()) log::info("no audio device ({}); the game runs silent", openerNote_);
    mixerReady(opened_);
}

void AudioSystem::mixerReady(bool opened) {
    if (!opened) {
        log::warn("audio mixer unavailable ({}); sound lengths unknown", SDL_GetError());
        return;
    }
    mixerOpen_ = true;
    int formats = Mix_Init(MIX_INIT_OGG);
    if ((formats & MIX_INIT_OGG) == 0) log::warn("OGG sounds unsupported: {}", Mix_GetError());
    audible_ = mixOnly_ || driverIsAudible(SDL_GetCurrentAudioDriver());
    Mix_AllocateChannels(0);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    if (format == kMixFormat) {
        limiter_.emplace(frequency);
        Mix_SetPostMix(&AudioSystem::postMix, this);
    }
    log::debug("audio: driver {}, {}", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "none",
               audible_ ? "audible" : "silent");
}

void AudioSystem::setPaused(bool paused) {
    finishOpening();
    if (!mixerOpen_) return;
    if (paused) Mix_Pause(-1);
    else Mix_Resume(-1);
}

void AudioSystem::beginFrame() {
    if (opener_.joinable() && openerDone()) finishOpening();
}

void AudioSystem::postMix(void* self, Uint8* stream, int bytes) {
    auto& audio = *static_cast<AudioSystem*>(self);
    auto* samples = reinterpret_cast<float*>(stream);
    std::size_t count = static_cast<std::size_t>(bytes) / sizeof(float);
    audio.limiter_->process(samples, count / 2, 2);
    std::lock_guard lock(audio.tapLock_);
    if (audio.tap_) audio.tap_(std::span<const float>(samples, count));
}

void AudioSystem::tapOutput(std::function<void(std::span<const float>)> tap) {
    std::lock_guard lock(tapLock_);
    tap_ = std::move(tap);
}

AudioSystem::~AudioSystem() {
    finishOpening();
    if (mixerOpen_) {
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (auto& [path, decoded] : clips_)
            if (decoded.chunk) Mix_FreeChunk(decoded.chunk);
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioSystem::audible() {
    finishOpening();
    return audible_;
}

bool AudioSystem::mixerOpen() {
    finishOpening();
    return mixerOpen_;
}

int AudioSystem::mixerVolume(float volume, SoundGroup group) const {
    auto g = static_cast<std::size_t>(group);
    float v = muted_ ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * master_ * kGroupGain[g] * groupVolume_[g];
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

void AudioSystem::applyVolumes() {
    for (int c = 0; c < channels_; ++c) setChannelVolume(c, channelVolume_[c]);
}

void AudioSystem::setMuted(bool muted) {
    muted_ = muted;
    applyVolumes();
}

void AudioSystem::setMasterVolume(float volume) {
    master_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    applyVolumes();
}

void AudioSystem::setGroupVolume(SoundGroup group, float volume) {
    float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    float& now = groupVolume_[static_cast<std::size_t>(group)];
    if (v == now) return;
    now = v;
    applyVolumes();
}

const AudioSystem::Decoded& AudioSystem::decode(const AudioClip& clip) {
    finishOpening();  // the clip is decoded for the mixer's output, once it is open
    auto [it, fresh] = clips_.try_emplace(clip.path);
    Decoded& decoded = it->second;
    if (!fresh) return decoded;
    std::filesystem::path file = assetPathsOf(engine_).resolve(clip.path);
    std::error_code error;
    if (clip.path.empty() || !std::filesystem::is_regular_file(file, error)) {
        log::warn("sound {} not found; it plays nothing", file.string());
        return decoded;
    }
    if (mixerOpen_ && silent_) {
        // Never played: the length alone, from the headers, spares decoding the clip.
        if (auto seconds = oggSeconds(file)) {
            decoded.seconds = *seconds;
            decoded.ok = true;
            return decoded;
        }
    }
    if (mixerOpen_) {
        decoded.chunk = Mix_LoadWAV(file.string().c_str());
        if (!decoded.chunk) {
            log::warn("sound {} could not be decoded ({}); it plays nothing", file.string(), Mix_GetError());
            return decoded;
        }
        decoded.seconds = chunkSeconds(decoded.chunk);
        decoded.ok = true;
        return decoded;
    }
    float seconds = wavSeconds(file);
    decoded.seconds = std::max(seconds, 0.0f);
    decoded.ok = true;  // present; its length is known only for WAV files
    return decoded;
}

int AudioSystem::acquireChannel() {
    finishOpening();
    if (!mixerOpen_) return -1;
    if (freeChannels_.empty()) {
        int grown = Mix_AllocateChannels(channels_ + kChannelGrowth);
        for (int c = grown - 1; c >= channels_; --c) freeChannels_.push_back(c);
        channels_ = grown;
        channelVolume_.resize(static_cast<std::size_t>(channels_), 1.0f);
        channelGroup_.resize(static_cast<std::size_t>(channels_), SoundGroup::effects);
        if (freeChannels_.empty()) return -1;
    }
    int channel = freeChannels_.back();
    freeChannels_.pop_back();
    return channel;
}

void AudioSystem::releaseChannel(int channel) {
    if (channel < 0 || channel >= channels_) return;
    Mix_HaltChannel(channel);
    if (std::find(freeChannels_.begin(), freeChannels_.end(), channel) == freeChannels_.end())
        freeChannels_.push_back(channel);
}

bool AudioSystem::playOn(int channel, const Decoded& sound, bool loop, float volume, SoundGroup group) {
    if (channel < 0 || channel >= channels_ || !sound.chunk || !audible_) return false;
    channelGroup_[static_cast<std::size_t>(channel)] = group;
    setChannelVolume(channel, volume);
    if (Mix_PlayChannel(channel, sound.chunk, loop ? -1 : 0) < 0) {
        log::warn("sound could not be played: {}", Mix_GetError());
        return false;
    }
    return true;
}

void AudioSystem::haltChannel(int channel) {
    if (channel >= 0 && channel < channels_) Mix_HaltChannel(channel);
}

bool AudioSystem::channelPlaying(int channel) const {
    return channel >= 0 && channel < channels_ && Mix_Playing(channel) != 0;
}

void AudioSystem::setChannelVolume(int channel, float volume) {
    if (channel < 0 || channel >= channels_) return;
    channelVolume_[static_cast<std::size_t>(channel)] = volume;
    Mix_Volume(channel, mixerVolume(volume, channelGroup_[static_cast<std::size_t>(channel)]));
}

}  // namespace vel
