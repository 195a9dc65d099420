#include "platform/render/render_system.hpp"

#include "platform/render/render_canvas.hpp"

#include "platform/fx/particle_system.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "platform/system/log.hpp"
#include "platform/ui/widgets.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace vel {

namespace {

Vec2 lerp(Vec2 a, Vec2 b, float t) { return a * (1 - t) + b * t; }

}  // namespace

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

struct RenderSystem::Item {
    enum class Kind { sprite, particles } kind;
    const Component* component;
    int sortingOrder;
    float z;
    long long order;
};

namespace {

SDL_Color toSdl(Color c) {
    Color k = c.clamped();
    auto b = [](float v) { return static_cast<Uint8>(v * 255.0f + 0.5f); };
    return {b(k.r), b(k.g), b(k.b), b(k.a)};
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    if (!SDL_IntersectRect(&a, &b, &out)) return SDL_Rect{0, 0, 0, 0};
    return out;
}

SDL_Rect enclosing(const SDL_FRect& f) {
    int x0 = static_cast<int>(std::floor(f.x)), y0 = static_cast<int>(std::floor(f.y));
    int x1 = static_cast<int>(std::ceil(f.x + f.w)), y1 = static_cast<int>(std::ceil(f.y + f.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

void grow(SDL_FRect& into, const SDL_FRect& add, bool& any) {
    if (!any) {
        into = add;
        any = true;
        return;
    }
    float x0 = std::min(into.x, add.x), y0 = std::min(into.y, add.y);
    float x1 = std::max(into.x + into.w, add.x + add.w), y1 = std::max(into.y + into.h, add.y + add.h);
    into = {x0, y0, x1 - x0, y1 - y0};
}

SDL_FRect quadBounds(const SDL_Vertex* v) {
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
        y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool insideQuad(const SDL_Vertex* v, Vec2 p) {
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
double polygonArea(const SDL_Vertex* v, int n) {
    double twice = 0;
    for (int i = 0; i < n; ++i) {
        const SDL_FPoint& a = v[i].position;
        const SDL_FPoint& b = v[(i + 1) % n].position;
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(twice) / 2;
}

}  // namespace

Viewport fitDesign(int w, int h) {
    Viewport v;
    if (w <= 0 || h <= 0) return v;
    v.scale = std::min(w / kDesignWidth, h / kDesignHeight);
    v.w = std::min(w, static_cast<int>(std::lround(kDesignWidth * v.scale)));
    v.h = std::min(h, static_cast<int>(std::lround(kDesignHeight * v.scale)));
    v.x = (w - v.w) / 2;
    v.y = (h - v.h) / 2;
    return v;
}

RenderSystem::RenderSystem(Engine& engine, RenderOptions options) : engine_(engine), options_(std::move(options)) {
    if (options_.width <= 0 || options_.height <= 0 || options_.width > kMaxImageSide ||
        options_.height > kMaxImageSide)
        throw RenderError("screen size " + std::to_string(options_.width) + "x" + std::to_string(options_.height) +
                          " is out of range");
    if (options_.headless) {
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
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // The first window keeps its shape but fits inside the desktop (a laptop, a scaled desktop).
        int w = options_.width, h = options_.height;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            float k = std::min({1.0f, 0.9f * static_cast<float>(usable.w) / static_cast<float>(w),
                                0.9f * static_cast<float>(usable.h) / static_cast<float>(h)});
            w = std::max(16, static_cast<int>(std::lround(static_cast<float>(w) * k)));
            h = std::max(16, static_cast<int>(std::lround(static_cast<float>(h) * k)));
        }
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) throw RenderError(std::string("no window: ") + SDL_GetError());
        Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        if (options_.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
        renderer_ = SDL_CreateRenderer(window_, -1, flags);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            SDL_DestroyWindow(window_);
            throw RenderError(std::string("no renderer: ") + SDL_GetError());
        }
    }
    keepInside_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                             SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    keepOutside_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                              SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                              SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    premultiplied_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    if (!options_.cpuMasks) {
        // The software renderer has only the standard blend modes; masks are then composed on the CPU.
        SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1, 1);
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
    pictures_ = std::make_unique<PictureCache>(
        renderer_, options_.assetsDir, direct_ ? PictureCache::Holding::pixels : PictureCache::Holding::textures);
    if (direct_) target_ = screen_ = {static_cast<std::uint32_t*>(surface_->pixels), surface_->pitch / 4, 0, 0,
                                      surface_->w, surface_->h};
    texts_ = std::make_unique<TextCache>(renderer_);
    canvas_ = std::make_unique<RenderCanvas>(*this);
    refreshOutput();
    engine_.provide<OverlayHost>(this);
    engine_.provide<ScreenCapture>(this);
    engine_.provide<RenderSystem>(this);
}

RenderSystem::~RenderSystem() {
    if (engine_.service<OverlayHost>() == this) engine_.provide<OverlayHost>(nullptr);
    if (engine_.service<ScreenCapture>() == this) engine_.provide<ScreenCapture>(nullptr);
    if (engine_.service<RenderSystem>() == this) engine_.provide<RenderSystem>(nullptr);
    canvas_.reset();
    texts_.reset();
    pictures_.reset();
    for (SDL_Texture* t : {spriteLayer_, maskLayer_, uploadLayer_})
        if (t) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
}

// Geometry ---------------------------------------------------------------------------------

void RenderSystem::refreshOutput() {
    int w = 0, h = 0;
    if (surface_) w = surface_->w, h = surface_->h;
    else SDL_GetRendererOutputSize(renderer_, &w, &h);
    outputW_ = std::max(w, 1);
    outputH_ = std::max(h, 1);
    // The design fits below the strip the overlays keep to themselves (a banner ad).
    int top = std::clamp(reservedTop(), 0, outputH_ - 1);
    viewport_ = fitDesign(outputW_, outputH_ - top);
    viewport_.y += top;
    auto rescale = [this] {
        float before = pictures_->pixelScale();
        pictures_->setPixelScale(viewport_.scale);
        // Windowed, what the cache dropped is rasterised again at once, several at a time.
        if (!options_.headless && pictures_->pixelScale() != before) pictures_->preload(scenePictures());
        pendingScale_ = 0;
    };
    if (options_.headless || !window_ || framesDrawn_ == 0) {
        rescale();
    } else if (viewport_.scale == pictures_->pixelScale()) {
        pendingScale_ = 0;  // back to the size the pictures have
    } else {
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
        lastToldViewport_ = wv;
        lastToldWindow_ = ws;
        viewportListener_(ws, wv);
    }
}

void RenderSystem::sceneLoaded() {
    if (options_.headless) return;
    pictures_->preload(scenePictures());
    log::debug("pictures: {} held, {:.1f} MiB", pictures_->textureCount(),
               static_cast<double>(pictures_->heldBytes()) / (1 << 20));
}

std::vector<Picture> RenderSystem::scenePictures() const {
    const FieldType* single = &fieldTypeOf<Picture>();
    const FieldType* list = &fieldTypeOf<std::vector<Picture>>();
    std::vector<Picture> out;
    std::vector<const GameObject*> stack;
    for (const auto& root : engine_.roots()) stack.push_back(root.get());
    for (const auto& root : engine_.keptRoots()) stack.push_back(root.get());
    while (!stack.empty()) {
        const GameObject* object = stack.back();
        stack.pop_back();
        for (const auto& component : object->components()) {
            for (const FieldInfo& field : component->fields()) {
                if (field.type == single) out.push_back(*static_cast<const Picture*>(field.address));
                if (field.type == list) {
                    const auto& pictures = *static_cast<const std::vector<Picture>*>(field.address);
                    out.insert(out.end(), pictures.begin(), pictures.end());
                }
            }
        }
        for (const auto& child : object->children()) stack.push_back(child.get());
    }
    return out;
}

Vec2 RenderSystem::windowSize() const {
    if (!window_) return outputSize();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
}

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

Vec2 RenderSystem::worldToOutput(Vec2 world) const {
    return {viewport_.x + (kDesignWidth / 2 + world.x * kPixelsPerUnit) * viewport_.scale,
            viewport_.y + (kDesignHeight / 2 - world.y * kPixelsPerUnit) * viewport_.scale};
}

Vec2 RenderSystem::outputToWorld(Vec2 output) const {
    return {((output.x - viewport_.x) / viewport_.scale - kDesignWidth / 2) / kPixelsPerUnit,
            (kDesignHeight / 2 - (output.y - viewport_.y) / viewport_.scale) / kPixelsPerUnit};
}

Vec2 RenderSystem::screenSize() const { return outputSize(); }

// Frame ------------------------------------------------------------------------------------

// A frame some sequence waits for (a photo) keeps the game's own picture: overlays such as
// ads sit above it, as an ad view does above the game on a phone, and are not in the photo.
void RenderSystem::draw(bool pixelsWanted) {
    if (options_.headless && !pixelsWanted) return;
    drawScene();
    if (pixelsWanted) snapshot({viewport_.x, viewport_.y, viewport_.w, viewport_.h});
    drawOnTop();
    if (window_) SDL_RenderPresent(renderer_);
}

void RenderSystem::drawFrame() {
    drawScene();
    drawOnTop();
    snapshot({0, 0, outputW_, outputH_});
    if (window_) SDL_RenderPresent(renderer_);
}

void RenderSystem::drawOnTop() {
    setClip(nullptr);
    drawOverlays();
    if (aids_) drawAids();
}

void RenderSystem::setClip(const SDL_Rect* rect) {
    SDL_RenderSetClipRect(renderer_, rect);
    if (rect) {
        clip_ = *rect;
    } else {
        int w = outputW_, h = outputH_;
        SDL_Texture* target = SDL_GetRenderTarget(renderer_);
        if (target) SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
        clip_ = {0, 0, w, h};
    }
}

void RenderSystem::drawScene() {
    refreshOutput();
    SDL_SetRenderTarget(renderer_, nullptr);
    setClip(nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    pixelsFilled_ = static_cast<long long>(outputW_) * outputH_;
    SDL_Rect design{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    setClip(&design);

    items_.clear();
    overUi_.clear();
    for (auto& [group, list] : masks_) list.clear();
    counter_ = 0;
    for (const auto& root : engine_.roots()) collect(*root);
    for (const auto& root : engine_.keptRoots()) collect(*root);
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.z != b.z) return a.z > b.z;
        return a.order < b.order;
    });

    commands_.clear();
    layersUsed_ = layerBytes_ = 0;
    deferring_ = direct_;
    for (std::size_t i = 0; i < items_.size();) {
        const Item& item = items_[i];
        auto* sprite = item.kind == Item::Kind::sprite ? static_cast<const SpriteRenderer*>(item.component) : nullptr;
        if (!sprite || sprite->maskMode == MaskMode::none) {
            drawItem(item);
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < items_.size() && items_[end].kind == Item::Kind::sprite) {
            auto* next = static_cast<const SpriteRenderer*>(items_[end].component);
            if (next->maskMode != sprite->maskMode || next->maskGroup != sprite->maskGroup) break;
            ++end;
        }
        drawMaskedRun(i, end);
        i = end;
    }
    flushDirect();
    deferring_ = false;

    drawUi();
    // Touch feedback and other effects meant to show above buttons.
    std::stable_sort(overUi_.begin(), overUi_.end(),
                     [](const Item& a, const Item& b) { return a.sortingOrder < b.sortingOrder; });
    for (const Item& item : overUi_) drawItem(item);
    // Prepared pictures not drawn in this frame go.
    std::erase_if(prepared_, [this](const auto& entry) { return entry.second.lastFrame != framesDrawn_; });
    ++framesDrawn_;
}

void RenderSystem::collect(GameObject& object) {
    if (!object.activeSelf()) return;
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
                items_.push_back({Item::Kind::sprite, sprite, sprite->sortingOrder, zOf(), counter_++});
        } else if (auto* mask = dynamic_cast<SpriteMask*>(c)) {
            if (!mask->sprite.empty()) masks_[mask->maskGroup].push_back(mask);
        } else if (auto* particles = dynamic_cast<ParticleSystem*>(c)) {
            if (particles->drawable())
                (particles->overUi ? overUi_ : items_)
                    .push_back({Item::Kind::particles, particles, particles->sortingOrder, zOf(), counter_++});
        }
    }
    for (const auto& child : object.children()) collect(*child);
}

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

bool RenderSystem::maskQuad(const SpriteMask& mask, Quad& out) {
    return quadFor(pictures_->getMask(mask.sprite, mask.alphaCutoff), mask.transform().localToWorld(), false, false,
                   {}, out);
}

// Cuts the convex polygon `in` to the half plane where `inside` holds, interpolating along the
// cut edges (Sutherland-Hodgman).
template <typename Inside, typename Cross>
static int clipPolygon(const SDL_Vertex* in, int count, SDL_Vertex* out, Inside inside, Cross crossing) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const SDL_Vertex& a = in[i];
        const SDL_Vertex& b = in[(i + 1) % count];
        bool ia = inside(a), ib = inside(b);
        if (ia) out[n++] = a;
        if (ia != ib) {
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
    const SDL_Vertex* v = quad.v;
    auto sub = [](SDL_FPoint a, SDL_FPoint b) { return SDL_FPoint{a.x - b.x, a.y - b.y}; };
    SDL_FPoint ex = sub(v[1].position, v[0].position), ey = sub(v[3].position, v[0].position);
    float du = v[1].tex_coord.x - v[0].tex_coord.x, dv = v[3].tex_coord.y - v[0].tex_coord.y;
    if (std::fabs(du) < 1e-6f || std::fabs(dv) < 1e-6f) return false;
    // Directions of growing u and v on the screen.
    SDL_FPoint eu = du > 0 ? ex : SDL_FPoint{-ex.x, -ex.y};
    SDL_FPoint ev = dv > 0 ? ey : SDL_FPoint{-ey.x, -ey.y};
    float w = std::hypot(eu.x, eu.y), h = std::hypot(ev.x, ev.y);
    if (w < 1e-3f || h < 1e-3f) return true;  // nothing to see
    if (std::fabs(eu.x * ev.x + eu.y * ev.y) > 1e-3f * w * h) return false;  // skewed
    int tw = 0, th = 0;
    SDL_QueryTexture(quad.texture, nullptr, nullptr, &tw, &th);
    float u0 = std::min(v[0].tex_coord.x, v[1].tex_coord.x), u1 = std::max(v[0].tex_coord.x, v[1].tex_coord.x);
    float v0 = std::min(v[0].tex_coord.y, v[3].tex_coord.y), v1 = std::max(v[0].tex_coord.y, v[3].tex_coord.y);
    SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                 std::max(1, static_cast<int>(std::lround((u1 - u0) * tw))),
                 std::max(1, static_cast<int>(std::lround((v1 - v0) * th)))};
    SDL_FPoint centre{(v[0].position.x + v[2].position.x) / 2, (v[0].position.y + v[2].position.y) / 2};
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    double angle = std::atan2(eu.y, eu.x) * 180.0 / 3.14159265358979323846;
    bool mirrored = eu.x * ev.y - eu.y * ev.x < 0;
    const SDL_Color& c = v[0].color;
    SDL_SetTextureColorMod(quad.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(quad.texture, c.a);
    if (std::fabs(angle) < 1e-3 && !mirrored) SDL_RenderCopyF(renderer_, quad.texture, &src, &dst);
    else SDL_RenderCopyExF(renderer_, quad.texture, &src, &dst, angle, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    SDL_SetTextureColorMod(quad.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(quad.texture, 255);
    return true;
}

// The quad cut to the clip rectangle in force; returns the corner count (below 3: nothing left).
int RenderSystem::clipQuad(const SDL_Vertex* quad, SDL_Vertex* out) const {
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
    int n = clipPolygon(a, 4, out, [x0](const SDL_Vertex& v) { return v.position.x >= x0; }, byX(x0));
    n = clipPolygon(out, n, a, [x1](const SDL_Vertex& v) { return v.position.x <= x1; }, byX(x1));
    n = clipPolygon(a, n, out, [y0](const SDL_Vertex& v) { return v.position.y >= y0; }, byY(y0));
    n = clipPolygon(out, n, a, [y1](const SDL_Vertex& v) { return v.position.y <= y1; }, byY(y1));
    std::copy(a, a + n, out);
    return n;
}

void RenderSystem::submit(const Quad& quad) {
    SDL_Vertex cut[8];
    int n = clipQuad(quad.v, cut);
    if (n < 3) return;
    pixelsFilled_ += static_cast<long long>(std::lround(polygonArea(cut, n)));
    if (direct_ && quad.pixels) {
        drawDirect(quad);
        return;
    }
    if (copyQuads_ && quad.texture && copyQuad(quad)) return;
    // Other geometry is cut to the clip rectangle first, so no triangle reaches outside the
    // target (the software filler is fragile there too).
    int indices[18];
    int k = 0;
    for (int i = 1; i + 1 < n; ++i) indices[k++] = 0, indices[k++] = i, indices[k++] = i + 1;
    SDL_RenderGeometry(renderer_, quad.texture, cut, n, indices, k);
}

void RenderSystem::countFill(const SDL_Rect& area) {
    pixelsFilled_ += static_cast<long long>(area.w) * area.h;
}

std::size_t RenderSystem::PreparedKeyHash::operator()(const PreparedKey& k) const {
    std::uint64_t h = k.picture * 0x9E3779B97F4A7C15ull ^ k.tint;
    for (float f : k.map) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 0x100000001B3ull;
    }
    return static_cast<std::size_t>(h ^ (h >> 29));
}

void RenderSystem::drawDirect(const Quad& quad) {
    SDL_RenderFlush(renderer_);
    const SDL_Vertex* v = quad.v;
    PictureMap map;
    map.origin = v[0].position;
    map.alongU = {v[1].position.x - v[0].position.x, v[1].position.y - v[0].position.y};
    map.alongV = {v[3].position.x - v[0].position.x, v[3].position.y - v[0].position.y};
    map.u0 = v[0].tex_coord.x, map.u1 = v[1].tex_coord.x;
    map.v0 = v[0].tex_coord.y, map.v1 = v[3].tex_coord.y;
    const SDL_Color& tint = v[0].color;
    DirectCommand command{DirectCommand::Kind::exact, clip_, quad.pixels, quad.visible, tint, map};
    if (exactPlacement(*quad.pixels, map, command.x, command.y)) {
        queueOrRun(command);
        return;
    }
    command.kind = DirectCommand::Kind::sampled;
    // Huge pictures (a close zoom) are not kept: their samples would take too much memory.
    constexpr float kMaxPreparedSide = 4096;
    if (std::fabs(map.alongU.x) + std::fabs(map.alongV.x) > kMaxPreparedSide ||
        std::fabs(map.alongU.y) + std::fabs(map.alongV.y) > kMaxPreparedSide) {
        queueOrRun(command);
        return;
    }
    // Whole pixels move the prepared picture; the rest of the origin is part of the key.
    float wholeX = std::floor(map.origin.x), wholeY = std::floor(map.origin.y);
    PictureMap local = map;
    local.origin = {map.origin.x - wholeX, map.origin.y - wholeY};
    PreparedKey key{quad.serial,
                    static_cast<std::uint32_t>(tint.r) << 24 | static_cast<std::uint32_t>(tint.g) << 16 |
                        static_cast<std::uint32_t>(tint.b) << 8 | tint.a,
                    {local.origin.x, local.origin.y, map.alongU.x, map.alongU.y, map.alongV.x, map.alongV.y, map.u0,
                     map.u1, map.v0, map.v1}};
    auto [it, first] = prepared_.try_emplace(key);
    Prepared& prepared = it->second;
    if (first) {
        // Seen for the first time: it may be moving, so it is not kept yet.
        prepared.lastFrame = framesDrawn_;
        queueOrRun(command);
        return;
    }
    if (!prepared.made) {
        preparePicture(*quad.pixels, local, tint, quad.visible, prepared.picture);
        prepared.made = true;
    }
    prepared.lastFrame = framesDrawn_;
    command.kind = DirectCommand::Kind::prepared;
    command.prepared = &prepared.picture;  // map nodes stay put; dropped only after the queue ran
    command.x = static_cast<int>(wholeX), command.y = static_cast<int>(wholeY);
    queueOrRun(command);
}

void RenderSystem::queueOrRun(const DirectCommand& command) {
    if (deferring_ && target_.pixels == screen_.pixels) {
        commands_.push_back(command);
        return;
    }
    SDL_Rect all{target_.x0, target_.y0, target_.w, target_.h};
    runDirect(command, target_, all);
}

void RenderSystem::runDirect(const DirectCommand& c, const PixelBuffer& target, const SDL_Rect& band) {
    SDL_Rect clip = intersect(c.clip, band);
    if (clip.w <= 0 || clip.h <= 0) return;
    switch (c.kind) {
        case DirectCommand::Kind::exact: blendExact(target, clip, *c.pixels, c.x, c.y, c.tint, c.visible); break;
        case DirectCommand::Kind::prepared: blendPrepared(target, clip, *c.prepared, c.x, c.y); break;
        case DirectCommand::Kind::sampled: blendPicture(target, clip, *c.pixels, c.map, c.tint, c.visible); break;
        case DirectCommand::Kind::layer: blendLayer(target, clip, c.layer, c.area); break;
    }
}

void RenderSystem::flushDirect() {
    if (commands_.empty()) return;
    static const int kThreads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    int bands = std::clamp(outputH_ / 64, 1, kThreads);
    auto work = [this, bands](int b) {
        int y0 = outputH_ * b / bands, y1 = outputH_ * (b + 1) / bands;
        SDL_Rect band{0, y0, outputW_, y1 - y0};
        for (const DirectCommand& c : commands_) runDirect(c, screen_, band);
    };
    std::vector<std::thread> threads;
    int b = 1;
    try {
        for (; b < bands; ++b) threads.emplace_back(work, b);
    } catch (const std::system_error&) {
        // No more threads: this one takes the remaining bands.
    }
    for (int rest = b; rest < bands; ++rest) work(rest);
    work(0);
    for (auto& t : threads) t.join();
    commands_.clear();
    layersUsed_ = 0;
    layerBytes_ = 0;
}

void RenderSystem::drawQuad(SDL_Texture* texture, const SDL_Vertex vertices[4]) {
    Quad quad;
    quad.texture = texture;
    std::copy(vertices, vertices + 4, quad.v);
    submit(quad);
}

void RenderSystem::drawItem(const Item& item) {
    if (item.kind == Item::Kind::sprite) drawSprite(*static_cast<const SpriteRenderer*>(item.component));
    else drawParticles(*static_cast<const ParticleSystem*>(item.component));
}

void RenderSystem::drawSprite(const SpriteRenderer& sprite) {
    if (sprite.color.a <= 0) return;
    Quad quad;
    if (quadFor(pictures_->get(sprite.sprite), sprite.transform().localToWorld(), sprite.flipX, sprite.flipY,
                sprite.color, quad))
        submit(quad);
}

void RenderSystem::drawParticles(const ParticleSystem& system) {
    const PictureCache::Entry* entry = pictures_->get(system.picture);
    if (!entry || entry->size.x <= 0) return;
    static thread_local std::vector<ParticleView> views;
    views.clear();
    system.collect(views);
    for (const ParticleView& p : views) {
        if (p.color.a <= 0 || p.size <= 0) continue;
        float s = p.size * kPixelsPerUnit / entry->size.x;
        Quad quad;
        if (quadFor(entry, Affine2::trs(p.position, p.rotation, {s, s}), false, false, p.color, quad))
            submit(quad);
    }
}

bool RenderSystem::spriteBounds(const SpriteRenderer& sprite, SDL_FRect& out) {
    Quad quad;
    if (!quadFor(pictures_->get(sprite.sprite), sprite.transform().localToWorld(), false, false, {}, quad))
        return false;
    out = quadBounds(quad.v);
    return true;
}

SDL_Texture* RenderSystem::layer(SDL_Texture*& texture, int access) {
    if (layerW_ != outputW_ || layerH_ != outputH_) {
        for (SDL_Texture** t : {&spriteLayer_, &maskLayer_, &uploadLayer_})
            if (*t) SDL_DestroyTexture(*t), *t = nullptr;
        layerW_ = outputW_;
        layerH_ = outputH_;
    }
    if (!texture) {
        texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, outputW_, outputH_);
        if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        else log::warn("masked sprites not drawn: no layer texture: {}", SDL_GetError());
    }
    return texture;
}

void RenderSystem::drawMasks(int group, const SDL_Rect& area) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer_, &area);
    countFill(area);
    submitMasks(group);
}

void RenderSystem::submitMasks(int group) {
    auto it = masks_.find(group);
    if (it == masks_.end()) return;
    for (const SpriteMask* mask : it->second) {
        Quad quad;
        if (maskQuad(*mask, quad)) submit(quad);
    }
}

void RenderSystem::drawMaskedRun(std::size_t begin, std::size_t end) {
    auto* first = static_cast<const SpriteRenderer*>(items_[begin].component);
    bool inside = first->maskMode == MaskMode::visibleInsideMask;
    int group = first->maskGroup;
    auto masks = masks_.find(group);
    bool anyMask = masks != masks_.end() && !masks->second.empty();
    if (!anyMask) {
        // No mask in the group: nothing is inside it, everything is outside it.
        if (!inside)
            for (std::size_t i = begin; i < end; ++i) drawItem(items_[i]);
        return;
    }

    SDL_FRect spriteArea{}, maskArea{};
    bool anySprite = false, anyMaskArea = false;
    for (std::size_t i = begin; i < end; ++i) {
        SDL_FRect b;
        auto* s = static_cast<const SpriteRenderer*>(items_[i].component);
        if (s->color.a > 0 && spriteBounds(*s, b)) grow(spriteArea, b, anySprite);
    }
    if (!anySprite) return;
    SDL_Rect area = intersect(enclosing(spriteArea), {viewport_.x, viewport_.y, viewport_.w, viewport_.h});
    if (inside) {
        for (const SpriteMask* mask : masks->second) {
            Quad quad;
            if (maskQuad(*mask, quad)) grow(maskArea, quadBounds(quad.v), anyMaskArea);
        }
        if (!anyMaskArea) return;
        area = intersect(area, enclosing(maskArea));
    }
    if (area.w <= 0 || area.h <= 0) return;

    if (direct_) {
        composeMaskedRun(begin, end, area, inside, group);
        return;
    }
    SDL_Texture* sprites = layer(spriteLayer_, SDL_TEXTUREACCESS_TARGET);
    if (!sprites) return;
    SDL_SetRenderTarget(renderer_, sprites);
    setClip(&area);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer_, &area);
    countFill(area);
    for (std::size_t i = begin; i < end; ++i) drawItem(items_[i]);

    SDL_Rect design{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    if (gpuMasks_) {
        SDL_Texture* maskTexture = layer(maskLayer_, SDL_TEXTUREACCESS_TARGET);
        if (!maskTexture) {
            SDL_SetRenderTarget(renderer_, nullptr);
            setClip(&design);
            return;
        }
        SDL_SetRenderTarget(renderer_, maskTexture);
        setClip(&area);
        drawMasks(group, area);
        SDL_SetRenderTarget(renderer_, sprites);
        setClip(&area);
        SDL_SetTextureBlendMode(maskTexture, inside ? keepInside_ : keepOutside_);
        SDL_RenderCopy(renderer_, maskTexture, &area, &area);
        countFill(area);
        SDL_SetRenderTarget(renderer_, nullptr);
        setClip(&design);
        // The layer holds colour already multiplied by alpha.
        SDL_SetTextureBlendMode(sprites, premultiplied_);
        SDL_RenderCopy(renderer_, sprites, &area, &area);
        countFill(area);
        SDL_SetTextureBlendMode(sprites, SDL_BLENDMODE_BLEND);
        return;
    }

    // CPU: read the sprites and the masks back, keep the pixels on the wanted side of the mask.
    std::size_t count = static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h);
    readBack_.resize(count);
    maskBack_.resize(count);
    int pitch = area.w * 4;
    bool ok = SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_ARGB8888, readBack_.data(), pitch) == 0;
    drawMasks(group, area);
    ok = ok && SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_ARGB8888, maskBack_.data(), pitch) == 0;
    SDL_SetRenderTarget(renderer_, nullptr);
    setClip(&design);
    SDL_Texture* upload = ok ? layer(uploadLayer_, SDL_TEXTUREACCESS_STREAMING) : nullptr;
    if (!upload) return;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t px = readBack_[i];
        std::uint32_t a = px >> 24;
        bool inMask = (maskBack_[i] >> 24) >= 128;
        if (a == 0 || inMask != inside) {
            readBack_[i] = 0;
        } else if (a < 255) {
            // Blending into a clear layer multiplied the colour by alpha: undo that.
            auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
            readBack_[i] = (a << 24) | (un((px >> 16) & 0xFF) << 16) | (un((px >> 8) & 0xFF) << 8) | un(px & 0xFF);
        }
    }
    SDL_UpdateTexture(upload, &area, readBack_.data(), pitch);
    SDL_SetTextureBlendMode(upload, SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer_, upload, &area, &area);
    countFill(area);
}

// Offscreen: the run and its masks are drawn into layers of the run's area, then the run is
// blended into the surface where the masks let it through.
void RenderSystem::composeMaskedRun(std::size_t begin, std::size_t end, const SDL_Rect& area, bool inside,
                                    int group) {
    std::size_t count = static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h);
    // Queued layers are kept to a budget: past it, the queue runs first.
    constexpr std::size_t kLayerBudget = 32u << 20;
    if (layerBytes_ + count * 4 > kLayerBudget) flushDirect();
    if (layersUsed_ == layerPool_.size()) layerPool_.emplace_back();
    std::vector<std::uint32_t>& layer = layerPool_[layersUsed_];
    if (deferring_) ++layersUsed_, layerBytes_ += count * 4;
    layer.assign(count, 0);
    maskPixels_.assign(count, 0);
    PixelBuffer screen = target_;
    SDL_Rect design{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    setClip(&area);
    target_ = {layer.data(), area.w, area.x, area.y, area.w, area.h};
    for (std::size_t i = begin; i < end; ++i) drawItem(items_[i]);
    target_ = {maskPixels_.data(), area.w, area.x, area.y, area.w, area.h};
    submitMasks(group);
    target_ = screen;
    setClip(&design);
    SDL_RenderFlush(renderer_);
    cutByMask(layer.data(), maskPixels_.data(), count, inside);
    DirectCommand command{};
    command.kind = DirectCommand::Kind::layer;
    command.clip = clip_;
    command.layer = layer.data();
    command.area = area;
    queueOrRun(command);
    // Two layers cleared and the run blended back.
    for (int i = 0; i < 3; ++i) countFill(area);
}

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
    int pixelHeight = static_cast<int>(std::lround(text.fontSize * viewport_.scale * text.transform().lossyScale().y));
    const TextCache::Line* line = texts_->line(text.text, pixelHeight);
    if (!line) return;
    auto c = rect.corners();
    Vec2 bl = worldToOutput(c[0]), tr = worldToOutput(c[2]);
    float left = std::min(bl.x, tr.x), right = std::max(bl.x, tr.x);
    float top = std::min(bl.y, tr.y), bottom = std::max(bl.y, tr.y);
    float w = static_cast<float>(line->width), h = static_cast<float>(line->height);
    float x = text.alignment == TextAlign::left    ? left
              : text.alignment == TextAlign::right ? right - w
                                                   : (left + right - w) / 2;
    SDL_FRect dst{x, (top + bottom - h) / 2, w, h};
    SDL_Color tint = toSdl(text.color);
    SDL_SetTextureColorMod(line->texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(line->texture, tint.a);
    SDL_RenderCopyF(renderer_, line->texture, nullptr, &dst);
    countFill(intersect(enclosing(dst), clip_));
}

void RenderSystem::drawUiObject(GameObject& object, const SDL_Rect& design) {
    if (!object.activeSelf() || object.destroyPending()) return;
    bool clipped = false;
    for (const auto& component : object.components()) {
        if (!component->enabled()) continue;
        auto* element = dynamic_cast<UiElement*>(component.get());
        if (!element) continue;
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
            float fraction = slider->fillFraction();
            // The fill picture is cut at the value, not squeezed.
            if (fraction > 0) drawRect(slider->fill, slider->fillRectWorld(), slider->fillColor, 1, fraction);
        } else if (auto* bar = dynamic_cast<Scrollbar*>(element)) {
            drawRect(bar->track, bar->rectWorld(), bar->color, 1, 1);
            drawRect(bar->handle, bar->handleRectWorld(), bar->color, 1, 1);
        }
    }
    for (const auto& child : object.children()) drawUiObject(*child, design);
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
    if (overlay && std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end())
        overlays_.push_back(overlay);
}

void RenderSystem::removeOverlay(Overlay* overlay) {
    overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), overlay), overlays_.end());
}

int RenderSystem::reservedTop() const {
    Vec2 ws = windowSize();
    float top = 0;
    for (const Overlay* overlay : overlays_) top = std::max(top, overlay->reservedTop(ws));
    return static_cast<int>(std::lround(top * static_cast<float>(outputH_) / ws.y));
}

void RenderSystem::drawOverlays() {
    std::vector<Overlay*> ordered = overlays_;
    std::stable_sort(ordered.begin(), ordered.end(), [](Overlay* a, Overlay* b) { return a->layer() < b->layer(); });
    for (Overlay* overlay : ordered) {
        try {
            overlay->paint(*canvas_);
        } catch (const std::exception& e) {
            log::error("overlay painting failed: {}", e.what());
        }
    }
}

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

void RenderSystem::drawAids() {
    Color ink{1, 1, 0.2f, 1};
    float textHeight = 16;
    // The object under the pointer: the topmost drawn sprite whose picture covers it.
    if (pointer_.x >= 0) {
        float k = canvas_->outputPerWindow();
        Vec2 out{pointer_.x * k, pointer_.y * k};
        for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
            if (it->kind != Item::Kind::sprite) continue;
            auto* s = static_cast<const SpriteRenderer*>(it->component);
            Quad quad;
            if (!quadFor(pictures_->get(s->sprite), s->transform().localToWorld(), false, false, {}, quad) ||
                !insideQuad(quad.v, out))
                continue;
            for (int i = 0; i < 4; ++i) {
                Vec2 a{quad.v[i].position.x / k, quad.v[i].position.y / k};
                Vec2 b{quad.v[(i + 1) % 4].position.x / k, quad.v[(i + 1) % 4].position.y / k};
                canvas_->drawLine(a, b, ink, 2);
            }
            std::string label = s->gameObject().path();
            canvas_->fillRect({pointer_.x + 12, pointer_.y + 12, label.size() * textHeight * 0.62f, textHeight + 4},
                              {0, 0, 0, 0.6f});
            canvas_->drawText(label, {pointer_.x + 14, pointer_.y + 14}, textHeight, ink);
            break;
        }
    }
    // Colliders of live objects, with their objects' names.
    Color lineInk{0.2f, 1, 0.4f, 1};
    auto toWindow = [&](b2Vec2 w) { return canvas_->fromWorld({w.x, w.y}); };
    std::function<void(GameObject&)> visit = [&](GameObject& object) {
        if (!object.activeSelf()) return;
        bool named = false;
        for (const auto& component : object.components()) {
            auto* collider = dynamic_cast<Collider*>(component.get());
            if (!collider || !collider->isActiveAndEnabled()) continue;
            const b2Shape* shape = collider->worldShape();
            if (!shape) continue;
            Vec2 labelAt;
            if (shape->GetType() == b2Shape::e_polygon) {
                auto* polygon = static_cast<const b2PolygonShape*>(shape);
                for (int i = 0; i < polygon->m_count; ++i)
                    canvas_->drawLine(toWindow(polygon->m_vertices[i]),
                                      toWindow(polygon->m_vertices[(i + 1) % polygon->m_count]), lineInk, 1.5f);
                labelAt = toWindow(polygon->m_centroid);
            } else if (shape->GetType() == b2Shape::e_circle) {
                auto* circle = static_cast<const b2CircleShape*>(shape);
                constexpr int kSides = 32;
                for (int i = 0; i < kSides; ++i) {
                    float a0 = 6.2831853f * i / kSides, a1 = 6.2831853f * (i + 1) / kSides;
                    b2Vec2 p0{circle->m_p.x + circle->m_radius * std::cos(a0), circle->m_p.y + circle->m_radius * std::sin(a0)};
                    b2Vec2 p1{circle->m_p.x + circle->m_radius * std::cos(a1), circle->m_p.y + circle->m_radius * std::sin(a1)};
                    canvas_->drawLine(toWindow(p0), toWindow(p1), lineInk, 1.5f);
                }
                labelAt = toWindow(circle->m_p);
            } else {
                continue;
            }
            if (!named) {
                named = true;
                canvas_->drawText(object.name(), {labelAt.x - 20, labelAt.y - textHeight / 2}, textHeight * 0.8f,
                                  lineInk);
            }
        }
        for (const auto& child : object.children()) visit(*child);
    };
    for (const auto& root : engine_.roots()) visit(*root);
    for (const auto& root : engine_.keptRoots()) visit(*root);

    for (const Painter& painter : aidPainters_) {
        try {
            painter(*canvas_);
        } catch (const std::exception& e) {
            log::error("designer aid painting failed: {}", e.what());
        }
    }
}

// Capture ----------------------------------------------------------------------------------

void RenderSystem::snapshot(const SDL_Rect& area) {
    SDL_SetRenderTarget(renderer_, nullptr);
    lastFrame_.width = area.w;
    lastFrame_.height = area.h;
    lastFrame_.pixels.resize(static_cast<std::size_t>(area.w) * area.h * 3);
    if (direct_) {
        SDL_RenderFlush(renderer_);
        std::uint8_t* out = lastFrame_.pixels.data();
        for (int y = area.y; y < area.y + area.h; ++y) {
            const std::uint32_t* row = target_.pixels + static_cast<std::ptrdiff_t>(y) * target_.pitch;
            for (int x = area.x; x < area.x + area.w; ++x, out += 3) {
                std::uint32_t p = row[x];
                out[0] = static_cast<std::uint8_t>(p >> 16);
                out[1] = static_cast<std::uint8_t>(p >> 8);
                out[2] = static_cast<std::uint8_t>(p);
            }
        }
        return;
    }
    if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGB24, lastFrame_.pixels.data(), area.w * 3) != 0) {
        log::warn("cannot read the drawn frame: {}", SDL_GetError());
        lastFrame_ = {};
    }
}

RgbImage RenderSystem::captureScreen() const { return lastFrame_; }

// Events -----------------------------------------------------------------------------------

void RenderSystem::toggleFullscreen() {
    if (!window_) return;
    if (!fullscreen_) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    fullscreen_ = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log::warn("cannot switch fullscreen: {}", SDL_GetError());
        fullscreen_ = !fullscreen_;
        return;
    }
    // With no window manager the window system may not report the size it goes back to; ask
    // for the windowed size again so that the window and the picture agree.
    if (!fullscreen_ && windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
}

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
            return false;
        case SDL_KEYDOWN: {
            SDL_Keycode key = event.key.keysym.sym;
            bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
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
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            pointer_ = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            return event.button.button == SDL_BUTTON_LEFT && overlayPointerPressed(pointer_);
        case SDL_FINGERDOWN: {
            Vec2 ws = windowSize();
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
