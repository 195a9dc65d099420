#pragma once
// Drawing pictures straight into 32-bit ARGB pixel memory: the offscreen renderer's own
// surface and the layers its masks are composed in. Pictures may be rotated, scaled, skewed
// and flipped (any parallelogram), are sampled bilinearly and blended like SDL's "blend" mode.

#include <SDL.h>

#include <cstdint>

namespace vel {

// ARGB8888 pixels; `x0`, `y0` is where the buffer's top left lies in output pixels.
struct PixelBuffer {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;  // in pixels
    int x0 = 0, y0 = 0, w = 0, h = 0;
};

// Where a picture goes: the output positions of its texture coordinates (u0, v0), (u1, v0)
// and (u0, v1), texture coordinates being fractions of the picture's size.
struct PictureMap {
    SDL_FPoint origin, alongU, alongV;  // alongU: from (u0, v0) to (u1, v0); alongV: to (u0, v1)
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
};

// The smallest rectangle of texels holding every pixel that is not fully clear.
SDL_Rect visibleBounds(const SDL_Surface& picture);

// Blends `picture` (ARGB8888) tinted by `tint` over `target`, inside `clip` (output pixels).
// `visible` (texels) limits the work to the picture's visible part.
void blendPicture(const PixelBuffer& target, const SDL_Rect& clip, const SDL_Surface& picture, const PictureMap& map,
                  SDL_Color tint, const SDL_Rect& visible);

// Blends the premultiplied `layer` over `target` where `keep` (a mask of the same size, its alpha
// at or above one half meaning inside) says inside == `inside`. Both cover `area`.
void blendMaskedLayer(const PixelBuffer& target, const SDL_Rect& area, const std::uint32_t* layer,
                      const std::uint32_t* keep, bool inside);

}  // namespace vel
