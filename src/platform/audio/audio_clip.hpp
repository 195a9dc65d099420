#pragma once
// A reference to a sound file, as written in scene files: a path under the assets folder,
// "audio/chime.ogg" (OGG or WAV). The audio system decodes and caches it on first use.

#include "platform/core/fields.hpp"

#include <string>
#include <string_view>

namespace vel {

struct AudioClip {
    std::string path;  // relative to the assets folder; empty = no sound

    bool empty() const { return path.empty(); }
    friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

template <>
struct FieldText<AudioClip> {
    static constexpr std::string_view name = "audio clip";
    static std::string parse(AudioClip& out, std::string_view text);
};

}  // namespace vel
