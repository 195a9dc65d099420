#pragma once
// Base of everything a scene holds (objects and components) and the weak reference to it.
// A Ref becomes empty when its target is destroyed; using an empty Ref throws MissingData.

#include "platform/core/errors.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace vel {

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // Shared with every Ref to this object; expires with it.
    const std::shared_ptr<const Object*>& lifeToken() const { return token_; }

private:
    std::shared_ptr<const Object*> token_ = std::make_shared<const Object*>(this);
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    Ref(T& target) { reset(&target); }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) {
        reset(other.get());
        label_ = other.label();
    }

    void reset(T* target) {
        target_ = target;
        token_ = target ? std::weak_ptr<const Object*>(static_cast<const Object*>(target)->lifeToken())
                        : std::weak_ptr<const Object*>();
    }

    // The target, or nullptr when empty or destroyed.
    T* get() const { return (target_ && !token_.expired()) ? target_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }

    // The target, or MissingData naming this reference.
    T& operator*() const { return need(get(), label_.empty() ? std::string_view("reference") : label_); }
    T* operator->() const { return &**this; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

    // Name used in messages about this reference (the field it is bound to).
    const std::string& label() const { return label_; }
    void setLabel(std::string_view label) { label_ = label; }

private:
    T* target_ = nullptr;
    std::weak_ptr<const Object*> token_;
    std::string label_;
};

}  // namespace vel
