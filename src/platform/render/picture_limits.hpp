#pragma once
// What a picture costs, known before it is decoded: the pixel size a picture file's header
// declares, and how complex an SVG document is. Past the limits a picture is refused with a
// reason, so no picture costs more than about a second or more memory than the largest raster.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

struct DeclaredSize {
    std::int64_t width = 0, height = 0;
    const char* format = "";  // "PNG", "JPEG", ...
};

// The size in a picture file's header, for the formats SDL_image reads here other than SVG:
// PNG, JPEG, GIF, BMP, WEBP, TIFF, QOI, PCX, PNM and XCF. nullopt for anything else, or a
// header cut short.
std::optional<DeclaredSize> declaredSize(std::string_view bytes);

// Why the picture file `bytes` may not be decoded: an unknown format, or a declared size past
// `maxSide` pixels a side or `maxPixels` in all; empty when it may.
std::string pictureTooLarge(std::string_view bytes, int maxSide, std::int64_t maxPixels);

// The limits on one SVG document.
inline constexpr std::size_t kMaxSvgBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxSvgElements = 1000;
inline constexpr std::size_t kMaxSvgSegments = 5000;  // points of every path, polyline and polygon

struct SvgCost {
    std::size_t elements = 0;
    std::size_t segments = 0;
};
SvgCost svgCost(std::string_view svgText);

// Why the SVG text costs too much to rasterise (its bytes, elements or path segments); empty
// when it does not.
std::string svgTooComplex(std::string_view svgText);

}  // namespace vel
