#pragma once
// The mix a sound belongs to. Each group has a gain that balances it against the others (voices
// over effects, music under both) and a listener's volume (0..1).

#include "platform/core/fields.hpp"

#include <array>
#include <string>
#include <string_view>

namespace vel {

enum class SoundGroup { effects, voice, music };
inline constexpr int kSoundGroups = 3;

// The balance of the mix, chosen with the limiter's ceiling so that a completion chime, a voice
// line and the music together stay under full scale.
inline constexpr std::array<float, kSoundGroups> kGroupGain{0.5f, 0.6f, 0.4f};

template <>
struct FieldText<SoundGroup> {
    static constexpr std::string_view name = "sound group";
    static std::string parse(SoundGroup& out, std::string_view text);  // "effects", "voice", "music"
};

}  // namespace vel
