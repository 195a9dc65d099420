#pragma once
// The length of an Ogg Vorbis file read from its page headers alone, without decoding it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vel {

struct OggLength {
    std::uint64_t frames = 0;  // samples per channel
    int rate = 0;              // samples a second
};

// A single-stream Vorbis file whose pages are whole: its sample rate (identification header)
// and sample count (the granule position of its last page). Empty for anything else.
std::optional<OggLength> oggVorbisLength(std::string_view bytes);

}  // namespace vel
