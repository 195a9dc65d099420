#include "platform/render/picture_cache.hpp"

#include "platform/render/soft_blit.hpp"
#include "platform/system/file_text.hpp"
#include "platform/system/log.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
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

SurfacePtr rasterisePicture(const std::filesystem::path& assetsDir, const Picture& picture, float pixelScale,
                            Vec2* naturalSize, std::string* error) {
    auto failWith = [&](std::string why) {
        if (error) *error = std::move(why);
        return SurfacePtr{};
    };
    std::filesystem::path file = assetsDir / picture.path;
    if (!isSvg(file)) {
        SurfacePtr surface = toArgb(IMG_Load(file.string().c_str()));
        if (!surface) return failWith(IMG_GetError());
        if (naturalSize) *naturalSize = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
        return surface;
    }
    auto text = readFileText(file);
    if (!text) return failWith("cannot read " + file.string());
    if (picture.recolor) *text = recolorSvg(std::move(*text), *picture.recolor);
    SDL_RWops* rw = SDL_RWFromConstMem(text->data(), static_cast<int>(text->size()));
    auto natural = svgNaturalSize(*text);
    SurfacePtr surface;
    if (natural) {
        int w = std::max(1, static_cast<int>(std::lround(natural->x * pixelScale)));
        int h = std::max(1, static_cast<int>(std::lround(natural->y * pixelScale)));
        surface = toArgb(IMG_LoadSizedSVG_RW(rw, w, h));
    } else {
        // No usable size in the document: rasterise at its own size and take that as the design size.
        surface = toArgb(IMG_LoadSizedSVG_RW(rw, 0, 0));
        if (surface) natural = Vec2{static_cast<float>(surface->w), static_cast<float>(surface->h)};
    }
    SDL_RWclose(rw);
    if (!surface) return failWith(std::string("not a usable SVG: ") + IMG_GetError());
    if (naturalSize) *naturalSize = *natural;
    return surface;
}

PictureCache::PictureCache(SDL_Renderer* renderer, std::filesystem::path assetsDir)
    : renderer_(renderer), assetsDir_(std::move(assetsDir)) {
    IMG_Init(IMG_INIT_PNG);  // once here, not lazily from several loading threads
}

PictureCache::~PictureCache() { clear(); }

void PictureCache::clear() {
    for (auto& [key, entry] : entries_) SDL_DestroyTexture(entry.texture);
    entries_.clear();
}

void PictureCache::setPixelScale(float scale) {
    if (!(scale > 0)) return;
    if (std::fabs(scale - scale_) <= scale_ * 0.01f) return;
    clear();
    scale_ = scale;
}

void PictureCache::warnOnce(const std::string& key, const std::string& why) {
    if (failed_.insert(key).second) log::warn("picture \"{}\" not drawn: {}", key, why);
}

const PictureCache::Entry* PictureCache::store(const std::string& key, SurfacePtr surface, Vec2 size) {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface.get());
    if (!texture) {
        warnOnce(key, std::string("no texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    Entry entry{texture, size, {static_cast<float>(surface->w), static_cast<float>(surface->h)}, nullptr, {},
                nextSerial_++};
    if (keepPixels_) {
        entry.visible = visibleBounds(*surface);
        entry.pixels = std::move(surface);
    }
    return &entries_.insert_or_assign(key, std::move(entry)).first->second;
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
    SurfacePtr surface = rasterisePicture(assetsDir_, picture, scale_, &size, &why);
    if (!surface) {
        warnOnce(key, why);
        return nullptr;
    }
    return store(key, std::move(surface), size);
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
    return store(key, std::move(surface), size);
}

void PictureCache::preload(const std::vector<Picture>& pictures) {
    struct Job {
        Picture picture;
        std::string key;
        SurfacePtr surface;
        Vec2 size;
        std::string why;
    };
    std::vector<Job> jobs;
    std::set<std::string> seen;
    for (const Picture& p : pictures) {
        if (p.empty()) continue;
        std::string key = p.key();
        if (entries_.count(key) || failed_.count(key) || !seen.insert(key).second) continue;
        jobs.push_back({p, key, nullptr, {}, {}});
    }
    unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < jobs.size();)
            jobs[i].surface = rasterisePicture(assetsDir_, jobs[i].picture, scale_, &jobs[i].size, &jobs[i].why);
    };
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < workers && i < jobs.size(); ++i) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    for (Job& job : jobs) {
        if (job.surface) store(job.key, std::move(job.surface), job.size);
        else warnOnce(job.key, job.why);
    }
}

}  // namespace vel
