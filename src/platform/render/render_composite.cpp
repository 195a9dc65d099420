// The composite: in a window the scene is drawn into a texture of the output's size that keeps
// it from frame to frame. The probe of each frame lists its drawing units (the fill, each quad,
// text and masked run, with what it notes and the pixels it can touch); a frame draws again,
// into the composite, only the areas where its units differ from those the composite was drawn
// from, each area cut to itself and drawn from the fill up, then copies the composite onto the
// screen (one opaque copy) under the overlays.
//
// The composite starts with the frame's opaque fill, so what is blended into it has the RGB it
// would have on the screen.

#include "platform/render/render_parts.hpp"

#include "platform/system/log.hpp"

namespace vel {

using namespace render_math;

namespace {

// Units looked ahead for the same unit again, when a frame's units differ from another's (one
// added or gone).
constexpr std::size_t kLookAhead = 48;
// Areas to draw again, at most; beyond, they merge into one.
constexpr std::size_t kMostAreas = 8;
// Changes that settled over more than this share of the screen go into the composite.
constexpr long long kSettledShare = 20;

long long areaOf(const SDL_Rect& r) { return r.w > 0 && r.h > 0 ? static_cast<long long>(r.w) * r.h : 0; }

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out;
    SDL_UnionRect(&a, &b, &out);
    return out;
}

// Adds `add` to the areas, merging those it overlaps; past the most, the two whose union adds
// the least go together.
void addArea(std::vector<SDL_Rect>& areas, SDL_Rect add) {
    if (areaOf(add) == 0) return;
    for (;;) {
        for (std::size_t i = 0; i < areas.size();) {
            if (SDL_HasIntersection(&areas[i], &add)) {
                add = unite(add, areas[i]);
                areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
                i = 0;
            } else {
                ++i;
            }
        }
        if (areas.size() < kMostAreas) break;
        std::size_t best = 0;
        long long least = -1;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            const long long extra = areaOf(unite(areas[i], add)) - areaOf(areas[i]) - areaOf(add);
            if (least < 0 || extra < least) least = extra, best = i;
        }
        add = unite(add, areas[best]);
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(best));
    }
    areas.push_back(add);
}

}  // namespace

// A unit of the scene starts. While probing it is listed; while an area is drawn again, false
// for a unit that cannot touch it.
bool RenderSystem::drawsUnit() {
    if (!countingUnits_ || nestedUnits_) return true;
    const std::size_t unit = units_++;
    if (probing_) {
        if (!listingUnits_) return true;
        if (!probed_.units.empty()) probed_.units.back() = {unitHash_, unitBounds_};
        probed_.units.push_back({});
        unitHash_ = 0xcbf29ce484222325ull;
        unitBounds_ = {};
        return true;
    }
    if (!area_) return true;
    return unit < probed_.units.size() && SDL_HasIntersection(&probed_.units[unit].bounds, &*area_);
}

// Output pixels the probed unit can touch.
void RenderSystem::growUnit(const SDL_Rect& area) {
    if (!probing_ || !listingUnits_ || !countingUnits_ || areaOf(area) == 0) return;
    // A pixel round it: linear filtering may reach there.
    const SDL_Rect padded = intersect({area.x - 1, area.y - 1, area.w + 2, area.h + 2}, {0, 0, outputW_, outputH_});
    unitBounds_ = areaOf(unitBounds_) ? unite(unitBounds_, padded) : padded;
}

bool RenderSystem::changedAreas(const UnitList& from, const UnitList& to, long long most,
                                std::vector<SDL_Rect>& out) const {
    out.clear();
    if (!from.known || !to.known || from.before != to.before) return false;
    const auto& a = from.units;
    const auto& b = to.units;
    std::size_t i = 0, j = 0;
    // Units matched in order: a pixel that only matched units touch looks as it did.
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i].hash == b[j].hash) {
            ++i, ++j;
            continue;
        }
        std::size_t gone = 0, added = 0;
        for (std::size_t k = 1; k <= kLookAhead && !gone && !added; ++k) {
            if (j < b.size() && i + k < a.size() && a[i + k].hash == b[j].hash) gone = k;
            else if (i < a.size() && j + k < b.size() && b[j + k].hash == a[i].hash) added = k;
        }
        if (!gone && !added) gone = i < a.size() ? 1 : 0, added = j < b.size() ? 1 : 0;
        for (; gone > 0; --gone, ++i) addArea(out, a[i].bounds);
        for (; added > 0; --added, ++j) addArea(out, b[j].bounds);
    }
    long long total = 0;
    for (const SDL_Rect& r : out) total += areaOf(r);
    return total <= most;
}

// Before a drawn frame: how it uses the composite. Where its units differ from those the
// composite was drawn from, it is drawn again; elsewhere it is copied from the composite. Changes
// that have settled (they were there in the last frame too) are drawn into the composite, which
// then holds this frame; changes of this frame only are drawn onto the screen. A frame that
// differs over much of the screen is drawn straight while things still change much from frame to
// frame (a scene coming in), and whole into the composite once they settle.
void RenderSystem::planComposite(const UnitList& last) {
    compositeMode_ = CompositeMode::none;
    redraw_.clear();
    if (!compositeOn_ || compositeFailed_ || !window_ || !probed_.known) return;
    const long long screen = static_cast<long long>(outputW_) * outputH_;
    const long long most = screen / 2;
    std::vector<SDL_Rect> sinceLast;
    const bool settled = changedAreas(last, probed_, most, sinceLast);
    const bool fits = composite_.texture && composite_.w == outputW_ && composite_.h == outputH_;
    if (!fits || !changedAreas(composite_.holds, probed_, most, redraw_)) {
        if (!settled) return;
        compositeMode_ = CompositeMode::into;
        redraw_.assign(1, {0, 0, outputW_, outputH_});
        return;
    }
    auto total = [](const std::vector<SDL_Rect>& areas) {
        long long sum = 0;
        for (const SDL_Rect& r : areas) sum += areaOf(r);
        return sum;
    };
    // Settled: most of what differs from the composite is as it was in the last frame.
    const long long differs = total(redraw_), moving = total(sinceLast);
    compositeMode_ = differs - moving > screen / kSettledShare && 2 * moving < differs ? CompositeMode::into
                                                                                        : CompositeMode::over;
}

// The output outside `areas`, as rectangles (bands of rows).
std::vector<SDL_Rect> RenderSystem::outside(const std::vector<SDL_Rect>& areas) const {
    std::vector<int> ys{0, outputH_};
    for (const SDL_Rect& r : areas) ys.push_back(r.y), ys.push_back(r.y + r.h);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<SDL_Rect> out;
    std::vector<std::pair<int, int>> spans;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        const int y0 = std::max(ys[k], 0), y1 = std::min(ys[k + 1], outputH_);
        if (y1 <= y0) continue;
        spans.clear();
        for (const SDL_Rect& r : areas)
            if (r.y <= y0 && r.y + r.h >= y1) spans.push_back({r.x, r.x + r.w});
        std::sort(spans.begin(), spans.end());
        int x = 0;
        for (const auto& [x0, x1] : spans) {
            if (x0 > x) out.push_back({x, y0, x0 - x, y1 - y0});
            x = std::max(x, x1);
        }
        if (x < outputW_) out.push_back({x, y0, outputW_ - x, y1 - y0});
    }
    return out;
}

// The scene's target: the composite, made when missing or of another size. False when it
// cannot be had (the frame is then drawn straight).
bool RenderSystem::startComposite() {
    if (composite_.texture && (composite_.w != outputW_ || composite_.h != outputH_)) dropComposite(true);
    if (!composite_.texture) {
        composite_.texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outputW_, outputH_);
        if (!composite_.texture) {
            noComposite();
            return false;
        }
        composite_.w = outputW_, composite_.h = outputH_;
        SDL_SetTextureBlendMode(composite_.texture, SDL_BLENDMODE_NONE);
        // Copied pixel for pixel: nothing to filter.
        SDL_SetTextureScaleMode(composite_.texture, SDL_ScaleModeNearest);
        // Nothing in it yet: all of it is drawn.
        redraw_.assign(1, {0, 0, outputW_, outputH_});
    }
    composite_.holds.known = false;  // until it holds what the probe listed
    if (SDL_SetRenderTarget(renderer_, composite_.texture) != 0) {
        noComposite();
        dropComposite(true);
        SDL_SetRenderTarget(renderer_, nullptr);
        return false;
    }
    sceneTarget_ = composite_.texture;
    return true;
}

// Not tried again until the renderer is reset: frames are drawn whole meanwhile.
void RenderSystem::noComposite() {
    log::warn("frames are drawn whole: no composite ({})", SDL_GetError());
    compositeFailed_ = true;
}

// The composite onto the screen, but for `areas`.
void RenderSystem::showComposite(const std::vector<SDL_Rect>& areas) {
    sceneTarget_ = nullptr;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    for (const SDL_Rect& r : outside(areas)) {
        SDL_RenderCopy(renderer_, composite_.texture, &r, &r);
        countFill(r);
    }
}

void RenderSystem::dropComposite(bool texture) {
    composite_.holds = {};
    if (texture && composite_.texture) {
        SDL_DestroyTexture(composite_.texture);
        composite_.texture = nullptr;
    }
}

}  // namespace vel
