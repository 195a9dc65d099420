#pragma once
// Plain 8-bit RGB pictures and their PNG form. Works without SDL_Init.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vel {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // width*height*3 bytes, R G B, rows top to bottom

    // True when the size is positive, within the limits below and matches the pixel buffer.
    bool valid() const;
};

// Largest side and pixel count encodePng/decodePng accept; guards against absurd or hostile sizes.
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;

// The image as a PNG file's bytes; empty (and the reason in *error, when given) if the image is
// not valid or cannot be encoded.
std::vector<std::uint8_t> encodePng(const RgbImage& image, std::string* error = nullptr);

// A PNG file's bytes as RGB (an alpha channel is dropped, palettes expanded); nullopt if the bytes
// are not a PNG, are damaged or describe a picture over the limits.
std::optional<RgbImage> decodePng(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
std::optional<RgbImage> loadPng(const std::filesystem::path& file, std::string* error = nullptr);

// Writes the image as a PNG file, replacing `file` atomically. False (and the reason) on failure;
// a failed write leaves the old file as it was and no partial file behind.
bool savePng(const RgbImage& image, const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace vel
