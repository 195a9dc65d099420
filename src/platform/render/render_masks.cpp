// Masked sprites: a run of sprites sharing a mask group and mode is drawn into a layer, cut by
// the group's masks and blended back in its place in the draw order.

#include "platform/render/render_parts.hpp"

#include "platform/system/log.hpp"

namespace vel {

using namespace render_math;

bool RenderSystem::maskQuad(const SpriteMask& mask, Quad& out) {
    return quadFor(pictures_->getMask(mask.sprite, mask.alphaCutoff), mask.transform().localToWorld(), false, false,
                   {}, out);
}

bool RenderSystem::spriteBounds(const SpriteRenderer& sprite, SDL_FRect& out) {
    Quad quad;
    if (!quadFor(pictures_->get(sprite.sprite), sprite.transform().localToWorld(), sprite.flipX, sprite.flipY, {},
                 quad))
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

void RenderSystem::clearArea(const SDL_Rect& area) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer_, &area);
    countFill(area);
}

void RenderSystem::drawMasks(int group, const SDL_Rect& area) {
    clearArea(area);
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

SDL_Rect RenderSystem::maskedRunArea(std::size_t begin, std::size_t end, bool inside,
                                     const std::vector<const SpriteMask*>& masks) {
    SDL_FRect sprites{}, cover{};
    bool anySprite = false, anyCover = false;
    for (std::size_t i = begin; i < end; ++i) {
        SDL_FRect b;
        const SpriteRenderer* s = items_[i].sprite;
        if (s->color.a > 0 && spriteBounds(*s, b)) grow(sprites, b, anySprite);
    }
    if (!anySprite) return {};
    SDL_Rect area = intersect(enclosing(sprites), {viewport_.x, viewport_.y, viewport_.w, viewport_.h});
    if (!inside) return area;
    // Inside the masks only: nothing shows beyond what they cover.
    for (const SpriteMask* mask : masks) {
        Quad quad;
        if (maskQuad(*mask, quad)) grow(cover, quadBounds(quad.v), anyCover);
    }
    return anyCover ? intersect(area, enclosing(cover)) : SDL_Rect{};
}

void RenderSystem::drawMaskedRun(std::size_t begin, std::size_t end) {
    const SpriteRenderer* first = items_[begin].sprite;
    bool inside = first->maskMode == MaskMode::visibleInsideMask;
    int group = first->maskGroup;
    auto masks = masks_.find(group);
    if (masks == masks_.end() || masks->second.empty()) {
        // No mask in the group: nothing is inside it, everything is outside it.
        if (!inside)
            for (std::size_t i = begin; i < end; ++i) drawItem(items_[i]);
        return;
    }
    // A masked run is one unit of the frame: what it draws into its layers is not counted.
    if (!drawsUnit()) return;
    const bool nested = std::exchange(nestedUnits_, true);
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{nestedUnits_, nested};
    if (probing_) {
        // Only the pictures the run and its masks need are asked for (and what it would draw noted).
        const int run[2] = {inside ? 1 : 0, group};
        noteInstead(run, sizeof run);
        for (std::size_t i = begin; i < end; ++i) drawItem(items_[i]);
        submitMasks(group);
        return;
    }
    // Drawn again in an area of the screen, the run keeps its own area (its layers' copies then
    // sample as in a whole frame); the clip keeps it to the area.
    SDL_Rect area = maskedRunArea(begin, end, inside, masks->second);
    if (area.w <= 0 || area.h <= 0) return;
    if (direct_) {
        composeMaskedRun(begin, end, area, inside, group);
        return;
    }
    SDL_Texture* sprites = layer(spriteLayer_, SDL_TEXTUREACCESS_TARGET);
    if (!sprites) return;
    SDL_SetRenderTarget(renderer_, sprites);
    setClip(&area);
    clearArea(area);
    for (std::size_t i = begin; i < end; ++i) drawItem(items_[i]);
    if (gpuMasks_) blendMaskedLayer(sprites, area, inside, group);
    else cutMaskedLayer(area, inside, group);
    SDL_Rect design{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    SDL_SetRenderTarget(renderer_, sceneTarget_);
    setClip(&design);
}

// The renderer blends: the masks, drawn into their own layer, keep or clear the sprites' layer,
// which is then blended over the screen (its colour already multiplied by alpha).
void RenderSystem::blendMaskedLayer(SDL_Texture* sprites, const SDL_Rect& area, bool inside, int group) {
    SDL_Texture* maskTexture = layer(maskLayer_, SDL_TEXTUREACCESS_TARGET);
    if (!maskTexture) return;
    SDL_SetRenderTarget(renderer_, maskTexture);
    setClip(&area);
    drawMasks(group, area);
    SDL_SetRenderTarget(renderer_, sprites);
    setClip(&area);
    SDL_SetTextureBlendMode(maskTexture, inside ? keepInside_ : keepOutside_);
    SDL_RenderCopy(renderer_, maskTexture, &area, &area);
    countFill(area);
    SDL_SetRenderTarget(renderer_, sceneTarget_);
    SDL_Rect design{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    setClip(&design);
    SDL_SetTextureBlendMode(sprites, premultiplied_);
    SDL_RenderCopy(renderer_, sprites, &area, &area);
    countFill(area);
    SDL_SetTextureBlendMode(sprites, SDL_BLENDMODE_BLEND);
}

// On the CPU: the sprites' layer and the masks are read back, the pixels on the wrong side of
// the masks cleared, and the rest uploaded and blended over the screen.
void RenderSystem::cutMaskedLayer(const SDL_Rect& area, bool inside, int group) {
    std::size_t count = static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h);
    readBack_.resize(count);
    maskBack_.resize(count);
    int pitch = area.w * 4;
    bool ok = SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_ARGB8888, readBack_.data(), pitch) == 0;
    drawMasks(group, area);
    ok = ok && SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_ARGB8888, maskBack_.data(), pitch) == 0;
    SDL_SetRenderTarget(renderer_, sceneTarget_);
    SDL_Rect design{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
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

}  // namespace vel
