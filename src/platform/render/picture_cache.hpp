#pragma once
// Rasterised pictures for one SDL renderer. SVGs are rasterised at the display's real pixel
// scale (design pixels x viewport scale) and again when that scale changes; PNGs are loaded as
// they are. A picture that is missing or broken logs one warning and is then skipped.

#include "platform/render/picture.hpp"

#include <SDL.h>

#include <cstdint>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace vel {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Natural size (design pixels) of an SVG document: its root width/height, else its viewBox.
std::optional<Vec2> svgNaturalSize(std::string_view svgText);

// Replaces the recolour key #FF00FF (any letter case) by `color` throughout `svgText`.
std::string recolorSvg(std::string svgText, Color color);

// Reads and rasterises `picture` under `assetsDir` at `pixelScale` pixels per design pixel, as
// ARGB8888. Returns null and the reason in *error on failure. `naturalSize` gets the design size.
// Needs no renderer (safe on any thread).
SurfacePtr rasterisePicture(const std::filesystem::path& assetsDir, const Picture& picture, float pixelScale,
                            Vec2* naturalSize, std::string* error);

class PictureCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        Vec2 size;        // design pixels
        Vec2 pixelSize;   // texture pixels
        SurfacePtr pixels;  // the texture's pixels (ARGB8888), when the cache keeps them
        SDL_Rect visible{};  // texels of `pixels` that are not fully clear
        std::uint64_t serial = 0;  // never given to another entry, even after a clear
    };

    PictureCache(SDL_Renderer* renderer, std::filesystem::path assetsDir);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // Drops every texture when the scale changes noticeably, so SVGs re-rasterise sharply.
    void setPixelScale(float scale);
    float pixelScale() const { return scale_; }

    // The picture's texture; null for an empty, missing or broken picture.
    const Entry* get(const Picture& picture);
    // The picture as a mask: white, alpha 255 where its alpha exceeds `cutoff`, else 0.
    const Entry* getMask(const Picture& picture, float cutoff);

    // Rasterises every picture in `pictures` now, several at a time.
    void preload(const std::vector<Picture>& pictures);

    // Keeps every picture's pixels next to its texture (renderers that draw them themselves).
    void setKeepPixels(bool keep) { keepPixels_ = keep; }

    void clear();
    std::size_t textureCount() const { return entries_.size(); }
    const std::filesystem::path& assetsDir() const { return assetsDir_; }

private:
    const Entry* store(const std::string& key, SurfacePtr surface, Vec2 size);
    void warnOnce(const std::string& key, const std::string& why);

    SDL_Renderer* renderer_;
    std::filesystem::path assetsDir_;
    float scale_ = 1.0f;
    bool keepPixels_ = false;
    std::uint64_t nextSerial_ = 1;
    std::unordered_map<std::string, Entry> entries_;
    std::set<std::string> failed_;  // keys that failed (warned once each)
};

}  // namespace vel
