#pragma once
// The renderer's own pieces, shared by its source files (render_system, render_direct,
// render_masks, render_aids): the quads it submits, the items it sorts, and geometry helpers.

#include "platform/render/particle_drawing.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/sprite.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

namespace render_math {

inline Vec2 lerp(Vec2 a, Vec2 b, float t) { return a * (1 - t) + b * t; }

inline SDL_Color toSdl(Color c) {
    Color k = c.clamped();
    auto b = [](float v) { return static_cast<Uint8>(v * 255.0f + 0.5f); };
    return {b(k.r), b(k.g), b(k.b), b(k.a)};
}

inline SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    if (!SDL_IntersectRect(&a, &b, &out)) return SDL_Rect{0, 0, 0, 0};
    return out;
}

inline SDL_Rect enclosing(const SDL_FRect& f) {
    int x0 = static_cast<int>(std::floor(f.x)), y0 = static_cast<int>(std::floor(f.y));
    int x1 = static_cast<int>(std::ceil(f.x + f.w)), y1 = static_cast<int>(std::ceil(f.y + f.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

inline void grow(SDL_FRect& into, const SDL_FRect& add, bool& any) {
    if (!any) {
        into = add;
        any = true;
        return;
    }
    float x0 = std::min(into.x, add.x), y0 = std::min(into.y, add.y);
    float x1 = std::max(into.x + into.w, add.x + add.w), y1 = std::max(into.y + into.h, add.y + add.h);
    into = {x0, y0, x1 - x0, y1 - y0};
}

inline SDL_FRect quadBounds(const SDL_Vertex* v) {
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
        y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

inline bool insideQuad(const SDL_Vertex* v, Vec2 p) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const SDL_FPoint& a = v[i].position;
        const SDL_FPoint& b = v[(i + 1) % 4].position;
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (s == 0) continue;
        if (sign == 0) sign = s;
        else if (s != sign) return false;
    }
    return true;
}

// The area of a convex polygon (output pixels).
inline double polygonArea(const SDL_Vertex* v, int n) {
    double twice = 0;
    for (int i = 0; i < n; ++i) {
        const SDL_FPoint& a = v[i].position;
        const SDL_FPoint& b = v[(i + 1) % n].position;
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(twice) / 2;
}

}  // namespace render_math

struct RenderSystem::Quad {
    SDL_Texture* texture = nullptr;
    const SDL_Surface* pixels = nullptr;  // the picture's pixels, when the cache holds pixels
    SDL_Rect visible{};
    std::uint64_t serial = 0;
    SDL_Vertex v[4];

    // The held part of `entry` within the canvas range [ua, ub] x [va, vb] (fractions of the
    // whole canvas), its corners placed by `at(u, v)`: where canvas point (u, v) lands, in output
    // pixels. Corners run from the canvas's top left. False when nothing of that range shows.
    template <typename At>
    bool place(const PictureCache::Entry& entry, At at, float ua, float ub, float va, float vb, SDL_Color color) {
        if (!entry.shows()) return false;
        float e0 = entry.u0(), e1 = entry.u1(), f0 = entry.v0(), f1 = entry.v1();
        float a0 = std::max(ua, e0), a1 = std::min(ub, e1), b0 = std::max(va, f0), b1 = std::min(vb, f1);
        if (!(a0 < a1 && b0 < b1)) return false;
        texture = entry.texture;
        pixels = entry.pixels.get();
        visible = entry.visible;
        serial = entry.serial;
        const float us[4] = {a0, a1, a1, a0}, vs[4] = {b0, b0, b1, b1};
        for (int i = 0; i < 4; ++i) {
            Vec2 p = at(us[i], vs[i]);
            v[i].position = {p.x, p.y};
            v[i].color = color;
            v[i].tex_coord = {(us[i] - e0) / (e1 - e0), (vs[i] - f0) / (f1 - f0)};
        }
        return true;
    }
};

// A sprite or a particle effect to draw (one of the two).
struct RenderSystem::Item {
    const SpriteRenderer* sprite;
    const ParticleDrawing* particles;
    int sortingOrder;
    float z;
    long long order;
};

}  // namespace vel
