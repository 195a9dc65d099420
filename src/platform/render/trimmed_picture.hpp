#pragma once
// A rasterised picture as the renderer holds it: only its visible content, with one clear texel
// round it (so filtering at its edge reads what the whole canvas would), as ARGB8888.

#include <SDL.h>

#include <memory>

namespace vel {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct TrimmedPicture {
    SurfacePtr pixels;  // null when nothing of the picture is visible
    SDL_Rect held{};    // where `pixels` lie in the whole canvas
    int canvasW = 0, canvasH = 0;
};

}  // namespace vel
