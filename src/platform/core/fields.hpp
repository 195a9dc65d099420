#pragma once
// Field types a behaviour can expose to scene files. Each bound field is described by a
// FieldInfo (name, address, type); the scene loader binds JSON values through FieldType.
// Supported: bool, int, float, std::string, Vec3, Color, Ref<GameObject>, Ref<AnyComponent>,
// Call, std::vector<any of these>, and any type with a FieldText specialisation (parsed from a
// string: pictures, sound clips, easing curves, loop modes).

#include "platform/core/call.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vel {

class Component;
class GameObject;
struct FieldType;

// What the binder needs from the loader: object references and failure reporting. It also
// knows which array element is being bound, so that every failure can name it.
class BindContext {
public:
    virtual ~BindContext() = default;
    // Resolves a reference value (as written in the scene file) to an object; nullptr for an
    // explicit null. Reports a failure (and returns nullptr) for a dangling reference.
    virtual GameObject* resolveObject(const nlohmann::json& value) = 0;
    // Resolves a reference to a component that `accepts`; reports a failure if none.
    virtual Component* resolveComponent(const nlohmann::json& value, const FieldType& type) = 0;
    [[noreturn]] virtual void fail(const std::string& problem) = 0;

    void enterElement(std::size_t index) { indices_.push_back(index); }
    void leaveElement() { indices_.pop_back(); }

protected:
    // "[2][0]" for the element being bound; empty outside arrays.
    std::string elementSuffix() const {
        std::string out;
        for (auto i : indices_) {
            out += '[';
            out += std::to_string(i);
            out += ']';
        }
        return out;
    }

private:
    std::vector<std::size_t> indices_;
};

struct FieldType {
    using BindFn = void (*)(const FieldType& type, void* field, const nlohmann::json& value, BindContext& ctx);
    BindFn bind = nullptr;
    std::string_view typeName;
    // Arrays.
    const FieldType* element = nullptr;
    void (*clear)(void* field) = nullptr;
    void* (*append)(void* field) = nullptr;
    // Component references.
    bool (*accepts)(const Component* component) = nullptr;
    void (*setComponent)(void* field, Component* component) = nullptr;
    // Types written as text: returns an error message, or empty on success.
    std::string (*parseText)(void* field, std::string_view text) = nullptr;
};

struct FieldInfo {
    const char* name;
    void* address;
    const FieldType* type;
};

// Specialise for a type written in scene files as a string:
//   template <> struct FieldText<Ease> { static constexpr std::string_view name = "easing";
//       static std::string parse(Ease& out, std::string_view text); };
template <typename T>
struct FieldText;

namespace fieldbind {
void bindBool(const FieldType&, void*, const nlohmann::json&, BindContext&);
void bindInt(const FieldType&, void*, const nlohmann::json&, BindContext&);
void bindFloat(const FieldType&, void*, const nlohmann::json&, BindContext&);
void bindString(const FieldType&, void*, const nlohmann::json&, BindContext&);
void bindVec3(const FieldType&, void*, const nlohmann::json&, BindContext&);
void bindColor(const FieldType&, void*, const nlohmann::json&, BindContext&);
void bindObjectRef(const FieldType&, void*, const nlohmann::json&, BindContext&);
void bindComponentRef(const FieldType&, void*, const nlohmann::json&, BindContext&);
void bindCall(const FieldType&, void*, const nlohmann::json&, BindContext&);
void bindArray(const FieldType&, void*, const nlohmann::json&, BindContext&);
void bindText(const FieldType&, void*, const nlohmann::json&, BindContext&);
}  // namespace fieldbind

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {
    using element = T;
};
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
    using target = T;
};

template <typename T>
const FieldType& fieldTypeOf() {
    static const FieldType type = [] {
        FieldType t;
        if constexpr (std::is_same_v<T, bool>) {
            t.bind = fieldbind::bindBool, t.typeName = "bool";
        } else if constexpr (std::is_same_v<T, int>) {
            t.bind = fieldbind::bindInt, t.typeName = "int";
        } else if constexpr (std::is_same_v<T, float>) {
            t.bind = fieldbind::bindFloat, t.typeName = "float";
        } else if constexpr (std::is_same_v<T, std::string>) {
            t.bind = fieldbind::bindString, t.typeName = "string";
        } else if constexpr (std::is_same_v<T, Vec3>) {
            t.bind = fieldbind::bindVec3, t.typeName = "vector";
        } else if constexpr (std::is_same_v<T, Color>) {
            t.bind = fieldbind::bindColor, t.typeName = "colour";
        } else if constexpr (std::is_same_v<T, Ref<GameObject>>) {
            t.bind = fieldbind::bindObjectRef, t.typeName = "object";
        } else if constexpr (std::is_same_v<T, Call>) {
            t.bind = fieldbind::bindCall, t.typeName = "call";
        } else if constexpr (IsRef<T>::value) {
            using Target = typename IsRef<T>::target;
            t.bind = fieldbind::bindComponentRef;
            t.typeName = Target::kTypeName;
            t.accepts = [](const Component* c) { return dynamic_cast<const Target*>(c) != nullptr; };
            t.setComponent = [](void* field, Component* c) {
                static_cast<T*>(field)->reset(dynamic_cast<Target*>(c));
            };
        } else if constexpr (IsVector<T>::value) {
            using E = typename IsVector<T>::element;
            t.bind = fieldbind::bindArray;
            t.typeName = "array";
            t.element = &fieldTypeOf<E>();
            t.clear = [](void* field) { static_cast<T*>(field)->clear(); };
            t.append = [](void* field) -> void* { return &static_cast<T*>(field)->emplace_back(); };
        } else {
            t.bind = fieldbind::bindText;
            t.typeName = FieldText<T>::name;
            t.parseText = [](void* field, std::string_view text) {
                return FieldText<T>::parse(*static_cast<T*>(field), text);
            };
        }
        return t;
    }();
    return type;
}

}  // namespace vel
