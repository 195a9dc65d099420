/*
 * Walks an Ogg file page by page, using the segment table to jump over each body, and returns the
 * last granule position with the rate from the first page. Header, table and body are each checked
 * against the bytes left, so truncated input gives an empty result.
 */
#include "platform/audio/ogg_length.hpp"

#include <cstring>

namespace vel {

namespace {

constexpr std::size_t kPageHeader = 27;
constexpr unsigned char kLastPage = 0x04;

// Builds the number from its highest byte down: bytes 44 AC 00 00 give 44100. The caller must have
// checked that at + width lies within bytes.
std::uint64_t little(std::string_view bytes, std::size_t at, int width) {
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

}  // namespace

std::optional<OggLength> oggVorbisLength(std::string_view bytes) {
    std::optional<std::uint64_t> serial;
    std::uint64_t granule = 0;
    bool ended = false;
    int rate = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Bytes after the page flagged as last are refused as well.
        if (ended || bytes.size() - at < kPageHeader || bytes.substr(at, 4) != "OggS" || bytes[at + 4] != 0)
            return std::nullopt;
        const auto flags = static_cast<unsigned char>(bytes[at + 5]);
        const std::uint64_t pageSerial = little(bytes, at + 14, 4);
        if (serial && *serial != pageSerial) return std::nullopt;  // chained or multiplexed
        const std::size_t segments = static_cast<unsigned char>(bytes[at + 26]);
        if (bytes.size() - at - kPageHeader < segments) return std::nullopt;
        std::size_t body = 0;
        // Segment sizes add up to the body: 255, 255 and 10 make 520.
        for (std::size_t s = 0; s < segments; ++s) body += static_cast<unsigned char>(bytes[at + kPageHeader + s]);
        const std::size_t start = at + kPageHeader + segments;
        if (bytes.size() - start < body) return std::nullopt;
        // Sixteen bytes are just enough to reach the end of the four-byte rate at offset 12.
        if (!serial) {
            // The identification header: packet type 1, "vorbis", version, channels, rate.
            if (body < 16 || bytes.substr(start, 7) != std::string_view("\x01vorbis", 7) ||
                little(bytes, start + 7, 4) != 0)
                return std::nullopt;
            rate = static_cast<int>(little(bytes, start + 12, 4));
            serial = pageSerial;
        }
        const std::uint64_t pageGranule = little(bytes, at + 6, 8);
        if (pageGranule != ~std::uint64_t{0}) granule = pageGranule;  // all ones: no packet ends here
        ended = (flags & kLastPage) != 0;
        at = start + body;
    }
    // Empty input ends here with ended still false; a rate too large for int turns negative and is
    // refused.
    if (!ended || rate <= 0) return std::nullopt;
    return OggLength{granule, rate};
}

}  // namespace vel
