#pragma once
// 2D colliders and the physics body. Every contact is a trigger overlap: nothing is pushed
// apart and gravity is not simulated. Shapes follow the object's full world transform:
// a box becomes the parallelogram its four corners map to (rotation, non-uniform scale, and
// the skew a rotated parent with non-uniform scale can give); a circle under non-uniform
// scale takes the larger axis scale as its radius factor.

#include "platform/core/component.hpp"

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

namespace vel {

class PhysicsSystem;
class PhysicsBody;

class Collider : public Component {
public:
    VEL_FIELD(Vec3, offset);             // centre in the object's local units
    VEL_FIELD(bool, isTrigger, true);    // kept for scene data; every contact is a trigger

    // The shape in world coordinates, or nullptr when the collider takes no part (not live, or
    // too small: a shape under 0.01 units across, e.g. at scale 0).
    const b2Shape* worldShape() const { return shapeValid_ ? shape_ : nullptr; }
    // Whether the world point lies inside the current shape (rebuilt from the transform now).
    bool containsPoint(Vec2 world);

    void attached() override;
    void detached() override;
    void activeChanged(bool nowActive) override;

protected:
    // Rebuilds the world shape from `toWorld`; false when degenerate.
    virtual bool rebuild(const Affine2& toWorld) = 0;
    // Shape parameters that, like the transform, trigger a rebuild when they change.
    virtual void shapeKey(float out[4]) const = 0;
    const b2Shape* shape_ = nullptr;

private:
    friend class PhysicsSystem;
    bool refresh();  // rebuilds when the transform or shape fields changed; true if rebuilt
    bool participates() const { return liveState() && shapeValid_; }
    // Whether the local transforms from the object up to its root are those last seen.
    bool chainUnchanged() const;
    void recordChain();

    PhysicsSystem* system_ = nullptr;
    std::uint32_t id_ = 0;
    int proxy_ = -1;
    b2Vec2 proxyCentre_{0, 0};  // centre of the tight box last given to the broad phase
    b2AABB bounds_{};           // tight box of the current shape
    bool shapeValid_ = false;
    std::uint32_t slot_ = 0;  // the system's per-collider flags
    bool everBuilt_ = false;
    Affine2 lastWorld_{};
    float lastKey_[4] = {};
    std::vector<float> chain_;  // position x/y, rotation, scale x/y of each object up the chain
    std::vector<std::uint32_t> partners_;  // ids of the colliders it has a candidate pair with

    // What the system found on the objects, valid while the engine's structure version and the
    // system's body epoch are those recorded (see PhysicsSystem::cacheOf).
    std::uint64_t cachedStructure_ = 0;
    std::uint64_t cachedEpoch_ = 0;  // 0: never found
    const PhysicsBody* body_ = nullptr;
    std::vector<std::uint32_t> receivers_;  // indices of the object's behaviours among its components
};

class BoxCollider : public Collider {
    VEL_COMPONENT(BoxCollider)
public:
    VEL_FIELD(Vec3, size, 1, 1, 0);  // in the object's local units

protected:
    bool rebuild(const Affine2& toWorld) override;
    void shapeKey(float out[4]) const override;

private:
    b2PolygonShape polygon_;
};

class CircleCollider : public Collider {
    VEL_COMPONENT(CircleCollider)
public:
    VEL_FIELD(float, radius, 0.5f);

protected:
    bool rebuild(const Affine2& toWorld) override;
    void shapeKey(float out[4]) const override;

private:
    b2CircleShape circle_;
};

// Marks an object (and the colliders of its subtree) as a body: contacts are reported only for
// pairs where at least one collider belongs to a body, and never between two colliders of the
// same body. A collider belongs to the nearest enabled PhysicsBody on its own object or an
// ancestor. Can be added at run time.
class PhysicsBody : public Component {
    VEL_COMPONENT(PhysicsBody)
public:
    VEL_FIELD(float, gravityScale, 1.0f);  // scene data; gravity is not simulated

    void activeChanged(bool nowActive) override;
};

}  // namespace vel
