/*
 * Finds overlapping colliders and reports them to behaviours on both objects as contact begin,
 * stay and end. A fixed step refreshes the shapes, takes candidate pairs from Box2D's broad phase,
 * tests those that changed, and gathers events that are sorted and dispatched once the pair list
 * is settled. Callbacks may remove or switch off colliders meanwhile, so begin and stay events
 * carry pointers and an index that hold only while generation_ is unchanged; after that, lookups
 * go by collider id and pair key.
 */
#include "platform/physics/physics_system.hpp"

#include <algorithm>

namespace vel {

namespace {

// The smaller id goes in the high half, so both orders give one key: ids 7 and 3 give 3 * 2^32 +
// 7. Sorting by key thus sorts by smaller id, then larger.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}


b2AABB boundsOf(const b2Shape& shape) {
    b2Transform identity;
    identity.SetIdentity();
    b2AABB box;
    shape.ComputeAABB(&box, identity, 0);
    return box;
}

// Searches from the object upwards and passes over disabled bodies, so a collider under a disabled
// body can belong to one further up.
const PhysicsBody* attachedBody(const Collider& collider) {
    for (const GameObject* o = &collider.gameObject(); o; o = o->parent()) {
        for (const auto& c : o->components())
            if (auto* body = dynamic_cast<const PhysicsBody*>(c.get()); body && body->enabled()) return body;
    }
    return nullptr;
}

// Makes the callback order depend on collider ids, not on where pairs happen to sit in the list.
template <typename E>
void sortByKey(std::vector<E>& events) {
    std::sort(events.begin(), events.end(), [](const E& x, const E& y) { return x.key < y.key; });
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
    // Colliders may outlive the system; with the pointer cleared, their later detach does nothing.
    for (Collider* c : colliders_) {
        c->system_ = nullptr;
        c->proxy_ = -1;
    }
}

Collider* PhysicsSystem::find(std::uint32_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

// The partner lists must mirror the pair lists: a leftover id would make AddPair() refuse this
// pair when the two meet again.
void PhysicsSystem::unlink(Collider& a, Collider& b) {
    std::erase(a.partners_, b.id_);
    std::erase(b.partners_, a.id_);
}

// The sorted index is rebuilt on the first lookup after generation_ changes, so a step without
// such lookups never pays for it. The result points into pairs_ and is lost when that list
// changes.
PhysicsSystem::Pair* PhysicsSystem::findPair(std::uint64_t key) {
    if (indexGeneration_ != generation_) {
        index_.clear();
        for (std::size_t i = 0; i < pairs_.size(); ++i) index_.emplace_back(pairs_[i].key, static_cast<std::uint32_t>(i));
        std::sort(index_.begin(), index_.end());
        indexGeneration_ = generation_;
    }
    // Index 0 is the lowest possible second value, so the search lands on the key's entry if there
    // is one.
    auto it = std::lower_bound(index_.begin(), index_.end(), std::pair<std::uint64_t, std::uint32_t>{key, 0});
    return it != index_.end() && it->first == key ? &pairs_[it->second] : nullptr;
}

// Brings the collider's body and its list of behaviour indices up to date if the object structure
// or the bodies changed since. The indices are stored in ascending order, which the binary search
// in deliver() relies on.
Collider& PhysicsSystem::cacheOf(Collider& c) {
    std::uint64_t structure = engine_.structureVersion();
    if (c.cachedEpoch_ == bodyEpoch_ && c.cachedStructure_ == structure) return c;
    c.body_ = attachedBody(c);
    c.receivers_.clear();
    const auto& components = c.gameObject().components();
    for (std::size_t i = 0; i < components.size(); ++i)
        if (dynamic_cast<Behaviour*>(components[i].get())) c.receivers_.push_back(static_cast<std::uint32_t>(i));
    c.cachedEpoch_ = bodyEpoch_;
    c.cachedStructure_ = structure;
    return c;
}

// The flag keeps a slot from being listed twice while it is set; the list lets a step clear the
// set flags without walking all of them.
void PhysicsSystem::markChanged(Collider& c) {
    if (changed_[c.slot_]) return;
    changed_[c.slot_] = 1;
    changedSlots_.push_back(c.slot_);
}

void PhysicsSystem::add(Collider& collider) {
    if (collider.system_) return;
    collider.system_ = this;
    if (freeSlots_.empty()) {
        collider.slot_ = static_cast<std::uint32_t>(changed_.size());
        changed_.push_back(0);
    } else {
        // Slots are reused, ids are not: a collider that is added again gets a new id, so an old
        // event naming the former one does not find it.
        collider.slot_ = freeSlots_.back();
        freeSlots_.pop_back();
    }
    markChanged(collider);
    collider.id_ = nextId_++;
    collider.proxy_ = -1;
    // Forces the next refresh to build the shape, whatever was recorded under an earlier system.
    collider.everBuilt_ = false;
    collider.cachedEpoch_ = 0;
    collider.partners_.clear();
    byId_[collider.id_] = &collider;
    colliders_.push_back(&collider);
}

// Takes the collider's pairs out first, then sends their end callbacks, and only then forgets the
// collider: the end events carry ids without pointers, so it must still be found by id while they
// run.
void PhysicsSystem::remove(Collider& collider) {
    if (collider.system_ != this) return;
    stopsDuringDispatch_ = true;
    // Raised before pairs_ is altered, so a dispatch further up the call stack stops using its
    // stored indices and pointers.
    ++generation_;
    std::uint32_t id = collider.id_;
    std::vector<Event> ends;
    std::erase_if(pairs_, [&](const Pair& p) {
        auto a = static_cast<std::uint32_t>(p.key >> 32), b = static_cast<std::uint32_t>(p.key);
        if (a != id && b != id) return false;
        if (p.reported) ends.push_back({Kind::end, p.key, a, b, {p.reach[0], p.reach[1]}});
        std::erase((p.a == &collider ? p.b : p.a)->partners_, id);
        return true;
    });
    // These candidates have not been tested yet, so they have no begin to match and no end is
    // sent.
    std::erase_if(newPairs_, [&](const Pair& p) {
        if (p.a != &collider && p.b != &collider) return false;
        std::erase((p.a == &collider ? p.b : p.a)->partners_, id);
        return true;
    });
    collider.partners_.clear();
    sortByKey(ends);
    dispatch(ends);
    if (collider.proxy_ >= 0) broadPhase_.DestroyProxy(collider.proxy_);
    collider.proxy_ = -1;
    collider.system_ = nullptr;
    changed_[collider.slot_] = 0;
    freeSlots_.push_back(collider.slot_);
    byId_.erase(id);
    std::erase(colliders_, &collider);
}

// Pairs are left in place here: the sweep after a running dispatch, or else the next step, ends
// those whose collider no longer takes part. The proxy goes at once, so point queries stop finding
// it.
void PhysicsSystem::stateChanged(Collider& collider) {
    stopsDuringDispatch_ = true;
    collider.cachedEpoch_ = 0;
    markChanged(collider);
    if (!collider.liveState() && collider.proxy_ >= 0) {
        broadPhase_.DestroyProxy(collider.proxy_);
        collider.proxy_ = -1;
    }
}

// Leaves a live collider with a valid shape holding a proxy, and the others without one. Later
// steps rely on this when they pass proxy_ to the broad phase.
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
        // A collider switched back on may have an unchanged shape but no proxy, so both conditions
        // are needed to skip it.
        if (!rebuilt && c->proxy_ >= 0) continue;
        if (!c->shapeValid_) {
            if (c->proxy_ >= 0) broadPhase_.DestroyProxy(c->proxy_);
            c->proxy_ = -1;
            continue;
        }
        b2AABB box = boundsOf(*c->shape_);
        c->bounds_ = box;
        if (c->proxy_ < 0) {
            c->proxy_ = broadPhase_.CreateProxy(box, c);
            markChanged(*c);
        } else {
            // The last argument is the shift since the last update, which Box2D uses to stretch
            // its enlarged box in the direction of travel.
            broadPhase_.MoveProxy(c->proxy_, box, box.GetCenter() - c->proxyCentre_);
        }
        c->proxyCentre_ = box.GetCenter();
    }
}

// Called by the broad phase from UpdatePairs(), which can propose a pair again after one of its
// proxies has moved; the partner list filters out those already known. Colliders on one object
// never pair.
void PhysicsSystem::AddPair(void* userA, void* userB) {
    // Proxies carry their collider; a proxy goes before its collider does.
    auto* ca = static_cast<Collider*>(userA);
    auto* cb = static_cast<Collider*>(userB);
    if (ca->owner() == cb->owner()) return;
    // From here on a has the smaller id, matching the high half of the key and side 0 of reach.
    if (ca->id_ > cb->id_) std::swap(ca, cb);
    std::uint64_t key = pairKey(ca->id_, cb->id_);
    if (std::find(ca->partners_.begin(), ca->partners_.end(), cb->id_) != ca->partners_.end()) return;
    ca->partners_.push_back(cb->id_);
    cb->partners_.push_back(ca->id_);
    Pair pair;
    pair.key = key;
    pair.a = ca, pair.b = cb;
    pair.slotA = ca->slot_, pair.slotB = cb->slot_;
    newPairs_.push_back(pair);
}

void PhysicsSystem::mergeNewPairs() {
    pairs_.insert(pairs_.end(), newPairs_.begin(), newPairs_.end());
    newPairs_.clear();
}

// Two parts of one body give equal pointers and are not reported, nor are two colliders without a
// body. A body's part against a wall without one is.
bool PhysicsSystem::bodyRule(Collider& a, Collider& b) {
    const PhysicsBody* ba = cacheOf(a).body_;
    const PhysicsBody* bb = cacheOf(b).body_;
    return (ba || bb) && ba != bb;
}

// Shapes must be refreshed before the broad phase looks for pairs, and the new pairs merged before
// the loop tests them.
void PhysicsSystem::fixedStep() {
    refreshShapes();
    broadPhase_.UpdatePairs(this);
    mergeNewPairs();
    ++generation_;  // pairs come and go below

    b2Transform identity;
    identity.SetIdentity();
    std::vector<Event>& events = events_;
    events.clear();
    // Surviving pairs are moved down over dropped ones as the loop goes. With the first of three
    // dropped, the others end at 0 and 1; events store that final position.
    std::size_t kept = 0;
    for (std::size_t at = 0; at < pairs_.size(); ++at) {
        Pair& pair = pairs_[at];
        // Neither side rebuilt, moved or switched: an apart pair stays as it was.
        bool moved = pair.fresh || changed_[pair.slotA] || changed_[pair.slotB];
        // A touching pair goes on even when nothing moved, since it owes a stay this step and the
        // body rule can change without movement.
        if (!moved && !pair.touching && !pair.reported) {
            if (kept != at) pairs_[kept] = pair;
            ++kept;
            continue;
        }
        Collider* a = pair.a;
        Collider* b = pair.b;
        std::uint32_t ia = a->id_, ib = b->id_;
        // Participation is checked first because a collider taking no part has no proxy to test.
        // The proxies' boxes are enlarged, so a pair that is close but apart stays in the list.
        if (!a->participates() || !b->participates() ||
            !broadPhase_.TestOverlap(a->proxy_, b->proxy_)) {
            if (pair.reported) events.push_back({Kind::end, pair.key, ia, ib, {pair.reach[0], pair.reach[1]}});
            unlink(*a, *b);
            continue;  // dropped
        }
        if (moved) {
            // The tight boxes reject most distant pairs cheaply before the exact shape test.
            pair.touching = b2TestOverlap(a->bounds_, b->bounds_) &&
                            b2TestOverlap(a->shape_, 0, b->shape_, 0, identity, identity);
            pair.fresh = false;
        }
        bool report = pair.touching && bodyRule(*a, *b);
        if (report && !pair.reported) {
            pair.reported = true;
            // Nobody has heard of this contact yet; dispatch() fills in how far the begin
            // callbacks got on each side.
            pair.reach[0] = pair.reach[1] = 0;
            events.push_back({Kind::begin, pair.key, ia, ib, {0, 0}, generation_, a, b, kept});
        } else if (report) {
            events.push_back({Kind::stay, pair.key, ia, ib, {kAll, kAll}, generation_, a, b, kept});
        } else if (pair.reported) {
            events.push_back({Kind::end, pair.key, ia, ib, {pair.reach[0], pair.reach[1]}});
            // The pair itself stays as a candidate, so a renewed touch can begin a new contact.
            pair.reported = false;
            pair.reach[0] = pair.reach[1] = 0;
        }
        if (kept != at) pairs_[kept] = pair;
        ++kept;
    }
    pairs_.resize(kept);
    // Flags are cleared before the callbacks run, so whatever those move or switch counts for the
    // next step.
    for (std::uint32_t slot : changedSlots_) changed_[slot] = 0;
    changedSlots_.clear();

    sortByKey(events);
    stopsDuringDispatch_ = false;
    dispatch(events);
    if (stopsDuringDispatch_) sweepStopped();
}

// Tells one side's behaviours and returns kAll if the list was finished, else the component index
// where it stopped. With behaviours at 1 and 2, if the first switches its object off during a
// begin, the result is 2. The later end gets 2 as its limit and goes to component 1 alone.
std::size_t PhysicsSystem::deliver(Kind kind, std::uint32_t self, std::uint32_t other, std::size_t limit,
                                   const Event& event) {
    bool stopWhenInactive = kind != Kind::end;
    for (std::size_t i = 0;; ++i) {
        // Worked out anew on each pass, because the callback just run may have removed either
        // collider.
        bool known = event.generation == generation_;
        Collider* s = known ? (self == event.a ? event.ca : event.cb) : find(self);
        Collider* o = known ? (other == event.a ? event.ca : event.cb) : find(other);
        if (!s || !o) return i;
        // An end is exempt, since it is often sent precisely because a collider stopped taking
        // part.
        if (stopWhenInactive && (!s->participates() || !o->participates())) return i;
        const auto& components = s->gameObject().components();
        // Straight to the next behaviour: nothing can change before a callback runs.
        const auto& receivers = cacheOf(*s).receivers_;
        auto next = std::lower_bound(receivers.begin(), receivers.end(), i);
        if (next == receivers.end()) return kAll;
        i = *next;
        if (i >= components.size() || i >= limit) return kAll;
        auto* behaviour = static_cast<Behaviour*>(components[i].get());
        if (!behaviour->liveState()) continue;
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
            // A reach of 0 means this side never heard the begin, so it hears no end either.
            if (e.reach[0]) deliver(Kind::end, e.a, e.b, e.reach[0], e);
            if (e.reach[1]) deliver(Kind::end, e.b, e.a, e.reach[1], e);
            continue;
        }
        for (int side = 0; side < 2; ++side) {
            bool known = e.generation == generation_;
            // Looked up again for the second side: the first side's callbacks may have ended the
            // contact or shifted the list.
            Pair* pair = known ? &pairs_[e.index] : findPair(e.key);
            if (!pair || !pair->reported) break;
            Collider* a = known ? e.ca : find(e.a);
            Collider* b = known ? e.cb : find(e.b);
            if (!a || !b || !a->participates() || !b->participates()) break;
            // A side that has not heard the begin gets no stay.
            if (e.kind == Kind::stay && pair->reach[side] == 0) continue;
            // A side without behaviours has nobody to tell: it is told in full at once.
            std::size_t reached = kAll;
            if (!cacheOf(side == 0 ? *a : *b).receivers_.empty())
                reached = side == 0 ? deliver(e.kind, e.a, e.b, kAll, e) : deliver(e.kind, e.b, e.a, kAll, e);
            if (e.kind == Kind::begin) {
                // The begin may have been cut short; the end later goes as far as it went.
                pair = e.generation == generation_ ? &pairs_[e.index] : findPair(e.key);
                if (!pair) break;
                pair->reach[side] = reached;
            }
            // When the first side is cut short the second is not told. After a begin its reach
            // stays 0, which also spares it the end.
            if (reached != kAll) break;
        }
    }
}

void PhysicsSystem::sweepStopped() {
    // Pairs whose collider stopped taking part during the callbacks end now; their end
    // callbacks may stop more, so repeat until none is left.
    for (;;) {
        std::vector<Event> ends;
        // The list is about to shrink, so positions held by earlier events and the key index no
        // longer apply.
        ++generation_;
        std::erase_if(pairs_, [&](const Pair& p) {
            if (p.a->participates() && p.b->participates()) return false;
            if (p.reported) ends.push_back({Kind::end, p.key, p.a->id_, p.b->id_, {p.reach[0], p.reach[1]}});
            unlink(*p.a, *p.b);
            return true;
        });
        sortByKey(ends);
        // Pairs that were never reported are dropped without an event, so a round that removes
        // only those is the last.
        if (ends.empty()) return;
        dispatch(ends);
    }
}

// Forgets all pairs without sending end callbacks. The partner lists are emptied along with them,
// so colliders that stay can pair again.
void PhysicsSystem::sceneUnloading() {
    ++generation_;
    pairs_.clear();
    newPairs_.clear();
    for (Collider* c : colliders_) c->partners_.clear();
}

std::size_t PhysicsSystem::reportedPairCount() const {
    return static_cast<std::size_t>(
        std::count_if(pairs_.begin(), pairs_.end(), [](const Pair& p) { return p.reported; }));
}

// Refreshes the shapes first, so the answer reflects transforms as they are now, not as of the
// last step. Hits come in ascending id, that is, in the order the colliders were added.
std::vector<Collider*> PhysicsSystem::collidersAt(Vec2 world) {
    refreshShapes();
    struct Query {
        const b2BroadPhase* broadPhase;
        std::vector<std::uint32_t> ids;
        bool QueryCallback(int32 proxy) {
            ids.push_back(static_cast<Collider*>(broadPhase->GetUserData(proxy))->id_);
            // Returning true tells Box2D to go on with the query.
            return true;
        }
    } query{&broadPhase_, {}};
    b2AABB box;
    // The broad phase takes a box, so the point is widened by 0.0001 each way; the exact test
    // below removes colliders whose enlarged box alone was hit.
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
