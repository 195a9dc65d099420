#pragma once
// Frame animation clips: keyframed tracks of an object or its descendants, read from JSON
// files (format: assets/animations/README.md). Numbers and vectors interpolate linearly
// between keys; pictures and the active flag switch at their keys.

#include "platform/core/math.hpp"
#include "platform/core/picture.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class ClipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class AnimatedProperty { position, rotation, scale, sprite, opacity, active };

struct AnimationKey {
    float time = 0;
    Vec3 vector;       // position, scale
    float number = 0;  // rotation, opacity
    Picture picture;   // sprite
    bool flag = false; // active
};

struct AnimationTrack {
    std::string path;  // "" = the animated object; "child/grandchild" = a descendant
    AnimatedProperty property = AnimatedProperty::position;
    std::vector<AnimationKey> keys;  // sorted by time, at least one

    // The key in force at `time` for stepped properties; the last key at or before it,
    // or the first key before the first.
    const AnimationKey& stepAt(float time) const;
    // Linear interpolation of vector / number at `time` (held outside the keys).
    Vec3 vectorAt(float time) const;
    float numberAt(float time) const;
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds; the last key's time unless the file says
    bool loop = false;
    std::vector<AnimationTrack> tracks;
};

// Parses a clip document; throws ClipError naming the problem (without the file name).
AnimationClip parseClip(const nlohmann::json& document, std::string name);
// Limits on a clip file: its size, and how deep its values nest.
inline constexpr std::uintmax_t kMaxClipFileBytes = std::uintmax_t{4} << 20;
inline constexpr int kMaxClipDepth = 16;

// Reads and parses a clip file; the clip is named after the file's stem. Throws ClipError
// "<file>: <problem>".
AnimationClip loadClipFile(const std::filesystem::path& file);

}  // namespace vel
