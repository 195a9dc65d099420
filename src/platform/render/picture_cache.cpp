/*
 * Turns picture assets into pixels ready to draw and holds them by content. A picture is read,
 * bounded and recoloured, then given a key hashed from its bytes; makePicture decodes it,
 * optionally turns it into a mask and trims it, and store() files the result as a texture or as
 * plain pixels. entries_ owns the results by content key, while byReference_ maps each path,
 * recoloured key or mask name to one of them, so equal files share an entry. Worker threads run
 * just makePicture; the maps are changed on the calling thread. A new pixel scale empties the
 * cache.
 */
#include "platform/render/picture_cache.hpp"

#include "platform/render/picture_limits.hpp"
#include "platform/render/picture_queue.hpp"

#include "platform/render/soft_blit.hpp"
#include "platform/system/file_text.hpp"
#include "platform/system/log.hpp"
#include "platform/system/threads.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <tuple>

namespace vel {

namespace {

// The value of attribute `name` inside the tag text `tag`, or empty.
std::string_view attribute(std::string_view tag, std::string_view name) {
    std::size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        // A match counts only as a whole name: searching "width" in stroke-width="2" finds it
        // after a '-', so it is passed over.
        bool boundary = at == 0 || std::isspace(static_cast<unsigned char>(tag[at - 1]));
        std::size_t p = at + name.size();
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (boundary && p < tag.size() && tag[p] == '=') {
            ++p;
            while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
            if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
                char quote = tag[p];
                std::size_t end = tag.find(quote, p + 1);
                if (end == std::string_view::npos) return {};
                return tag.substr(p + 1, end - p - 1);
            }
        }
        // p lies past the matched name, so the search moves on with each round and ends.
        at = p;
    }
    return {};
}

// A length in user units ("120", "120px", "12.5"); nullopt for percentages and other units.
std::optional<float> length(std::string_view text) {
    // strtof needs a terminated string, which a view into the tag is not.
    std::string s(text);
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    // Written as !(v > 0) so that NaN is refused along with zero and negative lengths; infinity
    // needs its own test.
    if (end == s.c_str() || !(v > 0) || !std::isfinite(v)) return std::nullopt;
    std::string_view rest(end);
    // "50%" parses as 50 and leaves "%", so it is refused here and the caller falls back to the
    // viewBox.
    if (!rest.empty() && rest != "px") return std::nullopt;
    return v;
}

bool isSvg(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".svg";
}

// Takes ownership of `raw` in every case: it is either returned as it is or freed once the
// converted copy exists. Null comes back for null input and for a failed conversion.
SurfacePtr toArgb(SDL_Surface* raw) {
    if (!raw) return nullptr;
    SurfacePtr owned(raw);
    if (raw->format->format == SDL_PIXELFORMAT_ARGB8888) return owned;
    return SurfacePtr(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0));
}

}  // namespace

// Explicit width and height win. With only one of them, the other follows from the viewBox
// proportions: width 50 with viewBox "0 0 200 100" gives 50 x 25. With neither, the viewBox size
// itself is used.
std::optional<Vec2> svgNaturalSize(std::string_view svgText) {
    std::size_t open = svgText.find("<svg");
    if (open == std::string_view::npos) return std::nullopt;
    std::size_t close = svgText.find('>', open);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view tag = svgText.substr(open + 4, close - open - 4);
    auto w = length(attribute(tag, "width"));
    auto h = length(attribute(tag, "height"));
    if (w && h) return Vec2{*w, *h};
    std::string box(attribute(tag, "viewBox"));
    float x, y, bw, bh;
    // A viewBox may separate its numbers with commas, but the sscanf format below skips only white
    // space.
    for (char& c : box)
        if (c == ',') c = ' ';
    if (std::sscanf(box.c_str(), "%f %f %f %f", &x, &y, &bw, &bh) == 4 && bw > 0 && bh > 0) {
        if (w) return Vec2{*w, *w * bh / bw};
        if (h) return Vec2{*h * bw / bh, *h};
        return Vec2{bw, bh};
    }
    return std::nullopt;
}

// Swaps the placeholder colour #ff00ff, in either letter case, for `color`. Alpha is not written:
// (1, 0.5, 0) becomes "#ff8000" whatever its alpha.
std::string recolorSvg(std::string svgText, Color color) {
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", byte(color.r), byte(color.g), byte(color.b));
    // The replacement is as long as what it replaces and the search resumes after its '#', so
    // recolouring to the placeholder colour itself still ends.
    for (std::size_t at = 0; (at = svgText.find('#', at)) != std::string::npos; ++at) {
        // Too little text is left for '#' and six digits here, and so for any later '#' too.
        if (at + 7 > svgText.size()) break;
        bool key = true;
        static constexpr char kKey[] = "ff00ff";
        for (int i = 0; i < 6 && key; ++i)
            key = std::tolower(static_cast<unsigned char>(svgText[at + 1 + i])) == kKey[i];
        // "#FF00FF" but not the start of a longer hex run such as "#FF00FF80".
        if (key && (at + 7 == svgText.size() || !std::isxdigit(static_cast<unsigned char>(svgText[at + 7]))))
            svgText.replace(at, 7, hex);
    }
    return svgText;
}

std::pair<int, int> rasterSize(Vec2 natural, float pixelScale) {
    // Computed in double. `fit` is the strictest of the limits and at most 1, so nothing is
    // enlarged. The area limit takes a square root because both sides shrink: four times too many
    // pixels gives 0.5 for each side.
    double w = static_cast<double>(natural.x) * pixelScale, h = static_cast<double>(natural.y) * pixelScale;
    // Past the cap the whole picture shrinks alike: it is drawn at its size, only softer.
    const double fit = std::min({1.0, kMaxRasterSide / w, kMaxRasterSide / h,
                                 std::sqrt(static_cast<double>(kMaxRasterPixels) / (w * h))});
    // A side that rounds to nothing, such as 0.3 pixels, still gets one, since a raster needs at
    // least one pixel each way.
    const auto side = [&](double v) { return static_cast<int>(std::clamp(std::lround(v * fit), 1L, long{kMaxRasterSide})); };
    return {side(w), side(h)};
}

// Reads and checks a picture without decoding it, and works out the key that stands for its
// pixels. On failure the result is empty and `error`, if given, says why.
std::optional<PictureSource> readPictureSource(const std::filesystem::path& assetsDir, const Picture& picture,
                                               float pixelScale, std::string* error) {
    auto failWith = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::filesystem::path file = assetsDir / picture.path;
    PictureSource source;
    source.svg = isSvg(file);
    std::string why;
    auto bytes = readFileText(file, &why, source.svg ? kMaxSvgFileBytes : kDefaultMaxFileBytes);
    if (!bytes) return failWith("cannot read " + file.string() + ": " + why);
    if (bytes->empty()) return failWith(file.string() + " is empty");
    // Bounded before decoding: what the header declares, or what the document holds.
    if (const std::string why = source.svg ? svgTooComplex(*bytes) : pictureTooLarge(*bytes, kMaxRasterSide, kMaxRasterPixels);
        !why.empty())
        return failWith(file.string() + ": " + why);
    source.bytes = std::move(*bytes);
    char key[64];
    // Bitmaps are decoded at their own size and are not recoloured, so neither scale nor colour
    // enters their key.
    if (!source.svg) {
        std::snprintf(key, sizeof key, "%016llx.picture", static_cast<unsigned long long>(hashBytes(source.bytes)));
        source.key = key;
        return source;
    }
    // Recoloured before hashing, so each colour of one file gets its own key.
    if (picture.recolor) source.bytes = recolorSvg(std::move(source.bytes), *picture.recolor);
    // Without a size of its own the document's shapes would decide how many pixels it costs.
    const auto natural = svgNaturalSize(source.bytes);
    if (!natural) return failWith(file.string() + " has no size in pixels (width and height, or a viewBox)");
    source.natural = *natural;
    std::tie(source.rasterW, source.rasterH) = rasterSize(*natural, pixelScale);
    // The raster size is part of the key: the same document at another size is another picture,
    // while two scales that round to the same size share one.
    std::snprintf(key, sizeof key, "%016llx.svg@%dx%d", static_cast<unsigned long long>(hashBytes(source.bytes)),
                  source.rasterW, source.rasterH);
    source.key = key;
    return source;
}

namespace {

// The source's canvas as its loader made it (SVGs: 32-bit with alpha in the top byte).
SurfacePtr rasteriseSource(const PictureSource& source, Vec2* naturalSize, std::string* error) {
    auto failWith = [&](std::string why) {
        if (error) *error = std::move(why);
        return SurfacePtr{};
    };
    // The stream reads source.bytes in place, so the bytes must stay alive and unchanged until it
    // is closed below.
    SDL_RWops* rw = SDL_RWFromConstMem(source.bytes.data(), static_cast<int>(source.bytes.size()));
    if (!rw) return failWith(std::string("cannot read the picture: ") + SDL_GetError());
    // Neither loader closes the stream here (the 0 tells IMG_Load_RW not to), so it is closed once
    // for both, also when loading failed.
    SurfacePtr surface(source.svg ? IMG_LoadSizedSVG_RW(rw, source.rasterW, source.rasterH) : IMG_Load_RW(rw, 0));
    SDL_RWclose(rw);
    if (!surface) return failWith(std::string(source.svg ? "not a usable SVG: " : "not a usable picture: ") + IMG_GetError());
    // An SVG reports its size in user units, independent of the pixel scale; a bitmap reports its
    // pixel size.
    if (naturalSize)
        *naturalSize = source.svg ? source.natural : Vec2{static_cast<float>(surface->w), static_cast<float>(surface->h)};
    return surface;
}

// Copies `rect` of `from` (ARGB8888 or ABGR8888) into a new ARGB8888 surface.
SurfacePtr copyAsArgb(const SDL_Surface& from, const SDL_Rect& rect) {
    // `rect` must lie within `from`; nothing is clipped here.
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, rect.w, rect.h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    bool swap = from.format->format == SDL_PIXELFORMAT_ABGR8888;
    for (int y = 0; y < rect.h; ++y) {
        // Pitch counts bytes and may exceed the width times four, so rows are found by byte
        // address before turning to pixels.
        const auto* src = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(from.pixels) +
                                                                 static_cast<std::ptrdiff_t>(rect.y + y) * from.pitch) +
                          rect.x;
        auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * out->pitch);
        if (!swap) {
            std::memcpy(dst, src, static_cast<std::size_t>(rect.w) * 4);
            continue;
        }
        for (int x = 0; x < rect.w; ++x) {
            std::uint32_t p = src[x];
            // Alpha and green stay, red and blue trade places: 0x80112233 becomes 0x80332211.
            dst[x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        }
    }
    return out;
}

}  // namespace

// Gives the whole canvas, neither trimmed nor cached. release() hands the surface to toArgb, which
// then owns it.
SurfacePtr rasterisePicture(const std::filesystem::path& assetsDir, const Picture& picture, float pixelScale,
                            Vec2* naturalSize, std::string* error) {
    auto source = readPictureSource(assetsDir, picture, pixelScale, error);
    if (!source) return nullptr;
    SurfacePtr canvas = rasteriseSource(*source, naturalSize, error);
    return canvas ? toArgb(canvas.release()) : nullptr;
}

// Cuts the canvas down to its visible part. A canvas size of zero in the result means there was no
// usable canvas; a canvas size without pixels means nothing visible, or a cut that could not be
// allocated.
TrimmedPicture trimPicture(SurfacePtr canvas) {
    TrimmedPicture out;
    if (!canvas) return out;
    Uint32 format = canvas->format->format;
    // The two formats let through both hold alpha in the top byte; copyAsArgb swaps the colours of
    // the second while cutting, which saves a separate conversion.
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_ABGR8888) canvas = toArgb(canvas.release());
    if (!canvas) return out;
    out.canvasW = canvas->w;
    out.canvasH = canvas->h;
    SDL_Rect visible = visibleBounds(*canvas);
    if (visible.w <= 0 || visible.h <= 0) return out;
    // One texel of margin is kept where the canvas has it, so linear scaling can fade the edge
    // out. Visible columns 10 to 14 give x0 = 9 and x1 = 16, seven columns held.
    int x0 = std::max(0, visible.x - 1), y0 = std::max(0, visible.y - 1);
    int x1 = std::min(canvas->w, visible.x + visible.w + 1), y1 = std::min(canvas->h, visible.y + visible.h + 1);
    out.held = {x0, y0, x1 - x0, y1 - y0};
    // Nothing to cut and already in the right format: the canvas is handed on without a copy.
    if (out.held.w == canvas->w && out.held.h == canvas->h && format == SDL_PIXELFORMAT_ARGB8888) {
        out.pixels = std::move(canvas);
        return out;
    }
    out.pixels = copyAsArgb(*canvas, out.held);
    if (!out.pixels) out.held = {};
    return out;
}

namespace {

// Three decimals, so 0.5 gives "#mask0.500" and cutoffs equal to that precision share one mask.
// Used in lookups and content keys alike.
std::string maskSuffix(float cutoff) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "#mask%.3f", cutoff);
    return suffix;
}

// True when `held` is the whole canvas and none of its texels lets anything through.
bool wholeAndOpaque(const SDL_Surface& held, int canvasW, int canvasH) {
    // A trimmed picture has clear canvas around it, so it cannot cover everything behind it.
    if (held.w != canvasW || held.h != canvasH) return false;
    for (int y = 0; y < held.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(held.pixels) + y * held.pitch);
        for (int x = 0; x < held.w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// White where the picture's alpha exceeds `cutoff`, else clear.
void makeMask(SDL_Surface& surface, float cutoff) {
    SDL_LockSurface(&surface);
    // The limit is truncated and the test is strict: cutoff 0.5 gives 127, so alpha 128 shows and
    // 127 does not. Clear texels stay white with zero alpha, so blending between neighbours does
    // not darken the edge.
    int limit = static_cast<int>(std::clamp(cutoff, 0.0f, 1.0f) * 255.0f);
    for (int y = 0; y < surface.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface.pixels) + y * surface.pitch);
        for (int x = 0; x < surface.w; ++x)
            row[x] = static_cast<int>(row[x] >> 24) > limit ? 0xFFFFFFFFu : 0x00FFFFFFu;
    }
    SDL_UnlockSurface(&surface);
}

}  // namespace

// Does all the work that needs no renderer and touches none of the cache's maps. It runs on
// several threads at once, so `disk` gets load and store calls from all of them.
MadePicture makePicture(const std::filesystem::path& assetsDir, const Picture& picture, float pixelScale,
                        std::optional<float> maskCutoff, RasterCache* disk) {
    MadePicture made;
    auto source = readPictureSource(assetsDir, picture, pixelScale, &made.why);
    if (!source) return made;
    made.key = source->key + (maskCutoff ? maskSuffix(*maskCutoff) : std::string());
    // Only SVGs go to the disk cache; bitmaps are decoded anew each time.
    const bool keep = disk && source->svg;
    if (keep) {
        if (auto cached = disk->load(made.key, source->bytes)) {
            made.trimmed = std::move(cached->picture);
            made.size = cached->natural;
            made.ok = true;
            return made;
        }
    }
    SurfacePtr canvas = rasteriseSource(*source, &made.size, &made.why);
    // The mask is made before trimming, so the trim follows the mask's own outline. makeMask reads
    // alpha from the top byte, hence the conversion first.
    if (canvas && maskCutoff) {
        canvas = toArgb(canvas.release());
        if (canvas) makeMask(*canvas, *maskCutoff);
    }
    if (!canvas) return made;
    made.ok = true;
    // Stays false for a disk hit, so the cache's count covers real SVG rasterising only.
    made.rasterised = source->svg;
    made.trimmed = trimPicture(std::move(canvas));
    if (keep && made.trimmed.canvasW > 0) {
        // The pixels are moved into the entry for storing and moved back afterwards, which avoids
        // copying them.
        CachedRaster entry{std::move(made.trimmed), made.size};
        disk->store(made.key, source->bytes, entry);
        made.trimmed = std::move(entry.picture);
    }
    return made;
}

PictureCache::PictureCache(SDL_Renderer* renderer, std::filesystem::path assetsDir, Holding holding,
                           std::unique_ptr<RasterCache> disk)
    : renderer_(renderer), assetsDir_(std::move(assetsDir)), holding_(holding), disk_(std::move(disk)) {
    IMG_Init(IMG_INIT_PNG);  // once here, not lazily from several loading threads
    // A job carries its own scale, so the background work does not read scale_ while setPixelScale
    // changes it.
    later_ = std::make_unique<PictureQueue>([this](const PictureQueue::Job& job) {
        return makePicture(assetsDir_, job.picture, job.scale, job.maskCutoff, disk_.get());
    });
}

PictureCache::~PictureCache() {
    // Queue jobs use assetsDir_ and disk_, so the queue goes before anything else. clear() then
    // runs without one, which is why it tests later_.
    later_.reset();
    clear();
}

void PictureCache::clear() {
    // Entry pointers handed out earlier are invalid after this. failed_ is kept, so pictures that
    // failed are not tried again until forget() is called for them.
    if (later_) later_->cancel();
    for (auto& [key, entry] : entries_)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    entries_.clear();
    byReference_.clear();
}

void PictureCache::forget(const Picture& picture) {
    // Must be formed as in get(). Masks of the picture have lookups of their own and stay.
    const std::string lookup = picture.recolor ? picture.key() : picture.path;
    failed_.erase(lookup);
    auto named = byReference_.find(lookup);
    if (named == byReference_.end()) return;
    const Entry* entry = named->second;
    byReference_.erase(named);
    for (const auto& [other, held] : byReference_)
        if (held == entry) return;  // another reference shows the same bytes
    // The content key is not known here, so the entry is found by its address.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (&it->second != entry) continue;
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        entries_.erase(it);
        return;
    }
}

void PictureCache::setPixelScale(float scale) {
    // Refuses NaN as well as zero and negative scales.
    if (!(scale > 0)) return;
    // Changes within one percent keep the rasters: from 2.0, a scale of 2.01 is ignored and 2.05
    // empties the cache. The comparison is with the scale in use, so small drifts add up until
    // they count.
    if (std::fabs(scale - scale_) <= scale_ * 0.01f) return;
    clear();
    scale_ = scale;
}

std::size_t PictureCache::heldBytes() const {
    std::size_t bytes = 0;
    // Counts the trimmed area at four bytes a texel: a held part of 100 x 50 adds 20000.
    for (const auto& [key, entry] : entries_)
        if (entry.shows()) bytes += static_cast<std::size_t>(entry.held.w) * static_cast<std::size_t>(entry.held.h) * 4;
    return bytes;
}

void PictureCache::warnOnce(const std::string& key, const std::string& why) {
    // The set serves twice: the first insert logs, and make() refuses every lookup found in it.
    if (failed_.insert(key).second) log::warn("picture \"{}\" not drawn: {}", key, why);
}

const PictureCache::Entry* PictureCache::store(const std::string& lookup, MadePicture made) {
    if (!made.ok) {
        warnOnce(lookup, made.why);
        return nullptr;
    }
    // Counted before the duplicate check, since the work was done even if its result is dropped.
    if (made.rasterised) ++rasterised_;
    // Another reference to the same picture may have brought it in the meantime.
    if (auto it = entries_.find(made.key); it != entries_.end()) return byReference_[lookup] = &it->second;
    TrimmedPicture& trimmed = made.trimmed;
    if (trimmed.canvasW <= 0 || trimmed.canvasH <= 0) {
        warnOnce(lookup, "no pixels");
        return nullptr;
    }
    Entry entry;
    entry.size = made.size;
    entry.canvasW = trimmed.canvasW;
    entry.canvasH = trimmed.canvasH;
    entry.held = trimmed.held;
    // The counter is not reset by clear(), so a picture made again gets a new number.
    entry.serial = nextSerial_++;
    // Has to be read now: further down the pixels are moved into the entry, or dropped once the
    // texture exists.
    entry.opaque = trimmed.pixels && wholeAndOpaque(*trimmed.pixels, trimmed.canvasW, trimmed.canvasH);
    if (trimmed.pixels && holding_ == Holding::textures) {
        entry.texture = SDL_CreateTextureFromSurface(renderer_, trimmed.pixels.get());
        if (!entry.texture) {
            warnOnce(lookup, std::string("no texture: ") + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
    } else if (trimmed.pixels) {
        // Measured on the trimmed pixels, so this rectangle is relative to `held`, not to the
        // canvas.
        entry.visible = visibleBounds(*trimmed.pixels);
        entry.pixels = std::move(trimmed.pixels);
    }
    // byReference_ and callers keep this address, so entries_ must be a container that leaves its
    // elements in place as it grows.
    const Entry* held = &(entries_[made.key] = std::move(entry));
    return byReference_[lookup] = held;
}

const PictureCache::Entry* PictureCache::find(const std::string& lookup) const {
    auto it = byReference_.find(lookup);
    return it == byReference_.end() ? nullptr : it->second;
}

bool PictureCache::queued(const std::string& lookup) const { return later_->queued(lookup); }

const PictureCache::Entry* PictureCache::make(const std::string& lookup, const Picture& picture,
                                              std::optional<float> maskCutoff) {
    if (failed_.count(lookup)) return nullptr;
    // While noting, a missing picture is only recorded, once per lookup, and nothing is made.
    if (noting_) {
        if (missed_.insert(lookup).second) misses_.push_back({picture, maskCutoff});
        return nullptr;
    }
    // A result from the background is used if there is one; otherwise the picture is made right
    // here and the caller waits for it.
    if (auto made = later_->take(lookup)) return store(lookup, std::move(*made));
    return store(lookup, makePicture(assetsDir_, picture, scale_, maskCutoff, disk_.get()));
}

void PictureCache::loadLater(const std::vector<Picture>& pictures) { queue(pictures, true); }

// With a disk cache, makePicture has already stored the SVG rasters there, so the results need not
// be held in memory.
void PictureCache::rasteriseAhead(const std::vector<Picture>& pictures) { queue(pictures, disk_ == nullptr); }

void PictureCache::queue(const std::vector<Picture>& pictures, bool hold) {
    // Catches repeats within this list; queued() catches those from earlier calls.
    std::set<std::string> seen;
    for (const Picture& p : pictures) {
        if (p.empty()) continue;
        std::string lookup = p.recolor ? p.key() : p.path;
        if (byReference_.count(lookup) || failed_.count(lookup) || !seen.insert(lookup).second || queued(lookup))
            continue;
        later_->add({lookup, p, std::nullopt, scale_, hold});
    }
}

bool PictureCache::takeLoaded(std::chrono::microseconds budget) {
    // One at a time, the first whatever it costs, until the budget is spent.
    const auto until = std::chrono::steady_clock::now() + budget;
    // The budget is tested after each picture, so even a budget of zero takes one per call and the
    // queue still drains.
    do {
        auto next = later_->takeNext();
        if (!next) break;
        // Disk-only results are dropped, as are pictures that get() or preload() brought in
        // meanwhile.
        if (!next->second.diskOnly && !byReference_.count(next->first)) store(next->first, std::move(next->second));
    } while (std::chrono::steady_clock::now() < until);
    return !later_->empty();
}

const PictureCache::Entry* PictureCache::get(const Picture& picture) {
    if (picture.empty()) return nullptr;
    // A picture that is not recoloured is looked up by its path: no text is made for it every frame.
    std::string recoloured;
    // Both arms are lvalues, so the reference binds to the local text or to the picture's path
    // without copying. `recoloured` is declared outside to live as long as the reference.
    const std::string& lookup = picture.recolor ? (recoloured = picture.key()) : picture.path;
    if (const Entry* entry = find(lookup)) return entry;
    return make(lookup, picture, std::nullopt);
}

const PictureCache::Entry* PictureCache::getMask(const Picture& picture, float cutoff) {
    if (picture.empty()) return nullptr;
    // Uses key() even without a recolour; preload() must build the same text or its masks would
    // not be found here.
    std::string lookup = picture.key() + maskSuffix(cutoff);
    if (const Entry* entry = find(lookup)) return entry;
    return make(lookup, picture, cutoff);
}

void PictureCache::preload(const std::vector<Picture>& pictures) {
    std::vector<Wanted> wanted;
    wanted.reserve(pictures.size());
    for (const Picture& p : pictures) wanted.push_back({p, std::nullopt});
    preload(wanted);
}

void PictureCache::preload(const std::vector<Wanted>& pictures) {
    struct Job {
        Wanted wanted;
        std::string lookup;
        MadePicture made;
    };
    std::vector<Job> jobs;
    std::set<std::string> seen;
    for (const Wanted& w : pictures) {
        const Picture& p = w.picture;
        if (p.empty()) continue;
        std::string lookup = w.maskCutoff ? p.key() + maskSuffix(*w.maskCutoff) : p.recolor ? p.key() : p.path;
        // Also keeps two workers from making the same lookup.
        if (byReference_.count(lookup) || failed_.count(lookup) || !seen.insert(lookup).second) continue;
        // One on its way in the background is taken from there; one still waiting is made here.
        if (!later_->withdraw(lookup))
            if (auto made = later_->take(lookup)) {
                store(lookup, std::move(*made));
                continue;
            }
        jobs.push_back({w, lookup, {}});
    }
    // The list is complete before any thread starts, so it does not grow and the workers'
    // references into it stay valid.
    if (jobs.empty()) return;
    // Workers make the pictures, each freeing its canvas at once; this thread stores them as
    // they come (textures are made on the renderer's thread). Workers wait while as many
    // pictures as there are workers wait to be stored.
    unsigned workers = workerCount();
    std::mutex mutex;
    // `ready` wakes the storing thread when a picture is made; `room` wakes a worker when one was
    // taken away.
    std::condition_variable ready, room;
    std::vector<std::size_t> done;
    std::size_t next = 0;
    auto work = [&] {
        for (;;) {
            std::size_t i;
            {
                std::unique_lock lock(mutex);
                // The second condition lets workers leave once all jobs are claimed, even if
                // finished pictures are still waiting.
                room.wait(lock, [&] { return done.size() < workers || next >= jobs.size(); });
                if (next >= jobs.size()) return;
                // Claimed under the lock, so each job goes to one worker.
                i = next++;
            }
            Job& job = jobs[i];
            // Made outside the lock, so pictures are made in parallel. The index pushed under the
            // lock afterwards hands the job over to the storing thread.
            job.made = makePicture(assetsDir_, job.wanted.picture, scale_, job.wanted.maskCutoff, disk_.get());
            std::lock_guard lock(mutex);
            done.push_back(i);
            ready.notify_one();
        }
    };
    std::vector<std::thread> threads;
    try {
        if (workerThreadsAvailable())
            for (unsigned i = 0; i < workers && i < jobs.size(); ++i) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads: those started (or this one, below) do the rest.
    }
    // Here work() finishes every job before the loop below stores one. With room for 4 and 8 jobs
    // it would wait forever after the fourth, so the limit is raised to the number of jobs.
    if (threads.empty()) {
        workers = static_cast<unsigned>(jobs.size());  // this thread alone: no waiting for room
        work();
    }
    // Each job is pushed once, failed ones included, so counting to the number of jobs ends
    // exactly when all are handled.
    for (std::size_t stored = 0; stored < jobs.size(); ++stored) {
        std::size_t i;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return !done.empty(); });
            // The order of storing does not matter: the index leads back to the right lookup.
            i = done.back();
            done.pop_back();
            room.notify_one();
        }
        // Outside the lock, so workers carry on while a texture is made.
        store(jobs[i].lookup, std::move(jobs[i].made));
    }
    // The threads use this function's locals by reference, and destroying a std::thread that was
    // not joined ends the program.
    for (auto& t : threads) t.join();
}

}  // namespace vel
