#pragma once
// Where a sprite shows: its picture rasterised at design size, read back at world points, as a
// player's eye would find it (the sprite's transform and flips taken into account).

#include "platform/core/game_object.hpp"
#include "platform/render/picture_cache.hpp"
#include "platform/render/sprite.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace testsupport {

class PictureProbe {
public:
    explicit PictureProbe(std::filesystem::path assets) : assets_(std::move(assets)) {}

    // The picture's point under `world` in canvas pixels (x right, y down), or nothing when the
    // sprite has no picture.
    std::optional<vel::Vec2> canvasPoint(const vel::SpriteRenderer& sprite, vel::Vec2 world) {
        const SDL_Surface* pixels = canvas(sprite.sprite);
        if (!pixels) return std::nullopt;
        vel::Vec3 local = sprite.gameObject().transform().inverseTransformPoint({world.x, world.y, 0});
        float x = local.x * 100.0f + static_cast<float>(pixels->w) / 2;
        float y = static_cast<float>(pixels->h) / 2 - local.y * 100.0f;
        if (sprite.flipX) x = static_cast<float>(pixels->w) - x;
        if (sprite.flipY) y = static_cast<float>(pixels->h) - y;
        return vel::Vec2{x, y};
    }

    // The picture's opacity (0..1) under `world`, 0 outside its canvas.
    float alphaAt(const vel::SpriteRenderer& sprite, vel::Vec2 world) {
        std::optional<vel::Vec2> p = canvasPoint(sprite, world);
        if (!p) return 0;
        return alphaAtPixel(sprite.sprite, static_cast<int>(p->x), static_cast<int>(p->y));
    }
    // The same for `picture` drawn unflipped at `object`'s transform (a mask, or another choice).
    float alphaAt(const vel::Picture& picture, const vel::GameObject& object, vel::Vec2 world) {
        const SDL_Surface* pixels = canvas(picture);
        if (!pixels) return 0;
        vel::Vec3 local = object.transform().inverseTransformPoint({world.x, world.y, 0});
        float x = local.x * 100.0f + static_cast<float>(pixels->w) / 2;
        float y = static_cast<float>(pixels->h) / 2 - local.y * 100.0f;
        return alphaAtPixel(picture, static_cast<int>(x), static_cast<int>(y));
    }

    float alphaAtPixel(const vel::Picture& picture, int x, int y) {
        const SDL_Surface* pixels = canvas(picture);
        if (!pixels || x < 0 || y < 0 || x >= pixels->w || y >= pixels->h) return 0;
        auto* row = static_cast<const std::uint8_t*>(pixels->pixels) + static_cast<std::ptrdiff_t>(y) * pixels->pitch;
        std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[x];
        return static_cast<float>(argb >> 24) / 255.0f;
    }

    // The box of the picture's visible pixels (alpha over `cutoff`), in canvas pixels.
    SDL_Rect visibleBox(const vel::Picture& picture, float cutoff = 0.1f) {
        const SDL_Surface* pixels = canvas(picture);
        if (!pixels) return {};
        int x0 = pixels->w, y0 = pixels->h, x1 = -1, y1 = -1;
        for (int y = 0; y < pixels->h; ++y)
            for (int x = 0; x < pixels->w; ++x)
                if (alphaAtPixel(picture, x, y) > cutoff) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        if (x1 < 0) return {};
        return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }

    const SDL_Surface* canvas(const vel::Picture& picture) {
        if (picture.empty()) return nullptr;
        auto [it, fresh] = canvases_.try_emplace(picture.key());
        if (fresh) {
            std::string error;
            it->second = vel::rasterisePicture(assets_, picture, 1.0f, nullptr, &error);
        }
        return it->second.get();
    }

private:
    std::filesystem::path assets_;
    std::map<std::string, vel::SurfacePtr> canvases_;
};

}  // namespace testsupport
