#pragma once
// Scene object: name, tag, active flag, transform, ordered children and components.

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace vel {

class Component;
class Engine;
class GameObject;

// Local position, rotation (Euler degrees; z drives the 2D picture) and scale, and the
// conversions to and from world space through the parent chain.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPosition_; }
    Vec3 localEuler() const { return localEuler_; }
    float localRotation() const { return localEuler_.z; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        moved();
    }
    void setLocalEuler(Vec3 e) {
        localEuler_ = e;
        moved();
    }
    void setLocalRotation(float degrees) {
        localEuler_.z = degrees;
        moved();
    }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        moved();
    }

    // World space. Rotation composes additively; world scale is the product of the chain's
    // scales (exact without skew, which is how the game's scenes are built).
    Vec3 position() const;
    float rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 world);
    void setRotation(float worldDegrees);
    void setLossyScale(Vec3 world);

    // Map from this object's local space to world x/y.
    Affine2 localToWorld() const;
    Affine2 worldToLocal() const { return localToWorld().inverse(); }
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    // World z of this object: the sum of the chain's local z.
    float worldZ() const;

    void rotate(float degrees) {
        localEuler_.z += degrees;
        moved();
    }

    // Some transform changed or an object got a new parent: every kept world map is stale.
    static void moved() { ++epoch_; }

private:
    GameObject& owner_;
    Vec3 localPosition_{};
    Vec3 localEuler_{};
    Vec3 localScale_{1, 1, 1};
    // localToWorld's last answer, good while no transform anywhere has changed since.
    static inline std::uint64_t epoch_ = 1;
    mutable std::uint64_t worldEpoch_ = 0;
    mutable Affine2 world_;
};

class GameObject final : public Object {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    Engine& engine() const { return engine_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Runs the enabled/disabled callbacks of every behaviour whose effective state changes.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    // The top of this object's hierarchy (itself when it has no parent).
    const GameObject& root() const;
    // Moves this object under `parent` (nullptr: to the root of its scene), last among its
    // children. With `keepWorld` the world position, rotation and scale stay as they were.
    void setParent(GameObject* parent, bool keepWorld = true);
    std::size_t childCount() const { return children_.size(); }
    // Child by index; MissingData when out of range.
    GameObject& child(long long index) const;
    GameObject* findChild(std::string_view name) const;
    // Depth-first search of the subtree (this object included) by name.
    GameObject* findInSubtree(std::string_view name);
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    // Path from the scene root, "a/b/c".
    std::string path() const;

    // Components.
    template <typename T, typename... Args>
    T& addComponent(Args&&... args) {
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *made;
        attach(std::move(made));
        return ref;
    }
    void attach(std::unique_ptr<Component> component);
    // The first component that is a T. Each answer is kept until the components change, so
    // asking again costs no dynamic_cast.
    template <typename T>
    T* getComponent() const {
        const std::type_info* type = &typeid(T);
        for (const Lookup& l : lookups_)
            if (l.type == type) return static_cast<T*>(const_cast<void*>(l.found));
        T* typed = nullptr;
        for (auto& c : components_)
            if ((typed = dynamic_cast<T*>(c.get()))) break;
        lookups_.push_back({type, typed});
        return typed;
    }
    template <typename T>
    T* getComponentInChildren() {
        if (auto* own = getComponent<T>()) return own;
        for (auto& c : children_)
            if (auto* found = c->getComponentInChildren<T>()) return found;
        return nullptr;
    }
    // The component or MissingData naming this object and the component type.
    template <typename T>
    T& require() const {
        if (auto* found = getComponent<T>()) return *found;
        if constexpr (requires { T::kTypeName; })
            missing("object \"" + path() + "\" has no " + std::string(T::kTypeName));
        else
            missing("object \"" + path() + "\" has no " + typeid(T).name());
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    void removeComponent(Component& component);

    // Destroyed at the end of the frame, with its children.
    void destroy();
    bool destroyPending() const { return destroyPending_; }
    // Keeps this (root) object when another scene is loaded.
    void keepAcrossLoads();
    bool keptAcrossLoads() const { return kept_; }

    // Engine-internal ---------------------------------------------------------------
    bool live() const { return live_; }
    void makeLive();  // awake/enable its components (subtree), once
    void propagateActive(bool wasActive);
    void refreshState();  // re-evaluates every component of the subtree
    std::unique_ptr<GameObject> detachChild(GameObject& child);
    void adoptChild(std::unique_ptr<GameObject> child);
    void setParentPointer(GameObject* parent) {
        parent_ = parent;
        Transform::moved();
    }
    void markKept() { kept_ = true; }
    void markDestroyPending();
    void setActiveQuiet(bool active) { activeSelf_ = active; }

private:
    Engine& engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool live_ = false;
    bool destroyPending_ = false;
    bool kept_ = false;
    Transform transform_{*this};
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    struct Lookup {
        const std::type_info* type;
        const void* found;
    };
    mutable std::vector<Lookup> lookups_;  // getComponent's answers; cleared when components change
};

}  // namespace vel
