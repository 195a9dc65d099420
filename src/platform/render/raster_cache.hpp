#pragma once
// Rasterised pictures kept on disk across runs, so a second start rasterises no SVG. An entry is
// found by its key (the picture's bytes, the pixels it was rasterised to, the rasteriser) and
// holds the source bytes again, so only the very same picture ever reads it back; the pixels
// carry a checksum and an entry that does not read back whole counts as missing (and is then
// written anew). Entries are written whole under a temporary name and then renamed. Past its
// budget the cache drops its oldest entries. A folder that cannot be written costs one warning;
// the game goes on without it. Safe to use from several threads.

#include "platform/core/math.hpp"
#include "platform/render/trimmed_picture.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

// What an entry holds: the picture as trimmed, and its design size.
struct CachedRaster {
    TrimmedPicture picture;
    Vec2 natural;
};

class RasterCache {
public:
    // Entries live in `dir` (made when first written); past `budgetBytes` the oldest go.
    RasterCache(std::filesystem::path dir, std::uint64_t budgetBytes);

    // The entry for `key` made from `source`, or nullopt when there is none that reads back whole.
    std::optional<CachedRaster> load(std::string_view key, std::string_view source);
    // Keeps `raster` for `key`; a failure to write warns once and switches writing off.
    void store(std::string_view key, std::string_view source, const CachedRaster& raster);

    const std::filesystem::path& dir() const { return dir_; }
    std::uint64_t budgetBytes() const { return budget_; }
    // The version of the rasteriser and of the entry layout, part of every key.
    static std::string rasteriserVersion();

private:
    std::filesystem::path fileFor(std::string_view key) const;
    void keepWithinBudget(std::uint64_t added);

    std::filesystem::path dir_;
    std::uint64_t budget_;
    std::atomic<bool> writable_{true};
    std::mutex sizeMutex_;
    std::optional<std::uint64_t> bytesHeld_;  // known after the first write looks
};

// A 64-bit hash of `bytes` (FNV-1a over 8-byte words): fast, for keys and checksums.
std::uint64_t hashBytes(std::string_view bytes);

}  // namespace vel
