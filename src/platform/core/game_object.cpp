/*
 * Works out world transforms through the parent chain and keeps component callbacks in step with
 * each object's effective active state. Structural edits update the tree first and run callbacks
 * afterwards, so a callback sees the new hierarchy. On live objects, flag and parent changes end
 * in refresh, which compares the wanted state with the stored live state and acts only on a
 * difference. Callbacks can re-enter these functions, hence the index loops and the second looks
 * at state. All kept world maps share one epoch counter, so code that changes a transform or a
 * parent must call moved().
 */
#include "platform/core/game_object.hpp"

#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"
#include "platform/system/log.hpp"

#include <algorithm>

namespace vel {

// Transform ------------------------------------------------------------------------------

Affine2 Transform::localToWorld() const {
    // worldEpoch_ starts at 0 and epoch_ at 1, so the first call always computes. The recursion
    // below fills the parent's kept map too, which siblings then reuse.
    if (worldEpoch_ == epoch_) return world_;
    Affine2 local = Affine2::trs(localPosition_.xy(), localEuler_.z, {localScale_.x, localScale_.y});
    if (GameObject* parent = owner_.parent()) local = parent->transform().localToWorld() * local;
    world_ = local;
    worldEpoch_ = epoch_;
    return local;
}

// Parent scale and rotation don't affect z: local z 1 under a parent at z 5 gives 6.
float Transform::worldZ() const {
    float z = localPosition_.z;
    for (GameObject* p = owner_.parent(); p; p = p->parent()) z += p->transform().localPosition_.z;
    return z;
}

Vec3 Transform::position() const {
    Vec2 p = localToWorld().apply({0, 0});
    return {p.x, p.y, worldZ()};
}

float Transform::rotation() const {
    float r = localEuler_.z;
    for (GameObject* p = owner_.parent(); p; p = p->parent()) r += p->transform().localEuler_.z;
    return r;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (GameObject* p = owner_.parent(); p; p = p->parent()) s = s.scaled(p->transform().localScale_);
    return s;
}

// Runs the world point back through the parent's map: under a parent at x 10 with scale 2, world x
// 14 becomes local x 2.
void Transform::setPosition(Vec3 world) {
    GameObject* parent = owner_.parent();
    if (!parent) {
        localPosition_ = world;
        moved();
        return;
    }
    Vec2 local = parent->transform().worldToLocal().apply(world.xy());
    localPosition_ = {local.x, local.y, world.z - parent->transform().worldZ()};
    moved();
}

void Transform::setRotation(float worldDegrees) {
    GameObject* parent = owner_.parent();
    // Only z is written; the x and y Euler angles stay. World 90 under a parent at 30 gives local
    // 60.
    localEuler_.z = parent ? worldDegrees - parent->transform().rotation() : worldDegrees;
    moved();
}

void Transform::setLossyScale(Vec3 world) {
    GameObject* parent = owner_.parent();
    if (!parent) {
        localScale_ = world;
        moved();
        return;
    }
    Vec3 ps = parent->transform().lossyScale();
    // A parent axis scaled to zero yields local scale 0 instead of infinity or NaN; the requested
    // world scale can't be reached on that axis.
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    localScale_ = {div(world.x, ps.x), div(world.y, ps.y), div(world.z, ps.z)};
    moved();
}

Vec3 Transform::transformPoint(Vec3 local) const {
    Vec2 p = localToWorld().apply(local.xy());
    return {p.x, p.y, worldZ() + local.z};
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec2 p = worldToLocal().apply(world.xy());
    return {p.x, p.y, world.z - worldZ()};
}

// GameObject ------------------------------------------------------------------------------

GameObject::GameObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

// Defined here because the header only forward-declares Component, and destroying the unique_ptrs
// needs the complete type.
GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

namespace {

// Brings a component's callbacks in line with its effective state.
void refresh(Component& component) {
    GameObject& object = component.gameObject();
    bool objectActive = object.activeInHierarchy();
    auto* behaviour = dynamic_cast<Behaviour*>(&component);
    // awake waits for the object to be active but ignores the component's own enabled flag. It is
    // marked done before the call, so a nested refresh can't run it twice.
    if (behaviour && objectActive && !behaviour->awakeDone()) {
        behaviour->markAwake();
        guarded(behaviour, "awake", [&] { behaviour->awake(); });
        // awake may have switched the object or the behaviour off (and handled that itself).
        objectActive = object.activeInHierarchy();
    }
    // A pending destroy counts as off, so refreshing such an object disables its components.
    bool desired = component.enabled() && objectActive && !object.destroyPending();
    if (desired == component.liveState()) return;
    // Stored before the callback so that a nested refresh compares against the new state. If
    // onEnable calls setEnabled(false), the inner refresh runs onDisable and activeChanged(false),
    // and the outer one then stops.
    component.setLiveState(desired);
    if (behaviour) {
        if (desired)
            guarded(behaviour, "onEnable", [&] { behaviour->onEnable(); });
        else
            guarded(behaviour, "onDisable", [&] { behaviour->onDisable(); });
        // The callback changed the state again; the inner refresh has reported that.
        if (component.liveState() != desired) return;
    }
    component.activeChanged(desired);
}

void refreshSubtree(GameObject& object) {
    // Index loops: callbacks may add components or children.
    for (std::size_t i = 0; i < object.components().size(); ++i) refresh(*object.components()[i]);
    for (std::size_t i = 0; i < object.children().size(); ++i) {
        GameObject& child = *object.children()[i];
        // Children that are not live have not joined the engine yet; their own makeLive refreshes
        // them.
        if (child.live()) refreshSubtree(child);
    }
}

}  // namespace

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before the owner is live only the flag is kept, and makeLive's refresh applies it later.
    if (owner_ && owner_->live()) refresh(*this);
}

// Forces the component off whatever its enabled and active flags say, as removal needs. The live
// flag drops first, so a nested call returns at once.
void Component::switchOff() {
    if (!liveState_) return;
    liveState_ = false;
    if (auto* b = dynamic_cast<Behaviour*>(this)) guarded(b, "onDisable", [&] { b->onDisable(); });
    activeChanged(false);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    // Must be read before the flag changes, since propagateActive compares the two. Under an
    // inactive parent both are false and no callback runs.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    if (live_) propagateActive(was);
}

void GameObject::propagateActive(bool wasActive) {
    if (wasActive == activeInHierarchy()) return;
    refreshSubtree(*this);
}

// Has no early return, so it also picks up a changed destroyPending_, which activeInHierarchy
// doesn't reflect.
void GameObject::refreshState() { refreshSubtree(*this); }

void GameObject::makeLive() {
    if (live_) return;
    // First every component of the subtree joins the engine, then callbacks run, so that
    // awake sees a complete subtree.
    std::vector<GameObject*> order;
    // Children are pushed in reverse so that the first is popped first, giving parents before
    // children and siblings in order. The raw pointers in the list require that no object is freed
    // while the callbacks below run.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    for (GameObject* o : order) {
        o->live_ = true;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            c.attached();
            if (auto* b = dynamic_cast<Behaviour*>(&c)) engine_.registerBehaviour(*b);
        }
    }
    for (GameObject* o : order)
        for (std::size_t i = 0; i < o->components_.size(); ++i) refresh(*o->components_[i]);
}

void GameObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.setOwner(this);
    components_.push_back(std::move(component));
    // A kept answer may be a null for the very type being added, so it has to go before any
    // callback can ask.
    lookups_.clear();
    engine_.structureChanged();
    if (live_) {
        c.attached();
        if (auto* b = dynamic_cast<Behaviour*>(&c)) engine_.registerBehaviour(*b);
        refresh(c);
    }
}

void GameObject::removeComponent(Component& component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](const auto& c) { return c.get() == &component; });
    if (it == components_.end()) return;
    // Off the list first (a callback below removing it again finds nothing); freed at the end
    // of the frame, since the caller may be one of the component's own callbacks.
    std::unique_ptr<Component> owned = std::move(*it);
    components_.erase(it);
    lookups_.clear();
    engine_.structureChanged();
    if (live_) {
        component.switchOff();
        if (auto* b = dynamic_cast<Behaviour*>(&component)) {
            // A behaviour that never woke gets no onDestroy. Sequences are stopped after the last
            // callback, so those still running while onDisable and onDestroy execute end here too.
            if (b->awakeDone()) guarded(b, "onDestroy", [&] { b->onDestroy(); });
            engine_.stopAllSequences(*b);
            engine_.forgetBehaviour(*b);
        }
        component.detached();
    }
    engine_.retireComponent(std::move(owned));
}

GameObject& GameObject::child(long long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= children_.size()) {
        missing("child " + std::to_string(index) + " of \"" + path() + "\" out of range (" +
                std::to_string(children_.size()) + " children)");
    }
    return *children_[static_cast<std::size_t>(index)];
}

// Looks at direct children only; with duplicate names the first in order wins.
GameObject* GameObject::findChild(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Finishes one child's whole subtree before the next, so a deep match under the first child beats
// a direct second child.
GameObject* GameObject::findInSubtree(std::string_view name) {
    if (name_ == name) return this;
    for (auto& c : children_)
        if (auto* found = c->findInSubtree(name)) return found;
    return nullptr;
}

const GameObject& GameObject::root() const {
    const GameObject* top = this;
    while (top->parent_) top = top->parent_;
    return *top;
}

std::string GameObject::path() const {
    // Root first, without recursion: the chain may be long.
    std::vector<const GameObject*> chain;
    for (const GameObject* o = this; o; o = o->parent_) chain.push_back(o);
    // The chain holds at least this object, so back() is valid. For c under b under a it is c, b,
    // a, read backwards as "a/b/c".
    std::string out = chain.back()->name_;
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) (out += '/') += (*it)->name_;
    return out;
}

// Hands ownership to the caller, or null if the object isn't a child here. Neither this nor
// adoptChild runs callbacks; setParent does that once the move is complete.
std::unique_ptr<GameObject> GameObject::detachChild(GameObject& child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    Transform::moved();
    return owned;
}

void GameObject::adoptChild(std::unique_ptr<GameObject> child) {
    child->parent_ = this;
    Transform::moved();
    children_.push_back(std::move(child));
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    // Starting at the new parent itself also rejects moving an object under itself. A cycle would
    // make every walk up the chain endless.
    for (GameObject* p = parent; p; p = p->parent_) {
        if (p == this) {
            log::warn("cannot move \"{}\" under its own descendant \"{}\"", path(), parent->path());
            return;
        }
    }
    // World values and the active state depend on the old chain, so they are read before
    // detaching.
    Vec3 position = transform_.position();
    float rotation = transform_.rotation();
    Vec3 scale = transform_.lossyScale();
    bool wasActive = activeInHierarchy();

    std::unique_ptr<GameObject> self = parent_ ? parent_->detachChild(*this) : engine_.takeRoot(*this);
    if (!self) return;
    if (parent)
        parent->adoptChild(std::move(self));
    else
        engine_.addRootQuiet(std::move(self));
    engine_.structureChanged();

    // Without keepWorld the local values stay, so the object generally shifts in world space.
    if (keepWorld) {
        transform_.setPosition(position);
        transform_.setRotation(rotation);
        transform_.setLossyScale(scale);
    }
    // Runs last, so onEnable and onDisable see the final parent and transform.
    if (live_) propagateActive(wasActive);
}

void GameObject::destroy() { engine_.scheduleDestroy(*this); }

// Sets flags only; callbacks follow when something refreshes the subtree.
void GameObject::markDestroyPending() {
    destroyPending_ = true;
    for (auto& c : children_) c->markDestroyPending();
}

void GameObject::keepAcrossLoads() { engine_.keepAcrossLoads(*this); }

}  // namespace vel
