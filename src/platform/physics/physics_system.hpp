#pragma once
// Trigger contacts between 2D colliders, once per fixed step.
//
// Broad phase: a Box2D dynamic tree of fat boxes; a collider's proxy moves only when its world
// transform or shape fields change. Candidate pairs persist while their fat boxes overlap; the
// exact overlap (b2TestOverlap) is re-tested only for pairs with a side that changed.
//
// Each step compares the reported pairs with the last step's: new pairs get begin, pairs still
// overlapping get stay (every step), vanished pairs get end. A pair is the two collider
// components, so a shape rebuilt after a scale change is still the same pair. A pair is
// reported when at least one side belongs to a PhysicsBody and the two belong to different
// bodies (see collider.hpp). Callbacks go to every live behaviour of both objects, the
// first collider's object first, each told the other collider.
//
// A collider that stops taking part (disabled, object deactivated or destroyed) does so at
// once, also inside a callback: begin/stay callbacks still due for it in that step are skipped
// and its pairs end in the same step. Unlike some engines we do send the end for such a pair
// (to each behaviour that had its begin), so every begin is matched by exactly one end. When a
// collider is removed outright (its object destroyed, or the component removed) before the
// next step, the end is sent at that moment. A scene unload drops every pair silently.

#include "platform/core/engine.hpp"
#include "platform/physics/collider.hpp"

#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace vel {

class PhysicsSystem : public EngineSystem {
public:
    explicit PhysicsSystem(Engine& engine);
    ~PhysicsSystem() override;

    void fixedStep() override;
    void sceneUnloading() override;

    // Live colliders whose shape contains the world point (shapes brought up to date first).
    std::vector<Collider*> collidersAt(Vec2 world);

    // Pairs reported in the last step (for designers' aids and tests).
    std::size_t reportedPairCount() const;
    std::size_t colliderCount() const { return byId_.size(); }
    std::size_t candidatePairCount() const { return pairs_.size(); }

    // Collider registration (Collider::attached / detached / activeChanged).
    void add(Collider& collider);
    void remove(Collider& collider);
    void stateChanged(Collider& collider);
    // A body was switched on or off (PhysicsBody::activeChanged).
    void bodiesChanged() { ++bodyEpoch_; }
    // The collider's shape was rebuilt or its state changed: its pairs are looked at again.
    void markChanged(Collider& collider);

    // For the broad phase.
    void AddPair(void* userA, void* userB);

private:
    enum class Kind { begin, stay, end };
    struct Pair {
        std::uint64_t key = 0;
        Collider* a = nullptr;   // lower id; pairs go when either collider is removed
        Collider* b = nullptr;
        std::uint32_t slotA = 0, slotB = 0;
        bool fresh = true;       // exact test still to run
        bool touching = false;
        bool reported = false;
        // How far along each side's components the begin went: 0 none, kAll every one.
        std::size_t reach[2] = {0, 0};
    };
    struct Event {
        Kind kind;
        std::uint64_t key;
        std::uint32_t a, b;
        std::size_t reach[2];  // for ends: the components of each side told of the begin
        // Valid while the generation is unchanged (no collider removed, no pair dropped).
        std::uint64_t generation = 0;
        Collider* ca = nullptr;
        Collider* cb = nullptr;
        std::size_t index = 0;  // of the pair
    };
    static constexpr std::size_t kAll = static_cast<std::size_t>(-1);

    void refreshShapes();
    void dispatch(const std::vector<Event>& events);
    void sweepStopped();
    // Calls the behaviours of `self`'s object among its first `limit` components; returns how
    // far it got (kAll when it went through them all).
    std::size_t deliver(Kind kind, std::uint32_t self, std::uint32_t other, std::size_t limit,
                        const Event& event);
    Collider* find(std::uint32_t id) const;
    Pair* findPair(std::uint64_t key);
    static void unlink(Collider& a, Collider& b);  // a pair between them went
    void mergeNewPairs();
    // The collider's body and its object's behaviours, found again after a change.
    Collider& cacheOf(Collider& collider);
    bool bodyRule(Collider& a, Collider& b);

    Engine& engine_;
    b2BroadPhase broadPhase_;
    std::unordered_map<std::uint32_t, Collider*> byId_;
    std::vector<Collider*> colliders_;
    std::vector<Pair> pairs_;     // in no order; events are sorted by key, so callbacks come in a stable order
    std::vector<Pair> newPairs_;  // found by the broad phase this step, added after it
    // Pair positions by key, made when needed after pairs came or went.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> index_;
    std::uint64_t indexGeneration_ = 0;
    std::vector<Event> events_;
    std::vector<std::uint8_t> changed_;  // by slot: rebuilt or switched since the last step
    std::vector<std::uint32_t> changedSlots_;
    std::vector<std::uint32_t> freeSlots_;
    std::uint64_t generation_ = 1;
    std::uint64_t bodyEpoch_ = 1;
    std::uint32_t nextId_ = 1;
    bool stopsDuringDispatch_ = false;  // a collider stopped or went during the callbacks
};

}  // namespace vel
