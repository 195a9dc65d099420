/*
 * Keeps each collider's Box2D shape in world coordinates in step with its object's transform and
 * its own size fields. A refresh compares cheap records of what the last build used, rebuilds only
 * on a difference, and then tells the physics system that pairs with this collider need testing
 * again. Attach, detach and activity changes are passed on to that system, which keeps the list of
 * colliders.
 */
#include "platform/physics/collider.hpp"

#include "platform/core/engine.hpp"
#include "platform/physics/physics_system.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vel {

namespace {
constexpr float kMinExtent = 0.01f;  // world units; smaller shapes take no part

bool sameAffine(const Affine2& x, const Affine2& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}
}  // namespace

// Without a physics system nothing happens here; its constructor later picks up the colliders that
// are already live.
void Collider::attached() {
    if (auto* system = engine().system<PhysicsSystem>()) system->add(*this);
}

void Collider::detached() {
    if (system_) system_->remove(*this);
}

void Collider::activeChanged(bool) {
    if (system_) system_->stateChanged(*this);
}

// Only enabled bodies count as owners, so a switch can change which body the colliders on this
// object and below belong to.
void PhysicsBody::activeChanged(bool) {
    if (auto* system = engine().system<PhysicsSystem>()) system->bodiesChanged();
}

// Walks from the object to its root, five floats per object, in the order recordChain() writes
// them. The final size test catches a chain that has become shorter.
bool Collider::chainUnchanged() const {
    std::size_t at = 0;
    for (const GameObject* o = owner(); o; o = o->parent(), at += 5) {
        if (at + 5 > chain_.size()) return false;
        const Transform& t = o->transform();
        Vec3 p = t.localPosition(), s = t.localScale();
        const float* seen = &chain_[at];
        if (seen[0] != p.x || seen[1] != p.y || seen[2] != t.localRotation() || seen[3] != s.x || seen[4] != s.y)
            return false;
    }
    return at == chain_.size();
}

void Collider::recordChain() {
    chain_.clear();
    for (const GameObject* o = owner(); o; o = o->parent()) {
        const Transform& t = o->transform();
        Vec3 p = t.localPosition(), s = t.localScale();
        chain_.insert(chain_.end(), {p.x, p.y, t.localRotation(), s.x, s.y});
    }
}

bool Collider::refresh() {
    float key[4];
    shapeKey(key);
    // The comparison is bitwise, so a change from 0 to -0 merely costs a rebuild. A collider not
    // yet built never matches.
    bool sameKey = everBuilt_ && std::memcmp(key, lastKey_, sizeof key) == 0;
    // The world matrix depends on nothing but the chain's local transforms.
    if (sameKey && chainUnchanged()) return false;
    Affine2 world = transform().localToWorld();
    // Recorded before the matrix test, so a chain that changed without moving the object is not
    // worked out again on the next call.
    recordChain();
    if (sameKey && sameAffine(world, lastWorld_)) return false;
    everBuilt_ = true;
    lastWorld_ = world;
    std::memcpy(lastKey_, key, sizeof key);
    // A failed rebuild leaves the old shape pointer in place; shapeValid_ is what keeps it from
    // being used.
    shapeValid_ = rebuild(world);
    if (system_) system_->markChanged(*this);
    return true;
}

bool Collider::containsPoint(Vec2 world) {
    refresh();
    if (!shapeValid_) return false;
    // The shape's points are already in world coordinates, hence the identity transform here.
    b2Transform identity;
    identity.SetIdentity();
    return shape_->TestPoint(identity, b2Vec2(world.x, world.y));
}

bool BoxCollider::rebuild(const Affine2& m) {
    float hx = size.x * 0.5f, hy = size.y * 0.5f;
    Vec2 local[4] = {{offset.x - hx, offset.y - hy}, {offset.x + hx, offset.y - hy},
                     {offset.x + hx, offset.y + hy}, {offset.x - hx, offset.y + hy}};
    b2Vec2 points[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 w = m.apply(local[i]);
        points[i].Set(w.x, w.y);
    }
    // Both edge lengths and the area must be clear of Box2D's welding tolerance.
    float edge1 = (points[1] - points[0]).Length();
    float edge2 = (points[3] - points[0]).Length();
    float area = std::fabs(b2Cross(points[1] - points[0], points[3] - points[0]));
    // Written as a negated "and" so that NaN is refused too. A 1 x 0.005 box fails on its short
    // edge; a heavily skewed one with long edges can still fail on area, below 0.0001.
    if (!(edge1 >= kMinExtent && edge2 >= kMinExtent && area >= kMinExtent * kMinExtent)) return false;
    polygon_.Set(points, 4);
    polygon_.m_radius = 0.0f;  // exact edges, no skin
    shape_ = &polygon_;
    return true;
}

void BoxCollider::shapeKey(float out[4]) const {
    out[0] = size.x, out[1] = size.y, out[2] = offset.x, out[3] = offset.y;
}

bool CircleCollider::rebuild(const Affine2& m) {
    Vec2 centre = m.apply(offset.xy());
    // Under a scale of 2 by 3 without skew, a radius of 0.5 becomes 1.5.
    float scale = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    float r = std::fabs(radius) * scale;
    if (!(r * 2.0f >= kMinExtent)) return false;
    circle_.m_p.Set(centre.x, centre.y);
    circle_.m_radius = r;
    shape_ = &circle_;
    return true;
}

void CircleCollider::shapeKey(float out[4]) const {
    // All four floats are compared bytewise, so the unused one needs a fixed value.
    out[0] = radius, out[1] = offset.x, out[2] = offset.y, out[3] = 0;
}

}  // namespace vel
