/*
 * Turns painting calls given in window pixels into draws in output pixels, scaling by
 * outputPerWindow() and handing the work to the RenderSystem or straight to SDL. Fills and text
 * first offer their numbers to noteInstead() and skip the SDL draw when it accepts them; lines and
 * pictures go through the renderer's own drawing methods. Measured widths and converted world
 * points come back in window pixels, so callers can feed them into the next call.
 */
#include "platform/render/render_canvas.hpp"

#include "platform/render/render_system.hpp"

#include <cmath>

namespace vel {

namespace {
void setColor(SDL_Renderer* r, Color c) {
    // Clamped first, because converting a float outside Uint8's range is undefined. The added half
    // rounds to nearest: 0.5 becomes 128.
    Color k = c.clamped();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, static_cast<Uint8>(k.r * 255 + 0.5f), static_cast<Uint8>(k.g * 255 + 0.5f),
                           static_cast<Uint8>(k.b * 255 + 0.5f), static_cast<Uint8>(k.a * 255 + 0.5f));
}
}  // namespace

Vec2 RenderCanvas::size() const { return renderer_.windowSize(); }

// Taken from the widths and used for both axes: 2560 output pixels over a 1280 wide window give 2.
// The window's width must not be zero.
float RenderCanvas::outputPerWindow() const { return renderer_.outputSize().x / renderer_.windowSize().x; }

SDL_FRect RenderCanvas::toOutput(const ScreenRect& rect) const {
    float k = outputPerWindow();
    return {rect.x * k, rect.y * k, rect.w * k, rect.h * k};
}

Vec2 RenderCanvas::fromWorld(Vec2 world) const {
    Vec2 out = renderer_.worldToOutput(world);
    float k = outputPerWindow();
    // Divided back to window pixels because drawLine() and drawText() multiply by the same factor
    // again.
    return {out.x / k, out.y / k};
}

void RenderCanvas::fillRect(const ScreenRect& rect, Color color) {
    if (rect.w <= 0 || rect.h <= 0) return;
    SDL_FRect r = toOutput(rect);
    const float noted[8] = {r.x, r.y, r.w, r.h, color.r, color.g, color.b, color.a};
    if (renderer_.noteInstead(noted, sizeof noted)) return;
    setColor(renderer_.sdlRenderer(), color);
    SDL_RenderFillRectF(renderer_.sdlRenderer(), &r);
}

void RenderCanvas::drawRectOutline(const ScreenRect& rect, Color color, float thickness) {
    float t = std::max(thickness, 0.0f);
    if (t <= 0 || rect.w <= 0 || rect.h <= 0) return;
    // At most half of each side, so opposite strips never overlap. A 100 by 40 rectangle with
    // thickness 30 gets 20: top and bottom fill it, and the side strips, now of height 0, are
    // dropped by fillRect().
    t = std::min({t, rect.w / 2, rect.h / 2});
    fillRect({rect.x, rect.y, rect.w, t}, color);
    fillRect({rect.x, rect.y + rect.h - t, rect.w, t}, color);
    // The sides leave out the corners, which the top and bottom strips cover; painted twice, a
    // translucent colour would be denser there.
    fillRect({rect.x, rect.y + t, t, rect.h - 2 * t}, color);
    fillRect({rect.x + rect.w - t, rect.y + t, t, rect.h - 2 * t}, color);
}

void RenderCanvas::drawLine(Vec2 from, Vec2 to, Color color, float thickness) {
    float k = outputPerWindow();
    Vec2 a = from * k, b = to * k;
    Vec2 d = b - a;
    float len = d.length();
    // Without a length there is no direction to divide by, so nothing is drawn.
    if (len <= 0) return;
    // At least one output pixel wide, however thin the line asked for.
    float half = std::max(thickness * k, 1.0f) / 2;
    // The offset across the line, half its thickness long. From (0,0) to (10,0) with thickness 2
    // and factor 2, the line is 20 long and n is (0,2), so the quad spans y from -2 to 2.
    Vec2 n{-d.y / len * half, d.x / len * half};
    Color k2 = color.clamped();
    SDL_Color c{static_cast<Uint8>(k2.r * 255), static_cast<Uint8>(k2.g * 255), static_cast<Uint8>(k2.b * 255),
                static_cast<Uint8>(k2.a * 255)};
    SDL_Vertex v[4] = {{{a.x + n.x, a.y + n.y}, c, {0, 0}},
                       {{b.x + n.x, b.y + n.y}, c, {0, 0}},
                       {{b.x - n.x, b.y - n.y}, c, {0, 0}},
                       {{a.x - n.x, a.y - n.y}, c, {0, 0}}};
    renderer_.drawQuad(nullptr, v);
}

float RenderCanvas::drawText(std::string_view text, Vec2 topLeft, float pixelHeight, Color color) {
    float k = outputPerWindow();
    int height = static_cast<int>(std::lround(pixelHeight * k));
    const TextCache::Line* line = renderer_.texts().line(text, height);
    if (!line || line->height <= 0) return 0;
    float scale = pixelHeight * k / static_cast<float>(line->height);
    SDL_FRect dst{topLeft.x * k, topLeft.y * k, line->width * scale, line->height * scale};
    Color c = color.clamped();
    const float noted[8] = {dst.x, dst.y, dst.w, dst.h, c.r, c.g, c.b, c.a};
    // The text is noted as well as its box and colour, since different texts can fill the same
    // box. The width returned is the same as when drawing.
    if (renderer_.noteInstead(noted, sizeof noted) && renderer_.noteInstead(text.data(), text.size())) return dst.w / k;
    // The line is looked up by text and height alone, so the colour has to be set on its texture
    // before each copy.
    SDL_SetTextureColorMod(line->texture, static_cast<Uint8>(c.r * 255), static_cast<Uint8>(c.g * 255),
                           static_cast<Uint8>(c.b * 255));
    SDL_SetTextureAlphaMod(line->texture, static_cast<Uint8>(c.a * 255));
    SDL_RenderCopyF(renderer_.sdlRenderer(), line->texture, nullptr, &dst);
    return dst.w / k;
}

float RenderCanvas::textWidth(std::string_view text, float pixelHeight) {
    float k = outputPerWindow();
    // Rounded as in drawText(), so both use the same line and the measured width matches the drawn
    // one.
    const TextCache::Line* line = renderer_.texts().line(text, static_cast<int>(std::lround(pixelHeight * k)));
    if (!line || line->height <= 0) return 0;
    return line->width * (pixelHeight / static_cast<float>(line->height));
}

void RenderCanvas::drawPicture(std::string_view picture, const ScreenRect& rect, Color tint) {
    auto parsed = Picture::parse(picture);
    if (!parsed || rect.w <= 0 || rect.h <= 0) return;
    const PictureCache::Entry* entry = renderer_.pictures().get(*parsed);
    if (!entry || entry->size.x <= 0 || entry->size.y <= 0) return;
    // Fitted: the whole picture inside the rectangle, aspect kept, centred.
    float s = std::min(rect.w / entry->size.x, rect.h / entry->size.y);
    // A 200 by 100 picture in a 100 by 100 rectangle gets s = 0.5 and is drawn 100 by 50, starting
    // 25 down.
    ScreenRect fitted{rect.x + (rect.w - entry->size.x * s) / 2, rect.y + (rect.h - entry->size.y * s) / 2,
                      entry->size.x * s, entry->size.y * s};
    renderer_.drawPicture(*entry, toOutput(fitted), tint);
}

}  // namespace vel
