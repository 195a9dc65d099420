#pragma once
// Drawing pictures straight into 32-bit ARGB pixel memory: the offscreen renderer's own
// surface and the layers its masks are composed in. Pictures may be rotated, scaled, skewed
// and flipped (any parallelogram), are sampled bilinearly and blended like SDL's "blend" mode.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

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

// True when the map places the whole picture unscaled and unturned at whole pixels: (x, y).
bool exactPlacement(const SDL_Surface& picture, const PictureMap& map, int& x, int& y);
// Blends the picture's pixels as they are with their top left at (x, y).
void blendExact(const PixelBuffer& target, const SDL_Rect& clip, const SDL_Surface& picture, int x, int y,
                SDL_Color tint, const SDL_Rect& visible);

// A picture sampled once for a map and a tint, ready to be blended again and again.
struct PreparedPicture {
    std::vector<std::uint32_t> pixels;  // tinted samples, premultiplied, clear outside the picture
    int x0 = 0, y0 = 0, w = 0, h = 0;   // where they lie for the map they were made for
    std::vector<std::uint16_t> spans;   // per row: first and one past the last pixel not clear
};
void preparePicture(const SDL_Surface& picture, const PictureMap& map, SDL_Color tint, const SDL_Rect& visible,
                    PreparedPicture& out);
// Blends a prepared picture moved by whole pixels (dx, dy) from where it was made.
void blendPrepared(const PixelBuffer& target, const SDL_Rect& clip, const PreparedPicture& prepared, int dx, int dy);

// Clears the pixels of `layer` where `keep` (a mask of `count` pixels, its alpha at or above
// one half meaning inside) does not say inside == `inside`.
void cutByMask(std::uint32_t* layer, const std::uint32_t* keep, std::size_t count, bool inside);
// Blends the premultiplied `layer`, which covers `area`, over `target` inside `clip`.
void blendLayer(const PixelBuffer& target, const SDL_Rect& clip, const std::uint32_t* layer, const SDL_Rect& area);

}  // namespace vel
