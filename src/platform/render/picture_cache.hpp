#pragma once
// Rasterised pictures for one SDL renderer. SVGs are rasterised at the display's real pixel
// scale (design pixels x viewport scale) and again when that scale changes; PNGs are loaded as
// they are. A picture that is missing or broken logs one warning and is then skipped.

#include "platform/core/picture.hpp"
#include "platform/render/raster_cache.hpp"
#include "platform/render/trimmed_picture.hpp"

#include <SDL.h>

#include <chrono>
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

class PictureQueue;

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

// What a picture is drawn from: its file's bytes (an SVG recoloured) and, for an SVG, its design
// size and the pixels it is rasterised to. `key` names the picture by what it looks like: two
// references to the same bytes at the same size share it.
struct PictureSource {
    std::string bytes;
    bool svg = false;
    Vec2 natural;
    int rasterW = 0, rasterH = 0;
    std::string key;
};
std::optional<PictureSource> readPictureSource(const std::filesystem::path& assetsDir, const Picture& picture,
                                               float pixelScale, std::string* error);

// A picture made ready to hold: its source read, its raster found on disk or rasterised (and
// kept there), turned into a mask when `maskCutoff` is given, and trimmed. Any thread.
struct MadePicture {
    std::string key;  // the source's key (and the mask's cutoff)
    TrimmedPicture trimmed;
    Vec2 size;
    bool ok = false;
    bool rasterised = false;  // not found on disk
    bool diskOnly = false;    // made ahead for the disk cache, not to be held
    std::string why;
};
MadePicture makePicture(const std::filesystem::path& assetsDir, const Picture& picture, float pixelScale,
                        std::optional<float> maskCutoff, RasterCache* disk);

// Trims a rasterised picture (any 32-bit format with alpha in the top byte) to its content.
TrimmedPicture trimPicture(SurfacePtr canvas);

// Rasterised pictures, each held once: as a texture for a renderer that draws them, or as
// pixels for one that blends them itself. Only the visible part of each picture is held, and
// one entry serves every reference to the same bytes at the same size.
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
        bool opaque = false;       // every texel of the whole canvas fully opaque

        bool shows() const { return held.w > 0 && held.h > 0 && (texture || pixels); }
        // Texture coordinates (fractions of the canvas) of the held part's edges.
        float u0() const { return static_cast<float>(held.x) / static_cast<float>(canvasW); }
        float u1() const { return static_cast<float>(held.x + held.w) / static_cast<float>(canvasW); }
        float v0() const { return static_cast<float>(held.y) / static_cast<float>(canvasH); }
        float v1() const { return static_cast<float>(held.y + held.h) / static_cast<float>(canvasH); }
    };

    // `disk`, when given, keeps rasters across runs.
    PictureCache(SDL_Renderer* renderer, std::filesystem::path assetsDir, Holding holding = Holding::textures,
                 std::unique_ptr<RasterCache> disk = nullptr);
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

    // A picture asked for, plain or as a mask.
    struct Wanted {
        Picture picture;
        std::optional<float> maskCutoff;
    };
    // Rasterises every picture in `pictures` now, several at a time; each is trimmed and its
    // canvas freed as soon as it is ready, so the peak is not the sum of all canvases.
    void preload(const std::vector<Picture>& pictures);
    void preload(const std::vector<Wanted>& pictures);

    // Makes `pictures` in the background, in this order, for takeLoaded to hold; a picture
    // asked for before it arrived is made (or waited for) then.
    void loadLater(const std::vector<Picture>& pictures);
    // Rasterises `pictures` in the background into the disk cache only, so that they cost a read
    // and no memory until they are first asked for (held like loadLater without a disk cache).
    void rasteriseAhead(const std::vector<Picture>& pictures);
    // Holds the pictures made in the background so far (made here within `budget` when there
    // are no worker threads). True while some are still to come.
    bool takeLoaded(std::chrono::microseconds budget);

    // While on, get and getMask make nothing: they note what they lack and return null.
    void noteMisses(bool on) { noting_ = on; }
    std::vector<Wanted> takeMisses() {
        missed_.clear();
        return std::exchange(misses_, {});
    }

    void clear();
    // Lets go of a picture whose file may now hold other pixels (a removed photo whose name a later
    // one takes): the next get reads the file again.
    void forget(const Picture& picture);
    // Distinct pictures held (textures or pixel copies), and their bytes.
    std::size_t textureCount() const { return entries_.size(); }
    std::size_t heldBytes() const;
    // SVGs rasterised since the cache was made (not found on disk).
    long long rasterisedCount() const { return rasterised_; }
    const std::filesystem::path& assetsDir() const { return assetsDir_; }
    RasterCache* disk() const { return disk_.get(); }

private:
    const Entry* find(const std::string& lookup) const;
    bool queued(const std::string& lookup) const;
    void queue(const std::vector<Picture>& pictures, bool hold);
    const Entry* make(const std::string& lookup, const Picture& picture, std::optional<float> maskCutoff);
    // Holds a made picture under its key and `lookup`; null (warned once) when it failed.
    const Entry* store(const std::string& lookup, MadePicture made);
    void warnOnce(const std::string& key, const std::string& why);

    SDL_Renderer* renderer_;
    std::filesystem::path assetsDir_;
    Holding holding_;
    float scale_ = 1.0f;
    std::uint64_t nextSerial_ = 1;
    std::unique_ptr<RasterCache> disk_;
    long long rasterised_ = 0;
    std::unordered_map<std::string, Entry> entries_;  // by the source's key
    std::unordered_map<std::string, const Entry*> byReference_;  // by the picture's text (and mask)
    std::set<std::string> failed_;  // references that failed (warned once each)
    std::unique_ptr<PictureQueue> later_;
    bool noting_ = false;
    std::vector<Wanted> misses_;
    std::set<std::string> missed_;
};

}  // namespace vel
