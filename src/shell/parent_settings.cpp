/*
 * Reads the grown-ups' choices from the preferences and passes the volumes on to the audio system.
 * Each reader checks its own entry, so callers get a usable value without testing it. Nothing is
 * written back here.
 */
#include "shell/parent_settings.hpp"

#include "platform/audio/audio_system.hpp"

#include <algorithm>

namespace {

int volumeAt(const vel::Preferences& prefs, std::string_view key) {
    int v = prefs.getInt(key, 100);
    // A bad value is replaced, not clamped: both -5 and 150 read as 100.
    return v >= 0 && v <= 100 ? v : 100;
}

}  // namespace

int velvetina::musicVolume(const vel::Preferences& prefs) { return volumeAt(prefs, kMusicVolumeKey); }

int velvetina::effectsVolume(const vel::Preferences& prefs) { return volumeAt(prefs, kEffectsVolumeKey); }

std::optional<int> velvetina::hintDelay(const vel::Preferences& prefs) {
    // A missing key must differ from a stored 0, which is a real choice: no hints.
    if (!prefs.hasKey(kHintDelayKey)) return std::nullopt;
    int v = prefs.getInt(kHintDelayKey);
    if (std::find(kHintDelays.begin(), kHintDelays.end(), v) == kHintDelays.end()) return std::nullopt;
    return v;
}

int velvetina::languageChoice(const vel::Preferences& prefs) {
    int v = prefs.getInt(kLanguageKey, 0);
    return v >= 0 && v <= static_cast<int>(kLanguages.size()) ? v : 0;
}

std::string_view velvetina::languageCode(const vel::Preferences& prefs) {
    int choice = languageChoice(prefs);
    // Choices count from 1, the array from 0: choice 2 gives "de".
    return choice == 0 ? std::string_view() : kLanguages[static_cast<std::size_t>(choice - 1)].code;
}

void velvetina::applyVolumes(vel::Engine& engine) {
    auto* prefs = engine.service<vel::Preferences>();
    auto* audio = engine.system<vel::AudioSystem>();
    // Without a store or an audio system the group volumes stay as they are.
    if (!prefs || !audio) return;
    float effects = static_cast<float>(effectsVolume(*prefs)) / 100.0f;
    audio->setGroupVolume(vel::SoundGroup::music, static_cast<float>(musicVolume(*prefs)) / 100.0f);
    audio->setGroupVolume(vel::SoundGroup::effects, effects);
    audio->setGroupVolume(vel::SoundGroup::voice, effects);
}
