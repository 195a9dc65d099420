// The designers' aids (F1): the sprite under the pointer outlined and named, colliders with
// their objects' names, and the aid painters of other systems.

#include "platform/render/render_parts.hpp"

#include "platform/physics/collider.hpp"
#include "platform/render/render_canvas.hpp"
#include "platform/system/log.hpp"

#include <functional>

namespace vel {

using namespace render_math;

namespace {

constexpr float kAidTextHeight = 16;
const Color kPointerInk{1, 1, 0.2f, 1}, kColliderInk{0.2f, 1, 0.4f, 1};

}  // namespace

void RenderSystem::drawAids() {
    if (pointer_.x >= 0) outlineSpriteUnderPointer();
    for (const auto& root : engine_.roots()) drawColliders(*root);
    for (const auto& root : engine_.keptRoots()) drawColliders(*root);
    for (const Painter& painter : aidPainters_) {
        try {
            painter(*canvas_);
        } catch (const std::exception& e) {
            log::error("designer aid painting failed: {}", e.what());
        }
    }
}

// The topmost drawn sprite whose picture covers the pointer: outlined, and named by its path.
void RenderSystem::outlineSpriteUnderPointer() {
    float k = canvas_->outputPerWindow();
    Vec2 out{pointer_.x * k, pointer_.y * k};
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        const SpriteRenderer* s = it->sprite;
        if (!s) continue;
        Quad quad;
        if (!quadFor(pictures_->get(s->sprite), s->transform().localToWorld(), s->flipX, s->flipY, {}, quad) ||
            !insideQuad(quad.v, out))
            continue;
        for (int i = 0; i < 4; ++i) {
            Vec2 a{quad.v[i].position.x / k, quad.v[i].position.y / k};
            Vec2 b{quad.v[(i + 1) % 4].position.x / k, quad.v[(i + 1) % 4].position.y / k};
            canvas_->drawLine(a, b, kPointerInk, 2);
        }
        std::string label = s->gameObject().path();
        canvas_->fillRect(
            {pointer_.x + 12, pointer_.y + 12, label.size() * kAidTextHeight * 0.62f, kAidTextHeight + 4},
            {0, 0, 0, 0.6f});
        canvas_->drawText(label, {pointer_.x + 14, pointer_.y + 14}, kAidTextHeight, kPointerInk);
        return;
    }
}

// The live colliders of `object` and its children, each object named once by its first one.
void RenderSystem::drawColliders(GameObject& object) {
    if (!object.activeSelf()) return;
    bool named = false;
    for (const auto& component : object.components()) {
        auto* collider = dynamic_cast<Collider*>(component.get());
        if (!collider || !collider->isActiveAndEnabled()) continue;
        const b2Shape* shape = collider->worldShape();
        Vec2 labelAt;
        if (!shape || !drawShape(*shape, labelAt)) continue;
        if (!named) {
            named = true;
            canvas_->drawText(object.name(), {labelAt.x - 20, labelAt.y - kAidTextHeight / 2}, kAidTextHeight * 0.8f,
                              kColliderInk);
        }
    }
    for (const auto& child : object.children()) drawColliders(*child);
}

// A polygon or circle in window pixels; `centre` gets where its name goes. False for other shapes.
bool RenderSystem::drawShape(const b2Shape& shape, Vec2& centre) {
    auto toWindow = [&](b2Vec2 w) { return canvas_->fromWorld({w.x, w.y}); };
    if (shape.GetType() == b2Shape::e_polygon) {
        const auto& polygon = static_cast<const b2PolygonShape&>(shape);
        for (int i = 0; i < polygon.m_count; ++i)
            canvas_->drawLine(toWindow(polygon.m_vertices[i]), toWindow(polygon.m_vertices[(i + 1) % polygon.m_count]),
                              kColliderInk, 1.5f);
        centre = toWindow(polygon.m_centroid);
        return true;
    }
    if (shape.GetType() == b2Shape::e_circle) {
        const auto& circle = static_cast<const b2CircleShape&>(shape);
        constexpr int kSides = 32;
        auto rim = [&](int i) {
            float a = 6.2831853f * static_cast<float>(i) / kSides;
            return b2Vec2{circle.m_p.x + circle.m_radius * std::cos(a), circle.m_p.y + circle.m_radius * std::sin(a)};
        };
        for (int i = 0; i < kSides; ++i) canvas_->drawLine(toWindow(rim(i)), toWindow(rim(i + 1)), kColliderInk, 1.5f);
        centre = toWindow(circle.m_p);
        return true;
    }
    return false;
}

}  // namespace vel
