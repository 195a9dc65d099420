/*
 * Blends 32-bit pictures, with alpha in the top byte, into a pixel buffer on the CPU. A picture
 * takes one of three paths: copied texel for pixel when exactPlacement accepts its map, sampled
 * through the map with bilinear filtering, or sampled once into a premultiplied PreparedPicture
 * that is then blended at whole-pixel offsets. Source pictures hold straight alpha, while prepared
 * pictures and mask layers must be premultiplied, so the two kinds go through different row
 * blenders. A masked layer is first cut by cutByMask, then put down by blendLayer. The functions
 * share no state, and the blending ones write only where the clip and the buffer overlap.
 */
#include "platform/render/soft_blit.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// Selects two 8-bit channels lying in separate 16-bit lanes. A channel times 255 is at most 65025,
// which fits its lane, so one multiplication serves both channels.
constexpr std::uint32_t kRb = 0x00FF00FFu;

// x / 255 for x in [0, 255 * 255], rounded, on both 16-bit lanes of a packed pair.
inline std::uint32_t div255Pair(std::uint32_t x) {
    // Half of 256 per lane, for rounding. Even the largest lane, 65025 + 128 = 65153, plus 254
    // from the next step stays below 65536, so nothing carries into the neighbour.
    x += 0x00800080u;
    return ((x + ((x >> 8) & kRb)) >> 8) & kRb;
}

inline std::uint32_t div255(std::uint32_t x) {
    // Same rounding for a single value: 128 * 255 = 32640 becomes 32768, then (32768 + 128) >> 8 =
    // 128. Multiplying by 255 therefore gives the channel back unchanged.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// SDL's blend mode: colour = src * a + dst * (1 - a); alpha = a + dstA * (1 - a).
inline std::uint32_t blendOver(std::uint32_t src, std::uint32_t dst) {
    std::uint32_t a = src >> 24;
    if (a == 255) return src;
    if (a == 0) return dst;
    // The weights a and ia add up to 255, which keeps each lane within div255Pair's range. White
    // at alpha 128 over opaque black gives channels of 128 and alpha 128 + 127 = 255, so an opaque
    // target stays opaque.
    std::uint32_t ia = 255 - a;
    std::uint32_t rb = div255Pair((src & kRb) * a + (dst & kRb) * ia);
    std::uint32_t g = div255(((src >> 8) & 0xFF) * a + ((dst >> 8) & 0xFF) * ia);
    std::uint32_t alpha = a + div255((dst >> 24) * ia);
    return (alpha << 24) | rb | (g << 8);
}

// Colour and alpha modulation by the tint.
inline std::uint32_t tinted(std::uint32_t p, std::uint32_t tr, std::uint32_t tg, std::uint32_t tb, std::uint32_t ta) {
    std::uint32_t a = div255((p >> 24) * ta);
    std::uint32_t r = div255(((p >> 16) & 0xFF) * tr);
    std::uint32_t g = div255(((p >> 8) & 0xFF) * tg);
    std::uint32_t b = div255((p & 0xFF) * tb);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The range of x (pixel index) where lo <= c + k * x < hi, intersected into [first, last].
inline void narrow(float c, float k, float lo, float hi, float& first, float& last) {
    if (std::fabs(k) < 1e-12f) {
        // With no slope the whole row is in or out. Out is written as first > last, and a later
        // call can only raise first and lower last, so the range stays empty.
        if (!(c >= lo && c < hi)) first = 1, last = 0;
        return;
    }
    float a = (lo - c) / k, b = (hi - c) / k;
    // A negative slope, as from a flipped picture, yields the ends in reverse: c = 2, k = -0.5 and
    // the range 0 to 1 give 4 and 2, swapped to 2 and 4.
    if (a > b) std::swap(a, b);
    first = std::max(first, a);
    last = std::min(last, b);
}

}  // namespace

SDL_Rect visibleBounds(const SDL_Surface& picture) {
    int x0 = picture.w, y0 = picture.h, x1 = -1, y1 = -1;
    for (int y = 0; y < picture.h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(picture.pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * picture.pitch);
        int first = 0;
        while (first < picture.w && (row[first] >> 24) == 0) ++first;
        // Skipping clear rows here also guarantees that the scan from the right below meets a
        // visible pixel and stops inside the row.
        if (first == picture.w) continue;
        int last = picture.w - 1;
        while ((row[last] >> 24) == 0) --last;
        x0 = std::min(x0, first), x1 = std::max(x1, last);
        y0 = std::min(y0, y), y1 = y;
    }
    // x1 is still -1 only if no row had a visible pixel; the empty rectangle makes samplePicture
    // return at once.
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

namespace {

// Samples the mapped picture for every pixel of `target` inside `clip` that it covers, and
// blends it there (Blend) or stores it as it is.
template <bool Blend>
void samplePicture(const PixelBuffer& target, const SDL_Rect& clip, const SDL_Surface& picture, const PictureMap& map,
                   SDL_Color tint, const SDL_Rect& visible) {
    if (tint.a == 0 || picture.w <= 0 || picture.h <= 0 || visible.w <= 0 || visible.h <= 0) return;
    // Pixels to fill: the clip, within the buffer.
    int cx0 = std::max(clip.x, target.x0), cy0 = std::max(clip.y, target.y0);
    int cx1 = std::min(clip.x + clip.w, target.x0 + target.w), cy1 = std::min(clip.y + clip.h, target.y0 + target.h);
    if (cx0 >= cx1 || cy0 >= cy1) return;

    // Output point p = origin + s * alongU + t * alongV with s, t in [0, 1) over the picture.
    float ax = map.alongU.x, ay = map.alongU.y, bx = map.alongV.x, by = map.alongV.y;
    // The signed area of the parallelogram in output pixels. It is negative for a mirrored map,
    // which works as well; close to zero the map has no inverse, and dividing by it must be
    // avoided.
    float det = ax * by - bx * ay;
    if (std::fabs(det) < 1e-6f) return;
    float m00 = by / det, m01 = -bx / det, m10 = -ay / det, m11 = ax / det;

    // Bounding rows of the parallelogram.
    float ys[4] = {map.origin.y, map.origin.y + ay, map.origin.y + by, map.origin.y + ay + by};
    // Rounded outwards, since a row too many costs little: the s and t ranges decide below which
    // pixels are really covered.
    int yFirst = std::max(cy0, static_cast<int>(std::floor(*std::min_element(ys, ys + 4))));
    int yLast = std::min(cy1 - 1, static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))));

    const int tw = picture.w, th = picture.h;
    const int srcPitch = picture.pitch / 4;
    const auto* src = static_cast<const std::uint32_t*>(picture.pixels);
    // Texel coordinates (texel centres at integers) as functions of s and t.
    float fu0 = map.u0 * tw - 0.5f, fuS = (map.u1 - map.u0) * tw;
    float fv0 = map.v0 * th - 0.5f, fvT = (map.v1 - map.v0) * th;
    bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    // The s and t ranges of the visible texels, one texel wider for the filter's reach.
    auto range = [](int from, int to, int size, float c0, float c1, float& lo, float& hi) {
        // Turns a texel span into a range of s or t. Visible texels 10 to 20 of 100 with u from 0
        // to 1 give 0.09 to 0.21; with u from 1 to 0 they give 0.79 to 0.91, hence the min and
        // max. When both ends of the map coincide, the full range is kept.
        lo = 0, hi = 1;
        if (std::fabs(c1 - c0) < 1e-9f) return;
        float a = (static_cast<float>(std::max(0, from - 1)) / size - c0) / (c1 - c0);
        float b = (static_cast<float>(std::min(size, to + 1)) / size - c0) / (c1 - c0);
        lo = std::max(0.0f, std::min(a, b));
        hi = std::min(1.0f, std::max(a, b));
    };
    float sLo, sHi, tLo, tHi;
    range(visible.x, visible.x + visible.w, tw, map.u0, map.u1, sLo, sHi);
    range(visible.y, visible.y + visible.h, th, map.v0, map.v1, tLo, tHi);
    std::uint32_t tr = tint.r, tg = tint.g, tb = tint.b, ta = tint.a;

    for (int y = yFirst; y <= yLast; ++y) {
        // Pixels are sampled at their centres, hence the half added here and to x below.
        float dy = y + 0.5f - map.origin.y;
        // s and t along the row at pixel x: base + slope * x.
        float sBase = m00 * (0.5f - map.origin.x) + m01 * dy, sSlope = m00;
        float tBase = m10 * (0.5f - map.origin.x) + m11 * dy, tSlope = m10;
        float first = static_cast<float>(cx0), last = static_cast<float>(cx1 - 1);
        narrow(sBase, sSlope, sLo, sHi, first, last);
        narrow(tBase, tSlope, tLo, tHi, first, last);
        // Tested before the conversion to int: a nearly flat slope can give bounds too large for
        // one. Once first <= last, both lie within the clip's columns.
        if (first > last) continue;
        int x0 = static_cast<int>(std::ceil(first)), x1 = static_cast<int>(std::floor(last));
        if (x0 > x1) continue;
        // Shifted back by the buffer's left edge so that row[x] takes an output x directly.
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y - target.y0) * target.pitch - target.x0;
        // Texel coordinates in 16.16 fixed point, clamped to the picture's texel centres.
        float fx = fu0 + fuS * (sBase + sSlope * x0), fy = fv0 + fvT * (tBase + tSlope * x0);
        auto fixed = [](float v) { return static_cast<std::int32_t>(std::lround(v * 65536.0f)); };
        std::int32_t gx = fixed(fx), gy = fixed(fy);
        std::int32_t dgx = fixed(fuS * sSlope), dgy = fixed(fvT * tSlope);
        // The whole texel has 15 bits beside the sign, which limits the picture sizes this
        // stepping can address.
        const std::int32_t maxX = (tw - 1) << 16, maxY = (th - 1) << 16;
        for (int x = x0; x <= x1; ++x, gx += dgx, gy += dgy) {
            // Clamps copies, not gx and gy themselves, so the steps stay true while a position
            // lies outside the texel centres. There, in the outer half texel, the edge texel
            // repeats.
            std::int32_t cxp = std::clamp(gx, 0, maxX), cyp = std::clamp(gy, 0, maxY);
            int ix = cxp >> 16, iy = cyp >> 16;
            // The top 8 bits of the fraction are the weight: texel 2.75 is 180224 in fixed point,
            // giving ix = 2 and wx = 192 of 256.
            std::uint32_t wx = static_cast<std::uint32_t>(cxp >> 8) & 0xFF;
            std::uint32_t wy = static_cast<std::uint32_t>(cyp >> 8) & 0xFF;
            const std::uint32_t* t0 = src + static_cast<std::ptrdiff_t>(iy) * srcPitch + ix;
            std::uint32_t a = t0[0];
            std::uint32_t p;
            if ((wx | wy) == 0) {
                p = a;
            } else {
                // In the last column or row the neighbour is the texel itself, so nothing is read
                // past the picture.
                int nx = ix + 1 < tw ? 1 : 0;
                const std::uint32_t* t1 = iy + 1 < th ? t0 + srcPitch : t0;
                std::uint32_t b = t0[nx], c = t1[0], d = t1[nx];
                if (((a | b | c | d) >> 24) == 0) continue;  // clear all round
                if (a == b && a == c && a == d) {
                    p = a;
                } else {
                    // Four texels weighted in 1/65536ths.
                    std::uint32_t w00 = (256 - wx) * (256 - wy), w10 = wx * (256 - wy), w01 = (256 - wx) * wy,
                                  w11 = wx * wy;
                    // The weights add up to 65536, so the sum fits 32 bits. Channels are mixed
                    // independently of alpha, which means the colour stored in a clear texel still
                    // tints the edge beside it.
                    auto mix = [&](int shift) {
                        return (((a >> shift) & 0xFF) * w00 + ((b >> shift) & 0xFF) * w10 +
                                ((c >> shift) & 0xFF) * w01 + ((d >> shift) & 0xFF) * w11 + 32768) >> 16;
                    };
                    p = (mix(24) << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
                }
            }
            if ((p >> 24) == 0) continue;
            if (!plain) p = tinted(p, tr, tg, tb, ta);
            // The stored form keeps straight alpha; preparePicture premultiplies it afterwards.
            if constexpr (Blend) row[x] = blendOver(p, row[x]);
            else row[x] = p;
        }
    }
}

// Blends `count` pixels of `src` over `dst`, tinted unless the tint is plain white.
void blendRow(std::uint32_t* dst, const std::uint32_t* src, int count, SDL_Color tint, bool plain) {
    if (plain) {
        for (int i = 0; i < count; ++i) {
            std::uint32_t p = src[i];
            std::uint32_t a = p >> 24;
            if (a == 255) dst[i] = p;
            else if (a != 0) dst[i] = blendOver(p, dst[i]);
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        // Clear pixels are dropped before the costlier tinting; they would leave the target as it
        // was.
        if ((src[i] >> 24) == 0) continue;
        dst[i] = blendOver(tinted(src[i], tint.r, tint.g, tint.b, tint.a), dst[i]);
    }
}

// Blends premultiplied `src` over `dst`; no branches, so the loop runs several pixels at a time.
void blendPremultipliedRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int count) {
    for (int i = 0; i < count; ++i) {
        std::uint32_t p = src[i], d = dst[i];
        // Premultiplied colour is added as it is, and only the target is scaled. This relies on no
        // channel exceeding its alpha: then each sum stays within 255, while a larger one would
        // spill into the neighbouring channel.
        std::uint32_t ia = 255 - (p >> 24);
        std::uint32_t rb = (p & kRb) + div255Pair((d & kRb) * ia);
        std::uint32_t ag = ((p >> 8) & kRb) + div255Pair(((d >> 8) & kRb) * ia);
        dst[i] = rb | (ag << 8);
    }
}

inline std::uint32_t premultiplied(std::uint32_t p) {
    // A channel of 200 at alpha 128 becomes 100. Alpha 0 turns the whole word to 0, which the span
    // search in preparePicture depends on.
    std::uint32_t a = p >> 24;
    return (a << 24) | (div255(((p >> 16) & 0xFF) * a) << 16) | (div255(((p >> 8) & 0xFF) * a) << 8) |
           div255((p & 0xFF) * a);
}

// The part of `rect` (output pixels) inside both the clip and the buffer.
SDL_Rect within(const PixelBuffer& target, const SDL_Rect& clip, SDL_Rect rect) {
    int x0 = std::max({clip.x, target.x0, rect.x}), y0 = std::max({clip.y, target.y0, rect.y});
    int x1 = std::min({clip.x + clip.w, target.x0 + target.w, rect.x + rect.w});
    int y1 = std::min({clip.y + clip.h, target.y0 + target.h, rect.y + rect.h});
    // Without overlap the size is 0, never negative, but the corner may then lie outside both
    // rectangles, so callers must test w and h first.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

void blendPicture(const PixelBuffer& target, const SDL_Rect& clip, const SDL_Surface& picture, const PictureMap& map,
                  SDL_Color tint, const SDL_Rect& visible) {
    samplePicture<true>(target, clip, picture, map, tint, visible);
}

// True when the map shows the whole picture unscaled, unturned and unflipped on whole pixels,
// within a thousandth: an origin at x = 12.0004 gives 12, one at 12.25 fails. Texel centres then
// fall on pixel centres and filtering would change nothing. x and y are set only on success.
bool exactPlacement(const SDL_Surface& picture, const PictureMap& map, int& x, int& y) {
    constexpr float kSlack = 1e-3f;
    if (map.u0 != 0 || map.u1 != 1 || map.v0 != 0 || map.v1 != 1) return false;
    if (std::fabs(map.alongU.x - picture.w) > kSlack || std::fabs(map.alongU.y) > kSlack ||
        std::fabs(map.alongV.x) > kSlack || std::fabs(map.alongV.y - picture.h) > kSlack)
        return false;
    float rx = std::round(map.origin.x), ry = std::round(map.origin.y);
    if (std::fabs(map.origin.x - rx) > kSlack || std::fabs(map.origin.y - ry) > kSlack) return false;
    x = static_cast<int>(rx), y = static_cast<int>(ry);
    return true;
}

void blendExact(const PixelBuffer& target, const SDL_Rect& clip, const SDL_Surface& picture, int x, int y,
                SDL_Color tint, const SDL_Rect& visible) {
    if (tint.a == 0) return;
    // Only the visible part is visited. It must lie within the picture, because the source address
    // below is derived from it without another check.
    SDL_Rect r = within(target, clip, {x + visible.x, y + visible.y, visible.w, visible.h});
    if (r.w <= 0 || r.h <= 0) return;
    bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    for (int row = r.y; row < r.y + r.h; ++row) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(picture.pixels) +
                                                                 static_cast<std::ptrdiff_t>(row - y) * picture.pitch) +
                          (r.x - x);
        std::uint32_t* dst = target.pixels + static_cast<std::ptrdiff_t>(row - target.y0) * target.pitch + (r.x - target.x0);
        blendRow(dst, src, r.w, tint, plain);
    }
}

void preparePicture(const SDL_Surface& picture, const PictureMap& map, SDL_Color tint, const SDL_Rect& visible,
                    PreparedPicture& out) {
    const SDL_FPoint& o = map.origin;
    float xs[4] = {o.x, o.x + map.alongU.x, o.x + map.alongV.x, o.x + map.alongU.x + map.alongV.x};
    float ys[4] = {o.y, o.y + map.alongU.y, o.y + map.alongV.y, o.y + map.alongU.y + map.alongV.y};
    int x0 = static_cast<int>(std::floor(*std::min_element(xs, xs + 4)));
    int y0 = static_cast<int>(std::floor(*std::min_element(ys, ys + 4)));
    int x1 = static_cast<int>(std::ceil(*std::max_element(xs, xs + 4)));
    int y1 = static_cast<int>(std::ceil(*std::max_element(ys, ys + 4)));
    // The box encloses all four corners, so a turned picture fits, with clear pixels around it.
    out.x0 = x0, out.y0 = y0, out.w = std::max(0, x1 - x0), out.h = std::max(0, y1 - y0);
    // Sampling writes only covered pixels, so the rest must be zeroed here, also when `out` is
    // reused.
    out.pixels.assign(static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h), 0);
    if (out.pixels.empty()) return;
    PixelBuffer buffer{out.pixels.data(), out.w, x0, y0, out.w, out.h};
    samplePicture<false>(buffer, {x0, y0, out.w, out.h}, picture, map, tint, visible);
    for (std::uint32_t& p : out.pixels) p = premultiplied(p);
    // Two entries per row: the first pixel not clear and the end past the last. A row 0 0 5 7 0
    // stores 2 and 4, and a clear row stores the width twice, an empty span. Being 16-bit, they
    // hold widths up to 65535.
    out.spans.assign(static_cast<std::size_t>(out.h) * 2, 0);
    for (int y = 0; y < out.h; ++y) {
        const std::uint32_t* row = out.pixels.data() + static_cast<std::ptrdiff_t>(y) * out.w;
        int first = 0, end = out.w;
        while (first < end && row[first] == 0) ++first;
        while (end > first && row[end - 1] == 0) --end;
        out.spans[2 * y] = static_cast<std::uint16_t>(first);
        out.spans[2 * y + 1] = static_cast<std::uint16_t>(end);
    }
}

// The shift is in whole pixels: any fraction of the origin was already fixed when the picture was
// sampled.
void blendPrepared(const PixelBuffer& target, const SDL_Rect& clip, const PreparedPicture& prepared, int dx, int dy) {
    SDL_Rect r = within(target, clip, {prepared.x0 + dx, prepared.y0 + dy, prepared.w, prepared.h});
    if (r.w <= 0 || r.h <= 0) return;
    for (int row = r.y; row < r.y + r.h; ++row) {
        // Back to the prepared picture's own row: with y0 = 10 and dy = 3, output row 15 reads row
        // 2.
        int py = row - prepared.y0 - dy;
        // The row's pixels not clear, within the rectangle to fill.
        int from = std::max(r.x, prepared.x0 + dx + prepared.spans[2 * py]);
        int to = std::min(r.x + r.w, prepared.x0 + dx + prepared.spans[2 * py + 1]);
        if (from >= to) continue;
        const std::uint32_t* src =
            prepared.pixels.data() + static_cast<std::ptrdiff_t>(py) * prepared.w + (from - prepared.x0 - dx);
        std::uint32_t* dst = target.pixels + static_cast<std::ptrdiff_t>(row - target.y0) * target.pitch + (from - target.x0);
        blendPremultipliedRow(dst, src, to - from);
    }
}

// A hard cut at half alpha: with `inside`, a mask alpha of 128 keeps the pixel and 127 clears it;
// otherwise the reverse. The whole word is zeroed because premultiplied blending would still add
// any colour left at alpha 0. Both arrays must have the same layout.
void cutByMask(std::uint32_t* layer, const std::uint32_t* keep, std::size_t count, bool inside) {
    for (std::size_t i = 0; i < count; ++i)
        if (((keep[i] >> 24) >= 128) != inside) layer[i] = 0;
}

// The layer must be premultiplied and its rows packed area.w pixels apart, with its first pixel at
// the area's corner.
void blendLayer(const PixelBuffer& target, const SDL_Rect& clip, const std::uint32_t* layer, const SDL_Rect& area) {
    SDL_Rect r = within(target, clip, area);
    if (r.w <= 0 || r.h <= 0) return;
    for (int row = r.y; row < r.y + r.h; ++row) {
        // Steps over what the clip cut off: for an area at (100, 50) and a clip starting at (120,
        // 60), reading begins at row 10, column 20 of the layer.
        const std::uint32_t* src = layer + static_cast<std::ptrdiff_t>(row - area.y) * area.w + (r.x - area.x);
        std::uint32_t* dst = target.pixels + static_cast<std::ptrdiff_t>(row - target.y0) * target.pitch + (r.x - target.x0);
        blendPremultipliedRow(dst, src, r.w);
    }
}

}  // namespace vel
