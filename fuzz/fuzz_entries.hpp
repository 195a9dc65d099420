#pragma once
// What each fuzz target does with one input; the regression test replays the saved cases through
// the same functions. Each throws nothing but what a damaged input must never cause.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velfuzz {

using Input = std::span<const std::uint8_t>;

// The input as a scene file, and as a prefab file that a scene instantiates.
void fuzzScene(Input input);
// The input as the preferences file; then one write.
void fuzzPreferences(Input input);
// The input as a settings file; then every getter on the keys the game reads.
void fuzzSettings(Input input);
// The input as an animation clip file.
void fuzzClip(Input input);
// The input as an OGG file whose length is read from its page headers.
void fuzzOgg(Input input);

// The entry named "scene", "preferences", "settings", "clip" or "ogg"; null for another name.
using Entry = void (*)(Input);
Entry entryNamed(std::string_view name);

}  // namespace velfuzz
