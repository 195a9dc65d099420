// Offscreen drawing: pictures blended straight into the surface's pixels, queued while sprites
// are drawn and then run by several threads, each over its own band of rows.

#include "platform/render/render_parts.hpp"

#include <cstring>
#include <system_error>
#include <thread>

namespace vel {

using namespace render_math;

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

}  // namespace vel
