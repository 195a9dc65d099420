#include "platform/physics/physics_system.hpp"

#include <algorithm>

namespace vel {

namespace {

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

void* idToUser(std::uint32_t id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }
std::uint32_t userToId(void* user) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(user)); }

b2AABB boundsOf(const b2Shape& shape) {
    b2Transform identity;
    identity.SetIdentity();
    b2AABB box;
    shape.ComputeAABB(&box, identity, 0);
    return box;
}

const PhysicsBody* attachedBody(const Collider& collider) {
    for (const GameObject* o = &collider.gameObject(); o; o = o->parent()) {
        for (const auto& c : o->components())
            if (auto* body = dynamic_cast<const PhysicsBody*>(c.get()); body && body->enabled()) return body;
    }
    return nullptr;
}

}  // namespace

PhysicsSystem::PhysicsSystem(Engine& engine) : engine_(engine) {
    // Colliders already live when the system arrives join now.
    engine_.forEachObject([this](GameObject& o) {
        if (!o.live()) return;
        for (const auto& c : o.components())
            if (auto* collider = dynamic_cast<Collider*>(c.get())) add(*collider);
    });
}

PhysicsSystem::~PhysicsSystem() {
    for (Collider* c : colliders_) {
        c->system_ = nullptr;
        c->proxy_ = -1;
    }
}

Collider* PhysicsSystem::find(std::uint32_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

void PhysicsSystem::add(Collider& collider) {
    if (collider.system_) return;
    collider.system_ = this;
    collider.id_ = nextId_++;
    collider.proxy_ = -1;
    collider.everBuilt_ = false;
    byId_[collider.id_] = &collider;
    colliders_.push_back(&collider);
}

void PhysicsSystem::remove(Collider& collider) {
    if (collider.system_ != this) return;
    stopsDuringDispatch_ = true;
    std::uint32_t id = collider.id_;
    std::vector<Event> ends;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        auto a = static_cast<std::uint32_t>(it->first >> 32), b = static_cast<std::uint32_t>(it->first);
        if (a != id && b != id) {
            ++it;
            continue;
        }
        if (it->second.reported)
            ends.push_back({Kind::end, it->first, a, b, {it->second.reach[0], it->second.reach[1]}});
        it = pairs_.erase(it);
    }
    dispatch(ends);
    if (collider.proxy_ >= 0) broadPhase_.DestroyProxy(collider.proxy_);
    collider.proxy_ = -1;
    collider.system_ = nullptr;
    byId_.erase(id);
    std::erase(colliders_, &collider);
}

void PhysicsSystem::stateChanged(Collider& collider) {
    stopsDuringDispatch_ = true;
    if (!collider.liveState() && collider.proxy_ >= 0) {
        broadPhase_.DestroyProxy(collider.proxy_);
        collider.proxy_ = -1;
    }
}

void PhysicsSystem::refreshShapes() {
    for (Collider* c : colliders_) {
        if (!c->liveState()) {
            if (c->proxy_ >= 0) {
                broadPhase_.DestroyProxy(c->proxy_);
                c->proxy_ = -1;
            }
            continue;
        }
        bool rebuilt = c->refresh();
        if (!rebuilt && c->proxy_ >= 0) continue;
        if (!c->shapeValid_) {
            if (c->proxy_ >= 0) broadPhase_.DestroyProxy(c->proxy_);
            c->proxy_ = -1;
            continue;
        }
        b2AABB box = boundsOf(*c->shape_);
        c->bounds_ = box;
        if (c->proxy_ < 0) {
            c->proxy_ = broadPhase_.CreateProxy(box, idToUser(c->id_));
            c->changed_ = true;
        } else {
            broadPhase_.MoveProxy(c->proxy_, box, box.GetCenter() - c->proxyCentre_);
        }
        c->proxyCentre_ = box.GetCenter();
    }
}

void PhysicsSystem::AddPair(void* userA, void* userB) {
    std::uint32_t a = userToId(userA), b = userToId(userB);
    Collider* ca = find(a);
    Collider* cb = find(b);
    if (!ca || !cb || ca->owner() == cb->owner()) return;
    if (a > b) std::swap(ca, cb);
    auto [it, added] = pairs_.try_emplace(pairKey(a, b));
    if (added) it->second.a = ca, it->second.b = cb;
}

bool PhysicsSystem::bodyRule(const Collider& a, const Collider& b) {
    const PhysicsBody* ba = attachedBody(a);
    const PhysicsBody* bb = attachedBody(b);
    return (ba || bb) && ba != bb;
}

void PhysicsSystem::fixedStep() {
    refreshShapes();
    broadPhase_.UpdatePairs(this);

    b2Transform identity;
    identity.SetIdentity();
    std::vector<Event> events;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        Pair& pair = it->second;
        Collider* a = pair.a;
        Collider* b = pair.b;
        std::uint32_t ia = a->id_, ib = b->id_;
        if (!a->participates() || !b->participates() ||
            !broadPhase_.TestOverlap(a->proxy_, b->proxy_)) {
            if (pair.reported) events.push_back({Kind::end, it->first, ia, ib, {pair.reach[0], pair.reach[1]}});
            it = pairs_.erase(it);
            continue;
        }
        if (pair.fresh || a->changed_ || b->changed_) {
            pair.touching = b2TestOverlap(a->bounds_, b->bounds_) &&
                            b2TestOverlap(a->shape_, 0, b->shape_, 0, identity, identity);
            pair.fresh = false;
        }
        bool report = pair.touching && bodyRule(*a, *b);
        if (report && !pair.reported) {
            pair.reported = true;
            pair.reach[0] = pair.reach[1] = 0;
            events.push_back({Kind::begin, it->first, ia, ib, {0, 0}});
        } else if (report) {
            events.push_back({Kind::stay, it->first, ia, ib, {kAll, kAll}});
        } else if (pair.reported) {
            events.push_back({Kind::end, it->first, ia, ib, {pair.reach[0], pair.reach[1]}});
            pair.reported = false;
            pair.reach[0] = pair.reach[1] = 0;
        }
        ++it;
    }
    for (Collider* c : colliders_) c->changed_ = false;

    stopsDuringDispatch_ = false;
    dispatch(events);
    if (stopsDuringDispatch_) sweepStopped();
}

std::size_t PhysicsSystem::deliver(Kind kind, std::uint32_t self, std::uint32_t other, std::size_t limit) {
    bool stopWhenInactive = kind != Kind::end;
    for (std::size_t i = 0;; ++i) {
        Collider* s = find(self);
        Collider* o = find(other);
        if (!s || !o) return i;
        if (stopWhenInactive && (!s->participates() || !o->participates())) return i;
        const auto& components = s->gameObject().components();
        if (i >= components.size() || i >= limit) return kAll;
        auto* behaviour = dynamic_cast<Behaviour*>(components[i].get());
        if (!behaviour || !behaviour->liveState()) continue;
        switch (kind) {
            case Kind::begin: guarded(behaviour, "onContactBegin", [&] { behaviour->onContactBegin(*o); }); break;
            case Kind::stay: guarded(behaviour, "onContactStay", [&] { behaviour->onContactStay(*o); }); break;
            case Kind::end: guarded(behaviour, "onContactEnd", [&] { behaviour->onContactEnd(*o); }); break;
        }
    }
}

void PhysicsSystem::dispatch(const std::vector<Event>& events) {
    for (const Event& e : events) {
        if (e.kind == Kind::end) {
            if (e.reach[0]) deliver(Kind::end, e.a, e.b, e.reach[0]);
            if (e.reach[1]) deliver(Kind::end, e.b, e.a, e.reach[1]);
            continue;
        }
        for (int side = 0; side < 2; ++side) {
            auto it = pairs_.find(e.key);
            if (it == pairs_.end() || !it->second.reported) break;
            Collider* a = find(e.a);
            Collider* b = find(e.b);
            if (!a || !b || !a->participates() || !b->participates()) break;
            if (e.kind == Kind::stay && it->second.reach[side] == 0) continue;
            std::size_t reached = side == 0 ? deliver(e.kind, e.a, e.b, kAll) : deliver(e.kind, e.b, e.a, kAll);
            if (e.kind == Kind::begin) {
                // The begin may have been cut short; the end later goes as far as it went.
                it = pairs_.find(e.key);
                if (it == pairs_.end()) break;
                it->second.reach[side] = reached;
            }
            if (reached != kAll) break;
        }
    }
}

void PhysicsSystem::sweepStopped() {
    // Pairs whose collider stopped taking part during the callbacks end now; their end
    // callbacks may stop more, so repeat until none is left.
    for (;;) {
        std::vector<Event> ends;
        for (auto it = pairs_.begin(); it != pairs_.end();) {
                Collider* a = it->second.a;
            Collider* b = it->second.b;
            std::uint32_t ia = a->id_, ib = b->id_;
            if (a->participates() && b->participates()) {
                ++it;
                continue;
            }
            if (it->second.reported)
                ends.push_back({Kind::end, it->first, ia, ib, {it->second.reach[0], it->second.reach[1]}});
            it = pairs_.erase(it);
        }
        if (ends.empty()) return;
        dispatch(ends);
    }
}

void PhysicsSystem::sceneUnloading() { pairs_.clear(); }

std::size_t PhysicsSystem::reportedPairCount() const {
    return static_cast<std::size_t>(
        std::count_if(pairs_.begin(), pairs_.end(), [](const auto& p) { return p.second.reported; }));
}

std::vector<Collider*> PhysicsSystem::collidersAt(Vec2 world) {
    refreshShapes();
    struct Query {
        const b2BroadPhase* broadPhase;
        std::vector<std::uint32_t> ids;
        bool QueryCallback(int32 proxy) {
            ids.push_back(userToId(broadPhase->GetUserData(proxy)));
            return true;
        }
    } query{&broadPhase_, {}};
    b2AABB box;
    box.lowerBound.Set(world.x - 1e-4f, world.y - 1e-4f);
    box.upperBound.Set(world.x + 1e-4f, world.y + 1e-4f);
    broadPhase_.Query(&query, box);
    std::sort(query.ids.begin(), query.ids.end());
    std::vector<Collider*> hits;
    for (std::uint32_t id : query.ids) {
        Collider* c = find(id);
        if (c && c->participates() && c->containsPoint(world)) hits.push_back(c);
    }
    return hits;
}

}  // namespace vel
