/*
 * Draws single lines of text into white textures and keeps them for reuse, keyed by height and
 * text. The constructor starts one search for a font file, and a candidate is chosen only after it
 * has put pixels on a surface. A line request goes from the cached list to a font opened per point
 * size, then to a surface and a texture, and the least recently used lines are destroyed once the
 * list is over its bound. The cache owns the textures, so a returned line lasts only until it is
 * dropped or the cache is cleared.
 */
#include "platform/render/text_cache.hpp"

#include "platform/system/log.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace vel {

namespace {
constexpr std::size_t kMaxLines = 512;
constexpr const char* kBundledFont = "fonts/DejaVuSans-Bold.ttf";
constexpr const char* kDebianFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}  // namespace

bool fontDraws(const std::filesystem::path& file) {
    if (!TTF_WasInit() && TTF_Init() != 0) return false;
    TTF_Font* font = TTF_OpenFont(file.string().c_str(), 24);
    if (!font) return false;
    SDL_Surface* line = TTF_RenderUTF8_Blended(font, "Hamburgefonts Ag", SDL_Color{255, 255, 255, 255});
    TTF_CloseFont(font);
    if (!line) return false;
    bool drawn = false;
    SDL_LockSurface(line);
    for (int y = 0; y < line->h && !drawn; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(line->pixels) + y * line->pitch);
        // Blended text is white even where it is clear, so only the alpha bits tell a glyph from
        // the background.
        for (int x = 0; x < line->w && !drawn; ++x) drawn = (row[x] & line->format->Amask) != 0;
    }
    SDL_UnlockSurface(line);
    SDL_FreeSurface(line);
    return drawn;
}

std::optional<std::filesystem::path> findUiFont(const std::filesystem::path& assetsDir,
                                                std::vector<std::filesystem::path>* drawNothing) {
    // A file that is absent is passed over silently; one that is there but fails the drawing test
    // is reported to the caller.
    auto usable = [drawNothing](const std::filesystem::path& file) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return false;
        if (fontDraws(file)) return true;
        if (drawNothing) drawNothing->push_back(file);
        return false;
    };
    if (!assetsDir.empty() && usable(assetsDir / kBundledFont)) return assetsDir / kBundledFont;
    if (usable(kDebianFont)) return std::filesystem::path(kDebianFont);
    // The format prints the path without a line end, so the output serves as a path as it stands.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen("fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null", "r"),
                                               pclose);
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
    if (out.empty() || !usable(out)) return std::nullopt;
    return std::filesystem::path(out);
}

// A height of 32 gives 32 / 1.16 + 0.5 = 28.09, so size 28; the lower bound keeps tiny heights
// from asking for size 0.
int fontPointSize(int pixelHeight) {
    // DejaVu's line height is about 1.16 times its point size.
    return std::max(1, static_cast<int>(pixelHeight / 1.16f + 0.5f));
}

TextCache::TextCache(SDL_Renderer* renderer, std::filesystem::path assetsDir)
    : renderer_(renderer), assetsDir_(std::move(assetsDir)) {
    if (!TTF_WasInit() && TTF_Init() != 0) log::warn("text is not drawn: {}", TTF_GetError());
    hasFont();  // a font that cannot draw is found now, not at the first text
}

TextCache::~TextCache() {
    clear();
    for (auto& [size, f] : fonts_) TTF_CloseFont(f);
}

void TextCache::clear() {
    for (auto& [key, line] : order_) SDL_DestroyTexture(line.texture);
    order_.clear();
    lines_.clear();
}

bool TextCache::hasFont() {
    if (!fontLooked_) {
        // Set before the search, so a failed one is remembered and neither searched nor warned
        // about again.
        fontLooked_ = true;
        if (!TTF_WasInit()) return false;
        std::vector<std::filesystem::path> drawNothing;
        fontFile_ = findUiFont(assetsDir_, &drawNothing);
        if (!drawNothing.empty() && fontFile_) {
            warned_ = true;
            log::warn("font {} draws nothing (damaged?); using {} instead", drawNothing.front().string(),
                      fontFile_->string());
        } else if (!drawNothing.empty()) {
            warned_ = true;
            log::warn("font {} draws nothing (damaged?), and no other DejaVu Sans font is found; text is "
                      "not drawn",
                      drawNothing.front().string());
        } else if (!fontFile_) {
            warned_ = true;
            log::warn("no DejaVu Sans font found (install fonts-dejavu-core); text is not drawn");
        }
    }
    return fontFile_.has_value() && TTF_WasInit();
}

TTF_Font* TextCache::font(int pointSize) {
    if (auto it = fonts_.find(pointSize); it != fonts_.end()) return it->second;
    if (!hasFont()) return nullptr;
    TTF_Font* f = TTF_OpenFont(fontFile_->string().c_str(), pointSize);
    if (!f && !warned_) {
        warned_ = true;
        log::warn("cannot open font {}: {}", fontFile_->string(), TTF_GetError());
    }
    // A null font is stored too, so a size that failed to open is not tried again for each text.
    fonts_[pointSize] = f;
    return f;
}

const TextCache::Line* TextCache::line(std::string_view text, int pixelHeight) {
    if (text.empty() || pixelHeight <= 0) return nullptr;
    // Capped before the key is made, so heights 600 and 900 of one text share the entry for 512.
    pixelHeight = std::min(pixelHeight, 512);
    // The height's digits hold no line end, so the first one in the key always marks where the
    // text starts.
    std::string key = std::to_string(pixelHeight) + '\n' + std::string(text);
    if (auto it = lines_.find(key); it != lines_.end()) {
        // Moving the node within the list keeps the iterator stored in `lines_` valid.
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->second;
    }
    TTF_Font* f = font(fontPointSize(pixelHeight));
    if (!f) return nullptr;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(f, key.c_str() + key.find('\n') + 1, SDL_Color{255, 255, 255, 255});
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    Line made{texture, surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    order_.emplace_front(key, made);
    lines_[key] = order_.begin();
    while (order_.size() > kMaxLines) {
        SDL_DestroyTexture(order_.back().second.texture);
        // The key lives in the list node, so the map entry goes before the node does.
        lines_.erase(order_.back().first);
        order_.pop_back();
    }
    return &order_.front().second;
}

}  // namespace vel
