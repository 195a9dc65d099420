#pragma once
// Screen-space layers drawn above the scene (ads, designers' aids). An overlay paints with a
// small canvas in window pixels and may take pointer presses before the scene sees them.

#include "platform/core/math.hpp"

#include <string_view>

namespace vel {

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;  // window pixels, origin top left
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

class OverlayCanvas {
public:
    virtual ~OverlayCanvas() = default;
    virtual Vec2 size() const = 0;  // window pixels
    virtual void fillRect(const ScreenRect& rect, Color color) = 0;
    virtual void drawRectOutline(const ScreenRect& rect, Color color, float thickness) = 0;
    // Text in a bundled font; `pixelHeight` is the line height. Returns the drawn width.
    virtual float drawText(std::string_view text, Vec2 topLeft, float pixelHeight, Color color) = 0;
    // The width drawText would draw `text` at.
    virtual float textWidth(std::string_view text, float pixelHeight) = 0;
    // A picture asset ("sprites/...svg") fitted into `rect`.
    virtual void drawPicture(std::string_view picture, const ScreenRect& rect, Color tint) = 0;
};

class Overlay {
public:
    virtual ~Overlay() = default;
    virtual void paint(OverlayCanvas& canvas) = 0;
    // A press in window pixels; true if the overlay took it (the scene then does not see it).
    virtual bool pointerPressed(Vec2 /*windowPixel*/, Vec2 /*windowSize*/) { return false; }
    // Higher layers paint later and are asked first.
    virtual int layer() const { return 0; }
    // Window pixels along the top that this overlay keeps to itself; the scene is laid out below.
    virtual float reservedTop(Vec2 /*windowSize*/) const { return 0; }
};

// Where overlays are registered (the renderer offers one; without a display nothing paints).
class OverlayHost {
public:
    virtual ~OverlayHost() = default;
    virtual void addOverlay(Overlay* overlay) = 0;
    virtual void removeOverlay(Overlay* overlay) = 0;
};

}  // namespace vel
