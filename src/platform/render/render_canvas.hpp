#pragma once
// The renderer's painting surface for overlays and designers' aids, in window pixels (scaled
// to the output's real pixels on high-DPI displays).

#include "platform/render/overlay.hpp"

#include <SDL.h>

namespace vel {

class RenderSystem;

class RenderCanvas : public OverlayCanvas {
public:
    explicit RenderCanvas(RenderSystem& renderer) : renderer_(renderer) {}

    Vec2 size() const override;
    void fillRect(const ScreenRect& rect, Color color) override;
    void drawRectOutline(const ScreenRect& rect, Color color, float thickness) override;
    float drawText(std::string_view text, Vec2 topLeft, float pixelHeight, Color color) override;
    float textWidth(std::string_view text, float pixelHeight) override;
    void drawPicture(std::string_view picture, const ScreenRect& rect, Color tint) override;

    void drawLine(Vec2 from, Vec2 to, Color color, float thickness);
    // World point (units) to window pixels.
    Vec2 fromWorld(Vec2 world) const;
    // Window pixels per output pixel is 1 / this.
    float outputPerWindow() const;

private:
    SDL_FRect toOutput(const ScreenRect& rect) const;
    RenderSystem& renderer_;
};

}  // namespace vel
