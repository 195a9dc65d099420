#include "platform/render/text_cache.hpp"

#include "platform/system/log.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace vel {

namespace {
constexpr std::size_t kMaxLines = 512;
constexpr const char* kBundledFont = "fonts/DejaVuSans-Bold.ttf";
constexpr const char* kDebianFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}  // namespace

std::optional<std::filesystem::path> findUiFont(const std::filesystem::path& assetsDir) {
    std::error_code ec;
    if (!assetsDir.empty()) {
        std::filesystem::path bundled = assetsDir / kBundledFont;
        if (std::filesystem::is_regular_file(bundled, ec)) return bundled;
    }
    if (std::filesystem::is_regular_file(kDebianFont, ec)) return std::filesystem::path(kDebianFont);
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen("fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null", "r"),
                                               pclose);
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
    if (out.empty() || !std::filesystem::is_regular_file(out, ec)) return std::nullopt;
    return std::filesystem::path(out);
}

int fontPointSize(int pixelHeight) {
    // DejaVu's line height is about 1.16 times its point size.
    return std::max(1, static_cast<int>(pixelHeight / 1.16f + 0.5f));
}

TextCache::TextCache(SDL_Renderer* renderer, std::filesystem::path assetsDir)
    : renderer_(renderer), assetsDir_(std::move(assetsDir)) {
    if (!TTF_WasInit() && TTF_Init() != 0) log::warn("text is not drawn: {}", TTF_GetError());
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
        fontLooked_ = true;
        fontFile_ = findUiFont(assetsDir_);
        if (!fontFile_ && !warned_) {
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
    fonts_[pointSize] = f;
    return f;
}

const TextCache::Line* TextCache::line(std::string_view text, int pixelHeight) {
    if (text.empty() || pixelHeight <= 0) return nullptr;
    pixelHeight = std::min(pixelHeight, 512);
    std::string key = std::to_string(pixelHeight) + '\n' + std::string(text);
    if (auto it = lines_.find(key); it != lines_.end()) {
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
        lines_.erase(order_.back().first);
        order_.pop_back();
    }
    return &order_.front().second;
}

}  // namespace vel
