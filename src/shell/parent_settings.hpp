#pragma once
// What a grown-up sets in the parents' corner, kept in the preferences (whole numbers, one key
// each): the music and effects volume in percent, the wait before a hint in seconds (0: no
// hints) and the texts' language (0: the system's, else a number of kLanguages from 1). An entry
// that is missing or out of range reads as its default, and costs only itself.

#include "platform/core/engine.hpp"
#include "platform/storage/preferences.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace velvetina {

inline constexpr std::string_view kMusicVolumeKey = "parents.musicVolume";
inline constexpr std::string_view kEffectsVolumeKey = "parents.effectsVolume";
inline constexpr std::string_view kHintDelayKey = "parents.hintDelay";
inline constexpr std::string_view kLanguageKey = "parents.language";

inline constexpr int kVolumeStep = 25;  // percent
inline constexpr std::array<int, 4> kHintDelays{0, 3, 5, 10};

struct Language {
    std::string_view code;
    std::string_view name;  // in the language itself
};
inline constexpr std::array<Language, 8> kLanguages{{{"en", "English"},
                                                     {"de", "Deutsch"},
                                                     {"fr", "Français"},
                                                     {"es", "Español"},
                                                     {"it", "Italiano"},
                                                     {"pt", "Português"},
                                                     {"pl", "Polski"},
                                                     {"tr", "Türkçe"}}};

int musicVolume(const vel::Preferences& prefs);    // 0..100, default 100
int effectsVolume(const vel::Preferences& prefs);  // 0..100, default 100
// The chosen wait before a hint; none when the corner has not set one (the settings hold).
std::optional<int> hintDelay(const vel::Preferences& prefs);
// 0 for the system's language, else 1..8 into kLanguages.
int languageChoice(const vel::Preferences& prefs);
// The chosen language's code; empty for the system's.
std::string_view languageCode(const vel::Preferences& prefs);

// Gives the sound's groups the stored volumes (the voice goes with the effects).
void applyVolumes(vel::Engine& engine);

}  // namespace velvetina
