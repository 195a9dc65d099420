#include "platform/render/picture_cache.hpp"

#include "platform/render/soft_blit.hpp"
#include "platform/system/file_text.hpp"
#include "platform/system/log.hpp"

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

namespace vel {

namespace {

// The value of attribute `name` inside the tag text `tag`, or empty.
std::string_view attribute(std::string_view tag, std::string_view name) {
    std::size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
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
        at = p;
    }
    return {};
}

// A length in user units ("120", "120px", "12.5"); nullopt for percentages and other units.
std::optional<float> length(std::string_view text) {
    std::string s(text);
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (end == s.c_str() || !(v > 0) || !std::isfinite(v)) return std::nullopt;
    std::string_view rest(end);
    if (!rest.empty() && rest != "px") return std::nullopt;
    return v;
}

bool isSvg(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".svg";
}

SurfacePtr toArgb(SDL_Surface* raw) {
    if (!raw) return nullptr;
    SurfacePtr owned(raw);
    if (raw->format->format == SDL_PIXELFORMAT_ARGB8888) return owned;
    return SurfacePtr(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0));
}

}  // namespace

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
    for (char& c : box)
        if (c == ',') c = ' ';
    if (std::sscanf(box.c_str(), "%f %f %f %f", &x, &y, &bw, &bh) == 4 && bw > 0 && bh > 0) {
        if (w) return Vec2{*w, *w * bh / bw};
        if (h) return Vec2{*h * bw / bh, *h};
        return Vec2{bw, bh};
    }
    return std::nullopt;
}

std::string recolorSvg(std::string svgText, Color color) {
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", byte(color.r), byte(color.g), byte(color.b));
    for (std::size_t at = 0; (at = svgText.find('#', at)) != std::string::npos; ++at) {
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
    double w = static_cast<double>(natural.x) * pixelScale, h = static_cast<double>(natural.y) * pixelScale;
    // Past the cap the whole picture shrinks alike: it is drawn at its size, only softer.
    const double fit = std::min({1.0, kMaxRasterSide / w, kMaxRasterSide / h,
                                 std::sqrt(static_cast<double>(kMaxRasterPixels) / (w * h))});
    const auto side = [&](double v) { return static_cast<int>(std::clamp(std::lround(v * fit), 1L, long{kMaxRasterSide})); };
    return {side(w), side(h)};
}

namespace {

// The picture's canvas as its loader made it (SVGs: 32-bit with alpha in the top byte).
SurfacePtr rasteriseCanvas(const std::filesystem::path& assetsDir, const Picture& picture, float pixelScale,
                           Vec2* naturalSize, std::string* error) {
    auto failWith = [&](std::string why) {
        if (error) *error = std::move(why);
        return SurfacePtr{};
    };
    std::filesystem::path file = assetsDir / picture.path;
    if (!isSvg(file)) {
        SurfacePtr surface(IMG_Load(file.string().c_str()));
        if (!surface) return failWith(IMG_GetError());
        if (naturalSize) *naturalSize = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
        return surface;
    }
    std::string why;
    auto text = readFileText(file, &why, kMaxSvgFileBytes);
    if (!text) return failWith("cannot read " + file.string() + ": " + why);
    if (text->empty()) return failWith(file.string() + " is empty");
    if (picture.recolor) *text = recolorSvg(std::move(*text), *picture.recolor);
    // Without a size of its own the document's shapes would decide how many pixels it costs.
    const auto natural = svgNaturalSize(*text);
    if (!natural) return failWith(file.string() + " has no size in pixels (width and height, or a viewBox)");
    const auto [w, h] = rasterSize(*natural, pixelScale);
    SDL_RWops* rw = SDL_RWFromConstMem(text->data(), static_cast<int>(text->size()));
    if (!rw) return failWith(std::string("cannot read the SVG: ") + SDL_GetError());
    SurfacePtr surface(IMG_LoadSizedSVG_RW(rw, w, h));
    SDL_RWclose(rw);
    if (!surface) return failWith(std::string("not a usable SVG: ") + IMG_GetError());
    if (naturalSize) *naturalSize = *natural;
    return surface;
}

// Copies `rect` of `from` (ARGB8888 or ABGR8888) into a new ARGB8888 surface.
SurfacePtr copyAsArgb(const SDL_Surface& from, const SDL_Rect& rect) {
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, rect.w, rect.h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    bool swap = from.format->format == SDL_PIXELFORMAT_ABGR8888;
    for (int y = 0; y < rect.h; ++y) {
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
            dst[x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        }
    }
    return out;
}

}  // namespace

SurfacePtr rasterisePicture(const std::filesystem::path& assetsDir, const Picture& picture, float pixelScale,
                            Vec2* naturalSize, std::string* error) {
    SurfacePtr canvas = rasteriseCanvas(assetsDir, picture, pixelScale, naturalSize, error);
    return canvas ? toArgb(canvas.release()) : nullptr;
}

TrimmedPicture trimPicture(SurfacePtr canvas) {
    TrimmedPicture out;
    if (!canvas) return out;
    Uint32 format = canvas->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_ABGR8888) canvas = toArgb(canvas.release());
    if (!canvas) return out;
    out.canvasW = canvas->w;
    out.canvasH = canvas->h;
    SDL_Rect visible = visibleBounds(*canvas);
    if (visible.w <= 0 || visible.h <= 0) return out;
    int x0 = std::max(0, visible.x - 1), y0 = std::max(0, visible.y - 1);
    int x1 = std::min(canvas->w, visible.x + visible.w + 1), y1 = std::min(canvas->h, visible.y + visible.h + 1);
    out.held = {x0, y0, x1 - x0, y1 - y0};
    if (out.held.w == canvas->w && out.held.h == canvas->h && format == SDL_PIXELFORMAT_ARGB8888) {
        out.pixels = std::move(canvas);
        return out;
    }
    out.pixels = copyAsArgb(*canvas, out.held);
    if (!out.pixels) out.held = {};
    return out;
}

PictureCache::PictureCache(SDL_Renderer* renderer, std::filesystem::path assetsDir, Holding holding)
    : renderer_(renderer), assetsDir_(std::move(assetsDir)), holding_(holding) {
    IMG_Init(IMG_INIT_PNG);  // once here, not lazily from several loading threads
}

PictureCache::~PictureCache() { clear(); }

void PictureCache::clear() {
    for (auto& [key, entry] : entries_)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    entries_.clear();
}

void PictureCache::setPixelScale(float scale) {
    if (!(scale > 0)) return;
    if (std::fabs(scale - scale_) <= scale_ * 0.01f) return;
    clear();
    scale_ = scale;
}

std::size_t PictureCache::heldBytes() const {
    std::size_t bytes = 0;
    for (const auto& [key, entry] : entries_)
        if (entry.shows()) bytes += static_cast<std::size_t>(entry.held.w) * static_cast<std::size_t>(entry.held.h) * 4;
    return bytes;
}

void PictureCache::warnOnce(const std::string& key, const std::string& why) {
    if (failed_.insert(key).second) log::warn("picture \"{}\" not drawn: {}", key, why);
}

const PictureCache::Entry* PictureCache::store(const std::string& key, TrimmedPicture trimmed, Vec2 size) {
    if (trimmed.canvasW <= 0 || trimmed.canvasH <= 0) {
        warnOnce(key, "no pixels");
        return nullptr;
    }
    Entry entry;
    entry.size = size;
    entry.canvasW = trimmed.canvasW;
    entry.canvasH = trimmed.canvasH;
    entry.held = trimmed.held;
    entry.serial = nextSerial_++;
    if (trimmed.pixels && holding_ == Holding::textures) {
        entry.texture = SDL_CreateTextureFromSurface(renderer_, trimmed.pixels.get());
        if (!entry.texture) {
            warnOnce(key, std::string("no texture: ") + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
    } else if (trimmed.pixels) {
        entry.visible = visibleBounds(*trimmed.pixels);
        entry.pixels = std::move(trimmed.pixels);
    }
    auto [it, fresh] = entries_.try_emplace(key);
    if (!fresh && it->second.texture) SDL_DestroyTexture(it->second.texture);
    it->second = std::move(entry);
    return &it->second;
}

const PictureCache::Entry* PictureCache::get(const Picture& picture) {
    if (picture.empty()) return nullptr;
    // A picture that is not recoloured is keyed by its path: no key is made for it every frame.
    std::string recoloured;
    const std::string& key = picture.recolor ? (recoloured = picture.key()) : picture.path;
    if (auto it = entries_.find(key); it != entries_.end()) return &it->second;
    if (failed_.count(key)) return nullptr;
    std::string why;
    Vec2 size;
    SurfacePtr canvas = rasteriseCanvas(assetsDir_, picture, scale_, &size, &why);
    if (!canvas) {
        warnOnce(key, why);
        return nullptr;
    }
    return store(key, trimPicture(std::move(canvas)), size);
}

const PictureCache::Entry* PictureCache::getMask(const Picture& picture, float cutoff) {
    if (picture.empty()) return nullptr;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "#mask%.3f", cutoff);
    std::string key = picture.key() + suffix;
    if (auto it = entries_.find(key); it != entries_.end()) return &it->second;
    if (failed_.count(picture.key())) return nullptr;
    std::string why;
    Vec2 size;
    SurfacePtr surface = rasterisePicture(assetsDir_, picture, scale_, &size, &why);
    if (!surface) {
        warnOnce(picture.key(), why);
        return nullptr;
    }
    SDL_LockSurface(surface.get());
    int limit = static_cast<int>(std::clamp(cutoff, 0.0f, 1.0f) * 255.0f);
    for (int y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            row[x] = static_cast<int>(row[x] >> 24) > limit ? 0xFFFFFFFFu : 0x00FFFFFFu;
    }
    SDL_UnlockSurface(surface.get());
    return store(key, trimPicture(std::move(surface)), size);
}

void PictureCache::preload(const std::vector<Picture>& pictures) {
    struct Job {
        Picture picture;
        std::string key;
        TrimmedPicture trimmed;
        Vec2 size;
        std::string why;
        bool ok = false;
    };
    std::vector<Job> jobs;
    std::set<std::string> seen;
    for (const Picture& p : pictures) {
        if (p.empty()) continue;
        std::string key = p.key();
        if (entries_.count(key) || failed_.count(key) || !seen.insert(key).second) continue;
        jobs.push_back({p, key, {}, {}, {}});
    }
    if (jobs.empty()) return;
    // Workers rasterise and trim, each freeing its canvas at once; this thread stores the
    // pictures as they come (textures are made on the renderer's thread). Workers wait while
    // as many pictures as there are workers wait to be stored.
    unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::mutex mutex;
    std::condition_variable ready, room;
    std::vector<std::size_t> done;
    std::size_t next = 0;
    auto work = [&] {
        for (;;) {
            std::size_t i;
            {
                std::unique_lock lock(mutex);
                room.wait(lock, [&] { return done.size() < workers; });
                if (next >= jobs.size()) return;
                i = next++;
            }
            Job& job = jobs[i];
            SurfacePtr canvas = rasteriseCanvas(assetsDir_, job.picture, scale_, &job.size, &job.why);
            job.ok = canvas != nullptr;
            job.trimmed = trimPicture(std::move(canvas));
            std::lock_guard lock(mutex);
            done.push_back(i);
            ready.notify_one();
        }
    };
    std::vector<std::thread> threads;
    try {
        for (unsigned i = 0; i < workers && i < jobs.size(); ++i) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads: those started (or this one, below) do the rest.
    }
    if (threads.empty()) {
        workers = static_cast<unsigned>(jobs.size());  // this thread alone: no waiting for room
        work();
    }
    for (std::size_t stored = 0; stored < jobs.size(); ++stored) {
        std::size_t i;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return !done.empty(); });
            i = done.back();
            done.pop_back();
            room.notify_one();
        }
        Job& job = jobs[i];
        if (job.ok) store(job.key, std::move(job.trimmed), job.size);
        else warnOnce(job.key, job.why);
    }
    for (auto& t : threads) t.join();
}

}  // namespace vel
