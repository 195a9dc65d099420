/*
 * Turns the engine's active objects into pixels: sprites, particle effects and masks are collected
 * into lists, sorted, made into four-cornered quads in output pixels and passed to submit(), which
 * picks how they are painted. The same walk also runs as a probe, where probing_ makes the drawing
 * methods hash what they would paint; that finds missing pictures and lets draw() skip a frame
 * equal to the one shown. viewport_ maps world to output, while clip_, area_ and the render target
 * are shared state saying where paint may land, so their order of setting matters. In a window a
 * frame goes: measure, probe, plan the composite, scene, overlays, present.
 */
#include "platform/render/render_system.hpp"

#include "platform/render/render_canvas.hpp"
#include "platform/render/render_parts.hpp"
#include "platform/system/log.hpp"
#include "platform/ui/widgets.hpp"
#include "platform/render/window_manager.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

using namespace render_math;

// Finds the largest rectangle of the design's shape that fits in w x h, centred. The tighter axis
// sets the scale: a 1000x500 design in 1200x500 gives min(1.2, 1) = 1, so 1000x500 at x = 100. A
// size of zero or less returns the default Viewport.
Viewport fitDesign(int w, int h) {
    Viewport v;
    if (w <= 0 || h <= 0) return v;
    v.scale = std::min(w / kDesignWidth, h / kDesignHeight);
    // Rounding could come out a pixel above the output, so the size is capped to it; that also
    // keeps the offsets below from going negative.
    v.w = std::min(w, static_cast<int>(std::lround(kDesignWidth * v.scale)));
    v.h = std::min(h, static_cast<int>(std::lround(kDesignHeight * v.scale)));
    v.x = (w - v.w) / 2;
    v.y = (h - v.h) / 2;
    return v;
}

// Order matters here: direct_ decides how the picture cache holds its pictures, and
// refreshOutput() needs that cache to set its scale. A constructor that throws gets no destructor
// call, so the renderer failure branches free the surface or the window themselves.
RenderSystem::RenderSystem(Engine& engine, RenderOptions options) : engine_(engine), options_(std::move(options)) {
    if (options_.width <= 0 || options_.height <= 0 || options_.width > kMaxImageSide ||
        options_.height > kMaxImageSide)
        throw RenderError("screen size " + std::to_string(options_.width) + "x" + std::to_string(options_.height) +
                          " is out of range");
    if (options_.headless) {
        // The 32-bit ARGB format is what the test for direct_ further down asks of the surface;
        // with another one, pictures would go through the software renderer instead.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, options_.width, options_.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface_) throw RenderError(std::string("no offscreen surface: ") + SDL_GetError());
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) {
            SDL_FreeSurface(surface_);
            throw RenderError(std::string("no software renderer: ") + SDL_GetError());
        }
    } else {
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw RenderError(std::string("no display: ") + SDL_GetError());
        // SDL reads this hint when a texture is created, so it has to be set before the caches and
        // layers make theirs.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // The first window keeps its shape but fits inside the desktop (a laptop, a scaled desktop).
        int w = options_.width, h = options_.height;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            // A size that was asked for may fill the usable desktop, a default one nine tenths of
            // it, and k never enlarges. With a default 1000x500 on a usable 800x600: min(1, 0.72,
            // 1.08) = 0.72, so the window is 720x360.
            const float room = options_.sizeAsked ? 1.0f : 0.9f;
            float k = std::min({1.0f, room * static_cast<float>(usable.w) / static_cast<float>(w),
                                room * static_cast<float>(usable.h) / static_cast<float>(h)});
            w = std::max(16, static_cast<int>(std::lround(static_cast<float>(w) * k)));
            h = std::max(16, static_cast<int>(std::lround(static_cast<float>(h) * k)));
            if (options_.sizeAsked && k < 1.0f)
                log::info("the desktop has room for {}x{}, not {}x{}: the window is {}x{}", usable.w, usable.h,
                          options_.width, options_.height, w, h);
        }
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) throw RenderError(std::string("no window: ") + SDL_GetError());
        Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        if (options_.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
        renderer_ = SDL_CreateRenderer(window_, -1, flags);
        // Without an accelerated renderer a software one is tried, so a window can end up on the
        // software path too; copyQuads_ is therefore read from the renderer's own flags below, not
        // from the headless option.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            SDL_DestroyWindow(window_);
            throw RenderError(std::string("no renderer: ") + SDL_GetError());
        }
    }
    // Result = target x source alpha, for colour and alpha alike. Drawn over the sprites' layer, a
    // mask pixel of alpha 1 leaves the sprite as it is, alpha 0 clears it and alpha 0.25 leaves a
    // quarter.
    keepInside_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                             SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    // The reverse: target x (1 - source alpha), so mask alpha 0.25 leaves three quarters of the
    // sprite.
    keepOutside_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                              SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                              SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    // Source + target x (1 - source alpha). The sprites' layer already holds colour multiplied by
    // alpha; the standard blend would multiply it a second time and darken soft edges.
    premultiplied_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    if (!options_.cpuMasks) {
        // The software renderer has only the standard blend modes; masks are then composed on the CPU.
        SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1, 1);
        // SDL reports an unsupported blend mode when it is set on a texture, so a 1x1 target is
        // enough to ask. One refusal among the three, or no target texture at all, sends masks to
        // cutMaskedLayer().
        gpuMasks_ = probe && SDL_SetTextureBlendMode(probe, keepInside_) == 0 &&
                    SDL_SetTextureBlendMode(probe, keepOutside_) == 0 &&
                    SDL_SetTextureBlendMode(probe, premultiplied_) == 0;
        if (probe) SDL_DestroyTexture(probe);
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    copyQuads_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    log::debug("renderer {} ({}), masks on the {}", info.name ? info.name : "?",
               options_.headless ? "offscreen" : "window", gpuMasks_ ? "GPU" : "CPU");

    // The software renderer copies rotated or scaled pictures through scratch surfaces; offscreen
    // we own the surface and blend them into it directly, from pictures held as pixels.
    direct_ = surface_ && copyQuads_ && surface_->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(surface_);
    // The way of holding has to agree with direct_: submit() sends a quad to drawDirect() just
    // when it carries pixels. With no cache directory the pictures get no disk cache.
    pictures_ = std::make_unique<PictureCache>(
        renderer_, options_.assetsDir, direct_ ? PictureCache::Holding::pixels : PictureCache::Holding::textures,
        options_.pictureCacheDir.empty()
            ? nullptr
            : std::make_unique<RasterCache>(options_.pictureCacheDir, options_.pictureCacheBytes));
    // The pitch is kept in pixels, hence the division of SDL's byte pitch by 4. target_ equals
    // screen_ except while a masked run is composed into a layer; queueOrRun() compares the two
    // pixel pointers to tell which it is.
    if (direct_) target_ = screen_ = {static_cast<std::uint32_t*>(surface_->pixels), surface_->pitch / 4, 0, 0,
                                      surface_->w, surface_->h};
    texts_ = std::make_unique<TextCache>(renderer_, options_.assetsDir);
    canvas_ = std::make_unique<RenderCanvas>(*this);
    // The output is measured before the services are provided, so whoever looks them up finds a
    // usable viewport.
    refreshOutput();
    engine_.provide<OverlayHost>(this);
    engine_.provide<ScreenCapture>(this);
    engine_.provide<RenderSystem>(this);
}

// Takes itself out of the engine first, then frees things in order of dependence: the caches and
// layers hold textures of the renderer, and the renderer draws into the surface or the window, so
// those two go last.
RenderSystem::~RenderSystem() {
    // Withdrawn just where this object is still the one registered, so a service that has since
    // been replaced stays in place.
    if (engine_.service<OverlayHost>() == this) engine_.provide<OverlayHost>(nullptr);
    if (engine_.service<ScreenCapture>() == this) engine_.provide<ScreenCapture>(nullptr);
    if (engine_.service<RenderSystem>() == this) engine_.provide<RenderSystem>(nullptr);
    canvas_.reset();
    texts_.reset();
    pictures_.reset();
    for (SDL_Texture* t : {spriteLayer_, maskLayer_, uploadLayer_, composite_.texture})
        if (t) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
}

// Geometry ---------------------------------------------------------------------------------

void RenderSystem::refreshOutput() {
    // Measures the output, places the design in it, brings the pictures to the new scale when it
    // is time and tells the listener about a changed viewport. draw() calls it before anything is
    // made, because a new scale can drop pictures.
    int w = 0, h = 0;
    if (surface_) w = surface_->w, h = surface_->h;
    else SDL_GetRendererOutputSize(renderer_, &w, &h);
    // A minimised window may report zero; at least 1 keeps the divisions by these sizes valid here
    // and in windowViewport().
    outputW_ = std::max(w, 1);
    outputH_ = std::max(h, 1);
    // The design fits below the strip the overlays keep to themselves (a banner ad).
    int top = std::clamp(reservedTop(), 0, outputH_ - 1);
    // The strip is clamped to leave at least one row, so the fit gets a positive height. With 600
    // rows and a strip of 50, the design is fitted into 550 rows and then moved down by 50.
    viewport_ = fitDesign(outputW_, outputH_ - top);
    viewport_.y += top;
    auto rescale = [this] {
        // Loading the scene's pictures runs a probe, but drawScene(true) does not measure the
        // output, so this does not come back into refreshOutput().
        float before = pictures_->pixelScale();
        pictures_->setPixelScale(viewport_.scale);
        // Windowed, what the cache dropped comes back at once: the frame's pictures first.
        if (!options_.headless && pictures_->pixelScale() != before) loadScenePictures();
        pendingScale_ = 0;
    };
    // Offscreen, and before the first frame, the pictures take the new scale at once. Later in a
    // window they wait until the scale has settled.
    if (options_.headless || !window_ || framesDrawn_ == 0) {
        rescale();
    } else if (viewport_.scale == pictures_->pixelScale()) {
        pendingScale_ = 0;  // back to the size the pictures have
    } else {
        // Dragging a window's edge changes the scale from frame to frame, and remaking pictures
        // for each step would stall it. A scale first seen at 1000 ms is taken up by the first
        // call from 1250 ms on, provided it is still the same; another scale in between restarts
        // the wait.
        constexpr std::uint64_t kSettleMs = 250;
        std::uint64_t now = SDL_GetTicks64();
        if (viewport_.scale != pendingScale_) {
            pendingScale_ = viewport_.scale;
            pendingSince_ = now;
        } else if (now - pendingSince_ >= kSettleMs) {
            rescale();
        }
    }
    Viewport wv = windowViewport();
    Vec2 ws = windowSize();
    if (viewportListener_ && (wv.x != lastToldViewport_.x || wv.y != lastToldViewport_.y ||
                              wv.w != lastToldViewport_.w || wv.h != lastToldViewport_.h || !(ws == lastToldWindow_))) {
        // The values are stored before the listener runs, so a listener that leads back here is
        // not told the same thing again.
        lastToldViewport_ = wv;
        lastToldWindow_ = ws;
        viewportListener_(ws, wv);
    }
}

void RenderSystem::sceneLoaded() {
    if (options_.headless) return;
    loadScenePictures();
    log::debug("pictures: {} held, {:.1f} MiB", pictures_->textureCount(),
               static_cast<double>(pictures_->heldBytes()) / (1 << 20));
}

// The pictures the next frame draws are made now, several at a time; the rest of what the scene
// names comes in the background, in scene order, and is held as it arrives (draw()).
void RenderSystem::loadScenePictures() {
    // The next frame's pictures come first, made before this returns; the queue for the background
    // follows, so it does not hold them up.
    preloadFramePictures();
    std::vector<Picture> variants;
    pictures_->loadLater(scenePictures(&variants));
    // Variants and what lies under switched-off objects are rasterised ahead into the disk cache,
    // and held only once asked for: most of them never are.
    pictures_->rasteriseAhead(variants);
}

// A dry run of the scene: with misses being noted, the probe asks the cache for what the frame
// needs without painting, and the list it leaves is then made in one go. Noting has to be on
// before the probe, and the list is taken after it.
void RenderSystem::preloadFramePictures() {
    pictures_->noteMisses(true);
    drawScene(true);
    pictures_->noteMisses(false);
    pictures_->preload(pictures_->takeMisses());
}

// Finds pictures through the components' field descriptions, so it needs no knowledge of the
// component types. With `variants` given, single pictures of active objects are returned, while
// lists and pictures of inactive objects go into `variants`; with null, everything is returned
// together.
std::vector<Picture> RenderSystem::scenePictures(std::vector<Picture>* variants) const {
    const FieldType* single = &fieldTypeOf<Picture>();
    const FieldType* list = &fieldTypeOf<std::vector<Picture>>();
    std::vector<Picture> out;
    std::vector<std::pair<const GameObject*, bool>> stack;  // and whether it is active in the scene
    for (const auto& root : engine_.roots()) stack.push_back({root.get(), true});
    for (const auto& root : engine_.keptRoots()) stack.push_back({root.get(), true});
    while (!stack.empty()) {
        auto [object, active] = stack.back();
        stack.pop_back();
        // Being switched off is inherited: an object that is on below a parent that is off counts
        // as off.
        active = active && object->activeSelf();
        for (const auto& component : object->components()) {
            for (const FieldInfo& field : component->fields()) {
                // The field's type is matched by the address of its description, and the cast of
                // the untyped address on the next line relies on that match.
                if (field.type == single)
                    (active || !variants ? out : *variants).push_back(*static_cast<const Picture*>(field.address));
                if (field.type == list) {
                    const auto& pictures = *static_cast<const std::vector<Picture>*>(field.address);
                    auto& into = variants ? *variants : out;
                    into.insert(into.end(), pictures.begin(), pictures.end());
                }
            }
        }
        for (const auto& child : object->children()) stack.push_back({child.get(), active});
    }
    return out;
}

// In window units, which differ from output pixels on a high-density display. Offscreen there is
// no window and the output's size stands in; at least 1, since callers divide by it.
Vec2 RenderSystem::windowSize() const {
    if (!window_) return outputSize();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
}

// The viewport in window units, as pointers and the listener use them. One factor, taken from the
// widths, serves both axes: window 800 and output 1600 give k = 0.5, so x = 100, w = 1400 become
// 50 and 700.
Viewport RenderSystem::windowViewport() const {
    Vec2 ws = windowSize();
    float k = ws.x / static_cast<float>(outputW_);
    Viewport v = viewport_;
    v.x = static_cast<int>(std::lround(v.x * k));
    v.y = static_cast<int>(std::lround(v.y * k));
    v.w = static_cast<int>(std::lround(v.w * k));
    v.h = static_cast<int>(std::lround(v.h * k));
    v.scale *= k;
    return v;
}

// The world's origin lies at the centre of the design and its y runs up, while output y runs down,
// hence the minus. World (0, 0) lands in the middle of the viewport.
Vec2 RenderSystem::worldToOutput(Vec2 world) const {
    return {viewport_.x + (kDesignWidth / 2 + world.x * kPixelsPerUnit) * viewport_.scale,
            viewport_.y + (kDesignHeight / 2 - world.y * kPixelsPerUnit) * viewport_.scale};
}

// The exact reverse of worldToOutput(): a change to one has to be made in the other. It divides by
// the viewport's scale, which stays positive because refreshOutput() keeps the sizes at 1 or more.
Vec2 RenderSystem::outputToWorld(Vec2 output) const {
    return {((output.x - viewport_.x) / viewport_.scale - kDesignWidth / 2) / kPixelsPerUnit,
            (kDesignHeight / 2 - (output.y - viewport_.y) / viewport_.scale) / kPixelsPerUnit};
}

Vec2 RenderSystem::screenSize() const { return outputSize(); }

// Frame ------------------------------------------------------------------------------------

// A frame some sequence waits for (a photo) keeps the game's own picture: overlays such as
// ads sit above it, as an ad view does above the game on a phone, and are not in the photo.
void RenderSystem::draw(bool pixelsWanted) {
    // Set again only once a window's frame is really going to be presented; the early returns
    // below leave it false.
    presented_ = false;
    // Nothing is drawn here, so framesDrawn_ does not advance either.
    if (options_.headless && !pixelsWanted) return;
    constexpr std::chrono::microseconds kArrivalsBudget{3000};
    // What the frame lacks is made at once, several at a time (in a window, while pictures are
    // still on their way: the rest of the time it lacks nothing); headless pictures are made
    // only for the frames drawn. The output is measured first: a new scale (a banner came)
    // would drop what was made for the old one.
    refreshOutput();
    // Offscreen the first half decides and takeLoaded() is not asked. In a window it takes in what
    // has arrived, within 3 ms, before the probe below compares frames.
    if (options_.headless || pictures_->takeLoaded(kArrivalsBudget)) preloadFramePictures();
    if (window_) {
        // sameAsShown() has to stand first: its probe also lists the units planComposite() works
        // from, and a test of pixelsWanted before it would skip that and leave the plan with an
        // old list.
        if (sameAsShown() && !pixelsWanted) {
            pixelsFilled_ = 0;
            return;
        }
        // After the probe, shownUnits_ holds the list of the probe before and probed_ the new one;
        // the plan is made from how they differ.
        planComposite(shownUnits_);
    }
    presented_ = window_ != nullptr;
    // A frame drawn for its pixels (a photo may leave things out of it) is not compared with.
    mustRedraw_ = mustRedraw_ || pixelsWanted;
    // The order is fixed: the snapshot comes after the scene and before the overlays, which must
    // not be in it, and before presenting, after which SDL no longer guarantees the back buffer's
    // contents.
    drawScene();
    if (pixelsWanted) snapshot({viewport_.x, viewport_.y, viewport_.w, viewport_.h});
    drawOnTop();
    if (window_) SDL_RenderPresent(renderer_);
    if (framesDrawn_ == 1) log::debug("first frame drawn {} ms after SDL started", SDL_GetTicks64());
}

// Draws one whole frame without comparing it and keeps all of it, overlays and bars included,
// where draw() keeps the design area without overlays. It runs no probe, so the stored hash does
// not describe what is now on screen; mustRedraw_ makes the next draw() paint regardless.
void RenderSystem::drawFrame() {
    mustRedraw_ = true;
    drawScene();
    drawOnTop();
    snapshot({0, 0, outputW_, outputH_});
    if (window_) SDL_RenderPresent(renderer_);
}

// The switch between probing and painting: while probing it mixes the bytes into the frame's and
// the current unit's hash and returns true, otherwise it returns false and the caller paints. The
// hash depends on order, so two items that swap places change it.
bool RenderSystem::noteInstead(const void* bytes, std::size_t size) {
    if (!probing_) return false;
    const std::uint64_t h = hashBytes({static_cast<const char*>(bytes), size});
    frameHash_ = (frameHash_ ^ h) * 0x100000001b3ull;
    unitHash_ = (unitHash_ ^ h) * 0x100000001b3ull;
    return true;
}

// Probes the frame (scene, overlays, the output's geometry) and compares it with the one shown.
bool RenderSystem::sameAsShown() {
    // Has to come before probing_ and the hash are set: a rescale in here runs a probe of its own,
    // which mixes into frameHash_ and leaves probing_ false.
    refreshOutput();
    frameHash_ = 0xcbf29ce484222325ull;
    const int geometry[6] = {outputW_, outputH_, viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    // Set before the geometry is noted, since noteInstead() ignores bytes while nothing is being
    // probed.
    probing_ = true;
    noteInstead(geometry, sizeof geometry);
    std::swap(shownUnits_, probed_);  // the list's storage is kept for the next probe
    listingUnits_ = true;
    drawScene(true);
    listingUnits_ = false;
    // drawScene(true) turned probing off at its end; without this the overlays would be painted
    // instead of noted.
    probing_ = true;
    drawOverlays();
    probing_ = false;
    // The aids are not part of the hash, so while they are shown a frame is not taken as
    // unchanged.
    const bool same = !mustRedraw_ && !aids_ && frameHash_ == shownHash_;
    // Stored even when the frames differ, because the caller goes on to draw this one. The request
    // to redraw is used up here too; draw() raises it again for a frame wanted for its pixels.
    shownHash_ = frameHash_;
    mustRedraw_ = false;
    return same;
}

void RenderSystem::drawOnTop() {
    setClip(nullptr);
    drawOverlays();
    if (aids_) drawAids();
}

// clip_ is the rectangle the geometry is cut to, and the renderer's own clip may be narrower. Null
// means the whole of the target in force, so call this after SDL_SetRenderTarget(), not before.
void RenderSystem::setClip(const SDL_Rect* rect) {
    if (rect) {
        clip_ = *rect;
    } else {
        int w = outputW_, h = outputH_;
        SDL_Texture* target = SDL_GetRenderTarget(renderer_);
        if (target) SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
        clip_ = {0, 0, w, h};
    }
    // While an area is drawn again, nothing reaches beyond it; geometry is still cut to clip_
    // alone, so what shows inside is what a whole frame shows.
    if (area_) {
        const SDL_Rect cut = intersect(clip_, *area_);
        SDL_RenderSetClipRect(renderer_, &cut);
    } else {
        SDL_RenderSetClipRect(renderer_, rect ? &clip_ : nullptr);
    }
}

// The output outside the design area, in the fill colours: a top-to-bottom blend over the whole
// output, which the scene then covers inside the design area; only over the bars beside it when
// the scene covers the design area with an opaque picture.
void RenderSystem::fillBesideDesign(bool designCovered) {
    // The fill replaces what is there rather than blending with it.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    // Clamped before rounding, so a colour outside 0 to 1 does not wrap round in the byte; 0.5
    // gives 128.
    auto byte = [](float c) { return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
    const Color& top = options_.fillTop;
    const Color& bottom = options_.fillBottom;
    SDL_SetRenderDrawColor(renderer_, byte(top.r), byte(top.g), byte(top.b), 255);
    const int w = outputW_, h = outputH_;
    const Viewport& v = viewport_;
    // Above, below, left and right of the design; the side bars span just the design's rows, so no
    // pixel is filled twice. In 100x100 with the design at y = 20, 60 high and full width, two
    // bars of 100x20 remain and the side ones are empty.
    const SDL_Rect bars[4] = {{0, 0, w, v.y}, {0, v.y + v.h, w, h - v.y - v.h}, {0, v.y, v.x, v.h},
                              {v.x + v.w, v.y, w - v.x - v.w, v.h}};
    const bool solid = top.r == bottom.r && top.g == bottom.g && top.b == bottom.b;
    // The whole output, or the area of the composite drawn again.
    const SDL_Rect all = area_.value_or(SDL_Rect{0, 0, w, h});
    auto filled = [](const SDL_Rect& r) { return r.w > 0 && r.h > 0 ? static_cast<long long>(r.w) * r.h : 0; };
    if (!designCovered) {
        // SDL_RenderClear() ignores the clip rectangle, so for an area drawn again it would wipe
        // the rest of the target too; there the area is filled as a rectangle.
        if (area_) SDL_RenderFillRect(renderer_, &all);
        else SDL_RenderClear(renderer_);
        pixelsFilled_ += filled(all);
    } else {
        for (const SDL_Rect& bar : bars) {
            const SDL_Rect part = intersect(bar, all);
            if (filled(part) == 0) continue;
            if (solid) SDL_RenderFillRect(renderer_, &part);
            // Counted for a blend as well, although that is painted further down; the geometry
            // there adds nothing to the count.
            pixelsFilled_ += filled(part);
        }
    }
    if (solid) return;
    auto vertex = [&](float x, float y, const Color& c) {
        return SDL_Vertex{{x, y}, {byte(c.r), byte(c.g), byte(c.b), 255}, {0, 0}};
    };
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // The blend spans the whole output even when just the bars are painted. The clip picks out
    // each bar, so its colours match those of a full fill at the same height.
    const SDL_Vertex corners[4] = {vertex(0, 0, top), vertex(fw, 0, top), vertex(fw, fh, bottom), vertex(0, fh, bottom)};
    const int triangles[6] = {0, 1, 2, 0, 2, 3};
    if (!designCovered) {
        SDL_RenderGeometry(renderer_, nullptr, corners, 4, triangles, 6);
        return;
    }
    for (const SDL_Rect& bar : bars) {
        const SDL_Rect part = intersect(bar, all);
        if (filled(part) == 0) continue;
        // Set on the renderer directly, without touching clip_; the setClip() after the loop
        // brings the two together again.
        SDL_RenderSetClipRect(renderer_, &part);
        SDL_RenderGeometry(renderer_, nullptr, corners, 4, triangles, 6);
    }
    setClip(nullptr);
}

// The last opaque, unturned picture that covers the whole design area: the items before it are
// hidden under it (everything is cut to the design area). None: nullopt.
std::optional<std::size_t> RenderSystem::coveringItem() {
    // Searches from the topmost item down, so the first match hides the most. Masked or
    // see-through sprites do not qualify, nor do pictures that are not marked opaque or not held.
    const SDL_FRect design{static_cast<float>(viewport_.x), static_cast<float>(viewport_.y),
                           static_cast<float>(viewport_.w), static_cast<float>(viewport_.h)};
    // Float rounding can leave an edge a hair inside the design; a hundredth of a pixel is let
    // pass.
    constexpr float kSlack = 0.01f;
    for (std::size_t i = items_.size(); i-- > 0;) {
        const SpriteRenderer* s = items_[i].sprite;
        if (!s || s->maskMode != MaskMode::none || s->color.a < 1) continue;
        const PictureCache::Entry* entry = pictures_->get(s->sprite);
        Quad quad;
        if (!entry || !entry->opaque ||
            !quadFor(entry, s->transform().localToWorld(), s->flipX, s->flipY, s->color, quad))
            continue;
        bool upright = true;
        // Every edge has to run along an axis. The bounds of a picture turned by 45 degrees could
        // enclose the design while its corners stay uncovered, so bounds alone are not enough; a
        // quarter turn does pass.
        for (int k = 0; k < 4 && upright; ++k) {
            const SDL_FPoint a = quad.v[k].position, b = quad.v[(k + 1) % 4].position;
            upright = std::fabs(a.x - b.x) < kSlack || std::fabs(a.y - b.y) < kSlack;
        }
        const SDL_FRect b = quadBounds(quad.v);
        if (upright && b.x <= design.x + kSlack && b.y <= design.y + kSlack &&
            b.x + b.w >= design.x + design.w - kSlack && b.y + b.h >= design.y + design.h - kSlack)
            return i;
    }
    return std::nullopt;
}

// Builds the frame's lists anew and then either probes them or paints them, straight or through
// the composite. The lists hold plain pointers into the engine's components, so they are valid for
// this frame and not beyond it.
void RenderSystem::drawScene(bool probe) {
    probing_ = probe;
    // A frame drawn through the composite keeps its probe's geometry.
    if (!probe && compositeMode_ == CompositeMode::none) refreshOutput();
    SDL_SetRenderTarget(renderer_, nullptr);

    items_.clear();
    overUi_.clear();
    // The lists are emptied but their groups stay in the map, so a group can exist with no masks;
    // drawMaskedRun() treats that like a missing one.
    for (auto& [group, list] : masks_) list.clear();
    counter_ = 0;
    for (const auto& root : engine_.roots()) collect(*root);
    for (const auto& root : engine_.keptRoots()) collect(*root);
    // A lower sortingOrder is drawn first, then a larger z, then what was collected first. The
    // collecting number differs for each item, so no two compare equal and the unstable sort gives
    // the same result from frame to frame.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.z != b.z) return a.z > b.z;
        return a.order < b.order;
    });
    // Touch feedback and other effects meant to show above buttons.
    std::stable_sort(overUi_.begin(), overUi_.end(),
                     [](const Item& a, const Item& b) { return a.sortingOrder < b.sortingOrder; });
    const std::optional<std::size_t> cover = coveringItem();
    if (probe) {
        if (listingUnits_) {
            // The hash so far covers just the output's geometry; kept apart, it tells a change of
            // size from a change in one of the units.
            probed_.before = frameHash_;
            probed_.units.clear();
            probed_.known = true;
        }
        drawSceneUnits(cover);
        // The last unit listed gets its hash and bounds here, once the whole scene has been noted.
        if (listingUnits_ && !probed_.units.empty()) probed_.units.back() = {unitHash_, unitBounds_};
        probing_ = false;
        return;
    }
    pixelsFilled_ = 0;
    // When the composite cannot be started, the frame falls back to being drawn straight.
    if (compositeMode_ == CompositeMode::into && !startComposite()) compositeMode_ = CompositeMode::none;
    if (compositeMode_ == CompositeMode::none) {
        drawSceneUnits(cover);
    } else {
        static const std::vector<SDL_Rect> none;
        const bool into = compositeMode_ == CompositeMode::into;
        // Two orders: normally the composite is shown first and the changed areas are drawn over
        // it; in the `into` mode they are drawn first and the composite is shown afterwards.
        if (!into) showComposite(redraw_);
        bool same = true;
        for (const SDL_Rect& area : redraw_) {
            // While this is set, setClip(), the fill and the pixel counts are held to the area,
            // although the whole scene is walked.
            area_ = area;
            drawSceneUnits(cover);
            // The plan rests on the units the probe listed. A different count means the areas were
            // chosen for another scene, and the frame is then drawn again whole.
            same = same && units_ == probed_.units.size();
        }
        area_.reset();
        if (into) {
            showComposite(none);
            composite_.holds = probed_;
        }
        if (!same) {
            // Not what the probe listed (it should not happen): drawn whole, straight.
            log::debug("a frame drew other units than its probe listed");
            dropComposite(false);
            drawSceneUnits(cover);
        }
    }
    compositeMode_ = CompositeMode::none;
    // Prepared pictures not drawn in this frame go.
    std::erase_if(prepared_, [this](const auto& entry) { return entry.second.lastFrame != framesDrawn_; });
    // Comes after the clean-up above: drawDirect() stamps prepared pictures with the current
    // number, and raising it earlier would throw out the ones just used.
    ++framesDrawn_;
}

// Paints or probes in one fixed order: fill, sorted items, UI, effects above the UI. Both passes
// go through here so that units come in the same order and number; a branch that draws a unit in
// one pass alone would break the match.
void RenderSystem::drawSceneUnits(std::optional<std::size_t> cover) {
    setClip(nullptr);
    units_ = 0;
    countingUnits_ = true;
    if (drawsUnit()) {
        // Which item covers the design decides what the fill paints, so it is noted in place of
        // the fill, with the whole output as its bounds.
        const int fill[2] = {cover.has_value(), static_cast<int>(cover.value_or(0))};
        if (noteInstead(fill, sizeof fill)) growUnit({0, 0, outputW_, outputH_});
        else fillBesideDesign(cover.has_value());
    }
    SDL_Rect design{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    setClip(&design);

    commands_.clear();
    layersUsed_ = layerBytes_ = 0;
    // From here direct drawing is queued rather than done at once, so flushDirect() can spread it
    // over threads.
    deferring_ = direct_;
    // Items before the covering one are hidden under it and are skipped.
    for (std::size_t i = cover.value_or(0); i < items_.size();) {
        const Item& item = items_[i];
        const SpriteRenderer* sprite = item.sprite;
        if (!sprite || sprite->maskMode == MaskMode::none) {
            drawItem(item);
            ++i;
            continue;
        }
        // A run is made of neighbours in draw order with the same mode and group. An unmasked
        // sprite or a particle effect between them ends it, as joining the two parts would change
        // what lies over what.
        std::size_t end = i + 1;
        while (end < items_.size() && items_[end].sprite) {
            const SpriteRenderer* next = items_[end].sprite;
            if (next->maskMode != sprite->maskMode || next->maskGroup != sprite->maskGroup) break;
            ++end;
        }
        drawMaskedRun(i, end);
        i = end;
    }
    // Must run before the UI: text goes through the renderer straight away, and queued pictures
    // run later would cover it. With deferring_ off, the UI's own pictures are blended at once, in
    // order.
    flushDirect();
    deferring_ = false;

    drawUi();
    for (const Item& item : overUi_) drawItem(item);
    countingUnits_ = false;
}

// Walks parents before their children and numbers what it finds, which settles ties in the sort.
// An inactive object hides everything below it; disabled components are passed over one by one.
void RenderSystem::collect(GameObject& object) {
    if (!object.activeSelf()) return;
    // The world z is worked out at most once per object, and just when something on it is to be
    // drawn.
    bool zKnown = false;
    float z = 0;
    auto zOf = [&] {
        if (!zKnown) z = object.transform().worldZ(), zKnown = true;
        return z;
    };
    for (const auto& component : object.components()) {
        if (!component->enabled()) continue;
        Component* c = component.get();
        if (auto* sprite = dynamic_cast<SpriteRenderer*>(c)) {
            if (sprite->visible && !sprite->sprite.empty())
                items_.push_back({sprite, nullptr, sprite->sortingOrder, zOf(), counter_++});
        } else if (auto* mask = dynamic_cast<SpriteMask*>(c)) {
            if (!mask->sprite.empty()) masks_[mask->maskGroup].push_back(mask);
        } else if (auto* particles = dynamic_cast<ParticleDrawing*>(c)) {
            // Effects shown above the UI go to a list of their own, drawn after drawUi().
            if (particles->drawable())
                (particles->drawnOverUi() ? overUi_ : items_)
                    .push_back({nullptr, particles, particles->particleSortingOrder(), zOf(), counter_++});
        }
    }
    for (const auto& child : object.children()) collect(*child);
}

// Places a picture's canvas by an object's transform. With a half width of 1, `left` is -1 and u
// from 0 to 1 runs from -1 to 1; flipped, it starts at 1 and runs to -1, so the picture mirrors
// without touching its texture coordinates. False when there is no entry or nothing of it shows.
bool RenderSystem::quadFor(const PictureCache::Entry* entry, const Affine2& world, bool flipX, bool flipY, Color tint,
                           Quad& out) {
    if (!entry) return false;
    // The picture is centred on its object; canvas u runs left to right unless flipped, v down.
    float hw = entry->size.x / (2 * kPixelsPerUnit), hh = entry->size.y / (2 * kPixelsPerUnit);
    float left = flipX ? hw : -hw, top = flipY ? -hh : hh;
    auto at = [&](float u, float v) {
        Vec2 local{left + (-2 * left) * u, top + (-2 * top) * v};
        return worldToOutput(world.apply(local));
    };
    return out.place(*entry, at, 0, 1, 0, 1, toSdl(tint));
}


// Cuts the convex polygon `in` to the half plane where `inside` holds, interpolating along the
// cut edges (Sutherland-Hodgman).
template <typename Inside, typename Cross>
static int clipPolygon(const SDL_Vertex* in, int count, SDL_Vertex* out, Inside inside, Cross crossing) {
    // Walks the edges in order, keeping inside corners and adding a point wherever an edge crosses
    // the line. A convex polygon gains at most one corner per cut, so a quad cut four times has at
    // most 8, the size of the callers' buffers.
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const SDL_Vertex& a = in[i];
        const SDL_Vertex& b = in[(i + 1) % count];
        bool ia = inside(a), ib = inside(b);
        if (ia) out[n++] = a;
        if (ia != ib) {
            // The ends lie on different sides, so the divisor in `crossing` is not zero. An edge
            // from x = -10 to 30 cut at 0 gives t = 10 / 40 = 0.25, and the texture coordinate
            // moves by the same quarter.
            float t = crossing(a, b);
            SDL_Vertex v;
            v.position = {a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t};
            v.tex_coord = {a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t,
                           a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t};
            v.color = a.color;  // quads carry one colour
            out[n++] = v;
        }
    }
    return n;
}

// The software renderer's textured-triangle filler crashes on some rotated quads, so there a
// quad that is a rotated, scaled (and flipped) picture is drawn as a rotated copy instead.
bool RenderSystem::copyQuad(const Quad& quad) {
    // True means the quad is dealt with, also when it is too small to see; false sends submit() on
    // to plain triangles. The shape is taken apart into size, angle and mirroring, which is what
    // SDL's rotated copy accepts.
    const SDL_Vertex* v = quad.v;
    auto sub = [](SDL_FPoint a, SDL_FPoint b) { return SDL_FPoint{a.x - b.x, a.y - b.y}; };
    SDL_FPoint ex = sub(v[1].position, v[0].position), ey = sub(v[3].position, v[0].position);
    float du = v[1].tex_coord.x - v[0].tex_coord.x, dv = v[3].tex_coord.y - v[0].tex_coord.y;
    // With no extent in u or v there is no direction to turn the picture by.
    if (std::fabs(du) < 1e-6f || std::fabs(dv) < 1e-6f) return false;
    // Directions of growing u and v on the screen.
    SDL_FPoint eu = du > 0 ? ex : SDL_FPoint{-ex.x, -ex.y};
    SDL_FPoint ev = dv > 0 ? ey : SDL_FPoint{-ey.x, -ey.y};
    float w = std::hypot(eu.x, eu.y), h = std::hypot(ev.x, ev.y);
    if (w < 1e-3f || h < 1e-3f) return true;  // nothing to see
    // The dot product over w x h is the cosine of the angle between the sides; past 0.001, about
    // 0.06 degrees from square, a rotated rectangle can no longer stand for the quad.
    if (std::fabs(eu.x * ev.x + eu.y * ev.y) > 1e-3f * w * h) return false;  // skewed
    int tw = 0, th = 0;
    SDL_QueryTexture(quad.texture, nullptr, nullptr, &tw, &th);
    float u0 = std::min(v[0].tex_coord.x, v[1].tex_coord.x), u1 = std::max(v[0].tex_coord.x, v[1].tex_coord.x);
    float v0 = std::min(v[0].tex_coord.y, v[3].tex_coord.y), v1 = std::max(v[0].tex_coord.y, v[3].tex_coord.y);
    SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                 std::max(1, static_cast<int>(std::lround((u1 - u0) * tw))),
                 std::max(1, static_cast<int>(std::lround((v1 - v0) * th)))};
    // SDL turns the copy about the middle of its rectangle, so the unturned rectangle is laid
    // around the quad's centre, the midpoint of a diagonal.
    SDL_FPoint centre{(v[0].position.x + v[2].position.x) / 2, (v[0].position.y + v[2].position.y) / 2};
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    double angle = std::atan2(eu.y, eu.x) * 180.0 / 3.14159265358979323846;
    // A negative cross product means v runs the wrong way round from u. A picture flipped left to
    // right has eu = (-10, 0), ev = (0, 10): cross -100, angle 180; the half turn plus a vertical
    // flip gives the left-right mirror.
    bool mirrored = eu.x * ev.y - eu.y * ev.x < 0;
    const SDL_Color& c = v[0].color;
    SDL_SetTextureColorMod(quad.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(quad.texture, c.a);
    if (std::fabs(angle) < 1e-3 && !mirrored) SDL_RenderCopyF(renderer_, quad.texture, &src, &dst);
    else SDL_RenderCopyExF(renderer_, quad.texture, &src, &dst, angle, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    // The tint is state of the texture, which the cache may hand out again, so it is set back.
    SDL_SetTextureColorMod(quad.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(quad.texture, 255);
    return true;
}

// The quad cut to the clip rectangle in force; returns the corner count (below 3: nothing left).
int RenderSystem::clipQuad(const SDL_Vertex* quad, SDL_Vertex* out) const {
    // Cuts to clip_ alone and not to area_, so an area drawn again gets the same polygons as a
    // whole frame. `out` needs room for 8 corners.
    float x0 = static_cast<float>(clip_.x), y0 = static_cast<float>(clip_.y);
    float x1 = x0 + static_cast<float>(clip_.w), y1 = y0 + static_cast<float>(clip_.h);
    SDL_Vertex a[8];
    std::copy(quad, quad + 4, a);
    auto byX = [](float edge) {
        return [edge](const SDL_Vertex& p, const SDL_Vertex& q) {
            return (edge - p.position.x) / (q.position.x - p.position.x);
        };
    };
    auto byY = [](float edge) {
        return [edge](const SDL_Vertex& p, const SDL_Vertex& q) {
            return (edge - p.position.y) / (q.position.y - p.position.y);
        };
    };
    // Four cuts in turn, each reading what the last one wrote, so the two buffers swap roles. The
    // result ends up in `a` and is copied over; once nothing is left, the later cuts have no edges
    // to walk.
    int n = clipPolygon(a, 4, out, [x0](const SDL_Vertex& v) { return v.position.x >= x0; }, byX(x0));
    n = clipPolygon(out, n, a, [x1](const SDL_Vertex& v) { return v.position.x <= x1; }, byX(x1));
    n = clipPolygon(a, n, out, [y0](const SDL_Vertex& v) { return v.position.y >= y0; }, byY(y0));
    n = clipPolygon(out, n, a, [y1](const SDL_Vertex& v) { return v.position.y <= y1; }, byY(y1));
    std::copy(a, a + n, out);
    return n;
}

// Where quads are painted, noted or dropped. The unit is counted before any test of visibility, so
// the probe and the painting count alike; a quad entirely outside the clip still takes its number.
void RenderSystem::submit(const Quad& quad) {
    if (!drawsUnit()) return;
    if (probing_) {
        const void* source[2] = {quad.texture, quad.pixels};
        noteInstead(source, sizeof source);
        // The serial is noted beside the addresses because a new picture can be given the address
        // of a freed one.
        noteInstead(&quad.serial, sizeof quad.serial);
        // The corners carry position, tint and texture coordinates, so moving, fading or cropping
        // a picture changes the hash.
        noteInstead(quad.v, sizeof quad.v);
        noteInstead(&clip_, sizeof clip_);
        growUnit(intersect(enclosing(quadBounds(quad.v)), clip_));
        return;
    }
    SDL_Vertex cut[8];
    int n = clipQuad(quad.v, cut);
    if (n < 3) return;
    if (area_) {
        // What shows of it in the area drawn again.
        const SDL_Rect clip = std::exchange(clip_, intersect(clip_, *area_));
        SDL_Vertex shown[8];
        // clip_ is narrowed just for this measurement and restored at once; the polygon painted
        // below is still `cut`, made with the full clip.
        const int m = clipQuad(quad.v, shown);
        clip_ = clip;
        if (m >= 3) pixelsFilled_ += static_cast<long long>(std::lround(polygonArea(shown, m)));
    } else {
        pixelsFilled_ += static_cast<long long>(std::lround(polygonArea(cut, n)));
    }
    if (direct_ && quad.pixels) {
        drawDirect(quad);
        return;
    }
    if (copyQuads_ && quad.texture && copyQuad(quad)) return;
    // Other geometry is cut to the clip rectangle first, so no triangle reaches outside the
    // target (the software filler is fragile there too).
    int indices[18];
    int k = 0;
    // A fan from corner 0, valid because the polygon is convex. Five corners give 0-1-2, 0-2-3,
    // 0-3-4, so k = 9; the most, 8 corners, make 6 triangles and fill the 18 places.
    for (int i = 1; i + 1 < n; ++i) indices[k++] = 0, indices[k++] = i, indices[k++] = i + 1;
    SDL_RenderGeometry(renderer_, quad.texture, cut, n, indices, k);
}

// Adds to the tally of painted pixels; inside an area drawn again, just the part that falls in it.
void RenderSystem::countFill(const SDL_Rect& area) {
    const SDL_Rect shown = area_ ? intersect(area, *area_) : area;
    pixelsFilled_ += static_cast<long long>(shown.w) * shown.h;
}

// For plain textures and untextured shapes: `pixels` stays null, so the quad goes through the
// renderer even when direct_ is set.
void RenderSystem::drawQuad(SDL_Texture* texture, const SDL_Vertex vertices[4]) {
    Quad quad;
    quad.texture = texture;
    std::copy(vertices, vertices + 4, quad.v);
    submit(quad);
}

void RenderSystem::drawItem(const Item& item) {
    if (item.sprite) drawSprite(*item.sprite);
    else drawParticles(*item.particles);
}

void RenderSystem::drawSprite(const SpriteRenderer& sprite) {
    if (sprite.color.a <= 0) return;

    Quad quad;
    if (quadFor(pictures_->get(sprite.sprite), sprite.transform().localToWorld(), sprite.flipX, sprite.flipY,
                sprite.color, quad))
        submit(quad);
}

void RenderSystem::drawParticles(const ParticleDrawing& system) {
    // One picture serves the whole effect. Its width is the divisor for the particles' scale, so
    // an empty one ends here.
    const PictureCache::Entry* entry = pictures_->get(system.particlePicture());
    if (!entry || entry->size.x <= 0) return;
    // Kept between calls to reuse its storage, which is why it is cleared first.
    static thread_local std::vector<ParticleView> views;
    views.clear();
    system.collect(views);
    for (const ParticleView& p : views) {
        if (p.color.a <= 0 || p.size <= 0) continue;
        // Makes the picture p.size world units wide, its height following in proportion. At 100
        // pixels to the unit a picture 50 wide spans 0.5 units; for size 2, s = 2 x 100 / 50 = 4,
        // and 0.5 x 4 = 2.
        float s = p.size * kPixelsPerUnit / entry->size.x;
        Quad quad;
        if (quadFor(entry, Affine2::trs(p.position, p.rotation, {s, s}), false, false, p.color, quad))
            submit(quad);
    }
}


// Stretches a picture over a rectangle, or just its left part. With uEnd = 0.25, u = 0.25 gives s
// = 1, the right edge: the first quarter of the picture fills the rectangle at its normal
// proportions if that is a quarter as wide. uEnd must be above 0, as it divides.
bool RenderSystem::rectQuad(const Picture& picture, const WorldRect& rect, Color tint, float scale, float uEnd,
                            Quad& out) {
    const PictureCache::Entry* entry = pictures_->get(picture);
    if (!entry) return false;
    // corners(): bottom left, bottom right, top right, top left. The canvas from u = 0 to uEnd
    // fills the rectangle, scaled by `scale` about its centre.
    auto c = rect.corners();
    Vec2 centre = rect.center();
    auto at = [&](float u, float v) {
        float s = u / uEnd;
        Vec2 p = lerp(lerp(c[3], c[2], s), lerp(c[0], c[1], s), v);
        return worldToOutput(centre + (p - centre) * scale);
    };
    return out.place(*entry, at, 0, uEnd, 0, 1, toSdl(tint));
}

// `canvas` is already in output pixels, so no world transform takes part.
void RenderSystem::drawPicture(const PictureCache::Entry& entry, const SDL_FRect& canvas, Color tint) {
    auto at = [&](float u, float v) { return Vec2{canvas.x + canvas.w * u, canvas.y + canvas.h * v}; };
    Quad quad;
    if (quad.place(entry, at, 0, 1, 0, 1, toSdl(tint))) submit(quad);
}

void RenderSystem::drawRect(const Picture& picture, const WorldRect& rect, Color tint, float scale, float uEnd) {
    if (tint.a <= 0 || picture.empty()) return;
    Quad quad;
    if (rectQuad(picture, rect, tint, scale, uEnd, quad)) submit(quad);
}

void RenderSystem::drawText(const Text& text) {
    if (text.text.empty() || text.color.a <= 0) return;
    WorldRect rect = text.rectWorld();
    // The line is made at the size it is shown, with the object's and the viewport's scale worked
    // in, and is copied below without stretching.
    int pixelHeight = static_cast<int>(std::lround(text.fontSize * viewport_.scale * text.transform().lossyScale().y));
    const TextCache::Line* line = texts_->line(text.text, pixelHeight);
    if (!line) return;
    auto c = rect.corners();
    // Two opposite corners give an upright box, and min and max keep it valid when the object is
    // mirrored. The text itself is not turned with its object.
    Vec2 bl = worldToOutput(c[0]), tr = worldToOutput(c[2]);
    float left = std::min(bl.x, tr.x), right = std::max(bl.x, tr.x);
    float top = std::min(bl.y, tr.y), bottom = std::max(bl.y, tr.y);
    float w = static_cast<float>(line->width), h = static_cast<float>(line->height);
    float x = text.alignment == TextAlign::left    ? left
              : text.alignment == TextAlign::right ? right - w
                                                   : (left + right - w) / 2;
    SDL_FRect dst{x, (top + bottom - h) / 2, w, h};
    SDL_Color tint = toSdl(text.color);
    // The tint stays on the texture afterwards; setting it before each copy is what keeps one
    // text's colour off the next.
    SDL_SetTextureColorMod(line->texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(line->texture, tint.a);
    if (!drawsUnit()) return;
    if (probing_) {
        // Text does not pass through submit(), so what decides its look is noted here: words,
        // size, place, tint and clip.
        noteInstead(text.text.data(), text.text.size());
        noteInstead(&pixelHeight, sizeof pixelHeight);  // the glyphs' size: two may fit one box
        const float placed[4] = {dst.x, dst.y, dst.w, dst.h};
        noteInstead(placed, sizeof placed);
        noteInstead(&tint, sizeof tint);
        noteInstead(&clip_, sizeof clip_);
        growUnit(intersect(enclosing(dst), clip_));
        return;
    }
    // SDL may hold this copy back in a batch. drawDirect() flushes the renderer before it writes
    // to the surface, so a picture that follows the text still lands over it.
    SDL_RenderCopyF(renderer_, line->texture, nullptr, &dst);
    countFill(intersect(enclosing(dst), clip_));
}

// UI is painted in tree order without sorting: a parent lies under its children, and earlier
// siblings under later ones.
void RenderSystem::drawUiObject(GameObject& object, const SDL_Rect& design) {
    if (!object.activeSelf() || object.destroyPending()) return;
    bool clipped = false;
    for (const auto& component : object.components()) {
        if (!component->enabled()) continue;
        auto* element = dynamic_cast<UiElement*>(component.get());
        if (!element) continue;
        // The clip is worked out at the first enabled element and shared by the object's other
        // elements; objects without any pay nothing.
        if (!clipped) {
            // Scroll views clip what lies under their viewports.
            SDL_Rect clip = design;
            for (const WorldRect& r : clipRectsFor(object)) {
                auto c = r.corners();
                SDL_FRect box{};
                bool any = false;
                for (Vec2 corner : c) {
                    Vec2 p = worldToOutput(corner);
                    grow(box, {p.x, p.y, 0, 0}, any);
                }
                clip = intersect(clip, {static_cast<int>(std::lround(box.x)), static_cast<int>(std::lround(box.y)),
                                        static_cast<int>(std::lround(box.w)), static_cast<int>(std::lround(box.h))});
            }
            // Nothing of the object can show; its children are skipped with it. The clip has not
            // been changed yet, so there is none to restore.
            if (clip.w <= 0 || clip.h <= 0) return;
            setClip(&clip);
            clipped = true;
        }
        if (auto* image = dynamic_cast<Image*>(element)) {
            drawRect(image->picture, image->rectWorld(), image->drawColor(), image->drawScale(), 1);
        } else if (auto* text = dynamic_cast<Text*>(element)) {
            drawText(*text);
        } else if (auto* slider = dynamic_cast<Slider*>(element)) {
            drawRect(slider->background, slider->rectWorld(), {1, 1, 1, 1}, 1, 1);
            // At zero the fill is left out, which also keeps a zero out of the division in
            // rectQuad().
            float fraction = slider->fillFraction();
            // The fill picture is cut at the value, not squeezed.
            if (fraction > 0) drawRect(slider->fill, slider->fillRectWorld(), slider->fillColor, 1, fraction);
        } else if (auto* bar = dynamic_cast<Scrollbar*>(element)) {
            drawRect(bar->track, bar->rectWorld(), bar->color, 1, 1);
            drawRect(bar->handle, bar->handleRectWorld(), bar->color, 1, 1);
        }
    }
    for (const auto& child : object.children()) drawUiObject(*child, design);
    // Children with elements of their own set their own clip, so here it just goes back to the
    // whole design for what follows.
    if (clipped) setClip(&design);
}

void RenderSystem::drawUi() {
    SDL_Rect design{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    for (const auto& root : engine_.roots()) drawUiObject(*root, design);
    for (const auto& root : engine_.keptRoots()) drawUiObject(*root, design);
    setClip(&design);
}

// Overlays and aids -------------------------------------------------------------------------

void RenderSystem::addOverlay(Overlay* overlay) {
    // Null and repeated overlays are ignored. The pointers are not owned, so an overlay has to be
    // removed before it is destroyed.
    if (overlay && std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end())
        overlays_.push_back(overlay);
}

void RenderSystem::removeOverlay(Overlay* overlay) {
    overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), overlay), overlays_.end());
}

// The tallest strip counts, not the sum, as the overlays share it. Overlays answer in window
// units: 50 in a window 600 high is 100 rows of an output of 1200. outputH_ must be up to date
// before this is called.
int RenderSystem::reservedTop() const {
    Vec2 ws = windowSize();
    float top = 0;
    for (const Overlay* overlay : overlays_) top = std::max(top, overlay->reservedTop(ws));
    return static_cast<int>(std::lround(top * static_cast<float>(outputH_) / ws.y));
}

void RenderSystem::drawOverlays() {
    // Works on a copy, so the order of registration is kept and an overlay that adds or removes
    // one while painting does not upset the loop.
    std::vector<Overlay*> ordered = overlays_;
    std::stable_sort(ordered.begin(), ordered.end(), [](Overlay* a, Overlay* b) { return a->layer() < b->layer(); });
    for (Overlay* overlay : ordered) {
        try {
            // An overlay that throws is logged and the others still paint, so the frame is
            // finished.
            overlay->paint(*canvas_);
        } catch (const std::exception& e) {
            log::error("overlay painting failed: {}", e.what());
        }
    }
}

// Asks from the top layer down, the reverse of painting, and stops at the first overlay that takes
// the press. One that throws counts as not having taken it.
bool RenderSystem::overlayPointerPressed(Vec2 windowPixel) {
    std::vector<Overlay*> ordered = overlays_;
    std::stable_sort(ordered.begin(), ordered.end(), [](Overlay* a, Overlay* b) { return a->layer() > b->layer(); });
    Vec2 size = windowSize();
    for (Overlay* overlay : ordered) {
        try {
            if (overlay->pointerPressed(windowPixel, size)) return true;
        } catch (const std::exception& e) {
            log::error("overlay press failed: {}", e.what());
        }
    }
    return false;
}

// Capture ----------------------------------------------------------------------------------

void RenderSystem::snapshot(const SDL_Rect& area) {
    // The read has to come from the output, not from a layer or the composite that may still be
    // the target.
    SDL_SetRenderTarget(renderer_, nullptr);
    lastFrame_.width = area.w;
    lastFrame_.height = area.h;
    // Three bytes to a pixel, rows packed with no padding, which is also the pitch given to
    // SDL_RenderReadPixels() below.
    lastFrame_.pixels.resize(static_cast<std::size_t>(area.w) * area.h * 3);
    if (direct_) {
        // Copies SDL is still holding back would be missing from the surface's memory without
        // this.
        SDL_RenderFlush(renderer_);
        std::uint8_t* out = lastFrame_.pixels.data();
        for (int y = area.y; y < area.y + area.h; ++y) {
            const std::uint32_t* row = target_.pixels + static_cast<std::ptrdiff_t>(y) * target_.pitch;
            for (int x = area.x; x < area.x + area.w; ++x, out += 3) {
                std::uint32_t p = row[x];
                // A pixel is 0xAARRGGBB: 0xFF102030 gives the bytes 0x10, 0x20, 0x30, the alpha
                // dropped.
                out[0] = static_cast<std::uint8_t>(p >> 16);
                out[1] = static_cast<std::uint8_t>(p >> 8);
                out[2] = static_cast<std::uint8_t>(p);
            }
        }
        return;
    }
    if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGB24, lastFrame_.pixels.data(), area.w * 3) != 0) {
        log::warn("cannot read the drawn frame: {}", SDL_GetError());
        // A failed read leaves an empty image, not a half-filled one.
        lastFrame_ = {};
    }
}

// A copy of the last snapshot, not a fresh read: it changes when draw() is asked for pixels or
// drawFrame() runs.
RgbImage RenderSystem::captureScreen() const { return lastFrame_; }

// Events -----------------------------------------------------------------------------------

void RenderSystem::toggleFullscreen() {
    if (!window_) return;
    // Size and place are remembered just on the way into fullscreen; on the way out they would be
    // those of the full screen.
    if (!fullscreen_) {
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    }
    // Flipped before the switch because coverScreenByItself() reads the state to reach; a failed
    // switch flips it back.
    fullscreen_ = !fullscreen_;
    if (!windowManagerRuns(window_)) return coverScreenByItself();
    if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log::warn("cannot switch fullscreen: {}", SDL_GetError());
        fullscreen_ = !fullscreen_;
        return;
    }
    // The window system may not report the size it goes back to; ask for the windowed size again
    // so that the window and the picture agree.
    if (!fullscreen_ && windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
}

// With no window manager to ask, fullscreen is a borderless window over the whole display, and
// back is the window as it was.
void RenderSystem::coverScreenByItself() {
    SDL_Rect screen{};
    // A failed lookup of the display gives a negative index, which becomes display 0. If the
    // bounds cannot be read, the code below puts the window back and records it as windowed.
    if (fullscreen_ && SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) == 0) {
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, screen.x, screen.y);
        SDL_SetWindowSize(window_, screen.w, screen.h);
        return;
    }
    fullscreen_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    if (windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
}

// Returns true when the event is used up here. Window and pointer moves are noted but passed on as
// false.
bool RenderSystem::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            engine_.requestQuit();
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                engine_.requestQuit();
                return true;
            }
            // What the window showed may be gone: the next frame is drawn whatever it holds.
            mustRedraw_ = true;
            return false;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // Target textures (the composite among them) may have lost their pixels.
            dropComposite(true);
            // With the device reset, a composite that could not be made before may be possible
            // now, so it may be tried again.
            compositeFailed_ = false;
            mustRedraw_ = true;
            return false;
        case SDL_KEYDOWN: {
            SDL_Keycode key = event.key.keysym.sym;
            bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
                // Held keys repeat; repeats are swallowed without acting, or the window would flip
                // back and forth.
                if (!event.key.repeat) toggleFullscreen();
                return true;
            }
            if (key == SDLK_F1) {
                if (!event.key.repeat) aids_ = !aids_;
                return true;
            }
            if (key == SDLK_F5) {
                if (!event.key.repeat && !engine_.sceneName().empty()) {
                    log::info("reloading scene {}", engine_.sceneName());
                    engine_.loadScene(engine_.sceneName());
                }
                return true;
            }
            return false;
        }
        case SDL_MOUSEMOTION:
            pointer_ = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            return false;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also sends a mouse press made from each touch; the touch itself arrives as
            // SDL_FINGERDOWN, and taking both would press an overlay twice.
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            pointer_ = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            return event.button.button == SDL_BUTTON_LEFT && overlayPointerPressed(pointer_);
        case SDL_FINGERDOWN: {
            Vec2 ws = windowSize();
            // Touch positions run from 0 to 1 across the window: 0.5 in a window 800 wide is 400.
            return overlayPointerPressed({event.tfinger.x * ws.x, event.tfinger.y * ws.y});
        }
        default:
            return false;
    }
}

void registerRenderComponents(ComponentRegistry& registry) {
    registry.add<SpriteRenderer>();
    registry.add<SpriteMask>();
}

}  // namespace vel
