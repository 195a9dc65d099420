#pragma once
// Rasterised pictures for one SDL renderer. SVGs are rasterised at the display's real pixel
// scale (design pixels x viewport scale) and again when that scale changes; PNGs are loaded as
// they are. A picture that is missing or broken logs one warning and is then skipped.

#include "platform/core/picture.hpp"

#include <SDL.h>

#include <cstdint>

#include <filesystem>
#include <utility>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace vel {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Natural size (design pixels) of an SVG document: its root width/height, else its viewBox.
std::optional<Vec2> svgNaturalSize(std::string_view svgText);

// Limits on one SVG: its file, and the pixels it is rasterised to whatever size it claims.
inline constexpr std::uintmax_t kMaxSvgFileBytes = std::uintmax_t{16} << 20;
inline constexpr int kMaxRasterSide = 4096;
inline constexpr std::int64_t kMaxRasterPixels = std::int64_t{1} << 23;

// Pixels for a picture of `natural` design size at `pixelScale`, within the limits above (the
// aspect ratio kept).
std::pair<int, int> rasterSize(Vec2 natural, float pixelScale);

// Replaces the recolour key #FF00FF (any letter case) by `color` throughout `svgText`.
std::string recolorSvg(std::string svgText, Color color);

// Reads and rasterises `picture` under `assetsDir` at `pixelScale` pixels per design pixel, as
// ARGB8888. Returns null and the reason in *error on failure. `naturalSize` gets the design size.
// Needs no renderer (safe on any thread).
SurfacePtr rasterisePicture(const std::filesystem::path& assetsDir, const Picture& picture, float pixelScale,
                            Vec2* naturalSize, std::string* error);

// The part of a rasterised picture worth holding: its visible content with one clear texel
// round it (so filtering at its edge reads what the whole canvas would), as ARGB8888.
struct TrimmedPicture {
    SurfacePtr pixels;  // null when nothing of the picture is visible
    SDL_Rect held{};    // where `pixels` lie in the whole canvas
    int canvasW = 0, canvasH = 0;
};
// Trims a rasterised picture (any 32-bit format with alpha in the top byte) to its content.
TrimmedPicture trimPicture(SurfacePtr canvas);

// Rasterised pictures, each held once: as a texture for a renderer that draws them, or as
// pixels for one that blends them itself. Only the visible part of each picture is held.
class PictureCache {
public:
    enum class Holding { textures, pixels };

    struct Entry {
        Vec2 size;                 // design pixels of the whole picture
        int canvasW = 0, canvasH = 0;  // its pixels at the cache's scale
        SDL_Rect held{};           // the part held, in canvas pixels; empty when nothing shows
        SDL_Texture* texture = nullptr;  // the held part, when holding textures
        SurfacePtr pixels;         // the held part (ARGB8888), when holding pixels
        SDL_Rect visible{};        // texels of `pixels` that are not fully clear
        std::uint64_t serial = 0;  // never given to another entry, even after a clear

        bool shows() const { return held.w > 0 && held.h > 0 && (texture || pixels); }
        // Texture coordinates (fractions of the canvas) of the held part's edges.
        float u0() const { return static_cast<float>(held.x) / static_cast<float>(canvasW); }
        float u1() const { return static_cast<float>(held.x + held.w) / static_cast<float>(canvasW); }
        float v0() const { return static_cast<float>(held.y) / static_cast<float>(canvasH); }
        float v1() const { return static_cast<float>(held.y + held.h) / static_cast<float>(canvasH); }
    };

    PictureCache(SDL_Renderer* renderer, std::filesystem::path assetsDir, Holding holding = Holding::textures);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // Drops every picture when the scale changes noticeably, so SVGs re-rasterise sharply.
    void setPixelScale(float scale);
    float pixelScale() const { return scale_; }
    Holding holding() const { return holding_; }

    // The picture; null for an empty, missing or broken one. An entry that does not show
    // (wholly clear) is still returned: it is not rasterised again.
    const Entry* get(const Picture& picture);
    // The picture as a mask: white, alpha 255 where its alpha exceeds `cutoff`, else 0.
    const Entry* getMask(const Picture& picture, float cutoff);

    // Rasterises every picture in `pictures` now, several at a time; each is trimmed and its
    // canvas freed as soon as it is ready, so the peak is not the sum of all canvases.
    void preload(const std::vector<Picture>& pictures);

    void clear();
    std::size_t textureCount() const { return entries_.size(); }
    // Bytes of pixels held (textures or pixel copies).
    std::size_t heldBytes() const;
    const std::filesystem::path& assetsDir() const { return assetsDir_; }

private:
    const Entry* store(const std::string& key, TrimmedPicture trimmed, Vec2 size);
    void warnOnce(const std::string& key, const std::string& why);

    SDL_Renderer* renderer_;
    std::filesystem::path assetsDir_;
    Holding holding_;
    float scale_ = 1.0f;
    std::uint64_t nextSerial_ = 1;
    std::unordered_map<std::string, Entry> entries_;
    std::set<std::string> failed_;  // keys that failed (warned once each)
};

}  // namespace vel
