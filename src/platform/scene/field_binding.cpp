// Binding of scene-file JSON values to behaviour fields.

#include "platform/core/color_text.hpp"
#include "platform/core/component.hpp"
#include "platform/core/fields.hpp"
#include "platform/scene/bind_context.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace vel {

namespace {

using nlohmann::json;

// Callers use the value right after their check, so this must not come back; the throw keeps that
// promise even if a context's `fail` returns.
[[noreturn]] void expected(BindContext& ctx, std::string_view what, const json& value) {
    ctx.fail("expected " + std::string(what) + ", got " + describeValue(value));
    throw std::logic_error("binding context returned from fail");
}

// Numbers of an array of `minSize`..`maxSize` numbers, or nothing.
std::optional<std::vector<float>> numbers(const json& value, std::size_t minSize, std::size_t maxSize) {
    // Any wrong size or non-number refuses the whole array, so a caller that gets a result may
    // index up to `minSize` without checking.
    if (!value.is_array() || value.size() < minSize || value.size() > maxSize) return std::nullopt;
    std::vector<float> out;
    for (const auto& item : value) {
        if (!item.is_number()) return std::nullopt;
        out.push_back(item.get<float>());
    }
    return out;
}

}  // namespace

std::string describeValue(const json& value) {
    auto shortDump = [&] {
        std::string text = value.dump();
        // A text of 41 characters or more becomes its first 37 and three dots, 40 in all, which
        // keeps messages short.
        if (text.size() > 40) text = text.substr(0, 37) + "...";
        return text;
    };
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "boolean " + value.dump();
        case json::value_t::string:
            return "string " + shortDump();
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "number " + shortDump();
        case json::value_t::array:
            return "array of " + std::to_string(value.size());
        case json::value_t::object:
            return "object " + shortDump();
        default:
            return value.type_name();
    }
}

namespace fieldbind {

void bindBool(const FieldType& type, void* field, const json& value, BindContext& ctx) {
    if (!value.is_boolean()) expected(ctx, type.typeName, value);
    *static_cast<bool*>(field) = value.get<bool>();
}

// The three JSON number forms are range-checked apart and then meet in a double, which holds every
// 32-bit int exactly, so the last cast loses nothing.
void bindInt(const FieldType& type, void* field, const json& value, BindContext& ctx) {
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    double number = 0;
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        // Compared as integers, before the conversion to double could round a large value.
        if (u > static_cast<std::uint64_t>(hi)) ctx.fail(value.dump() + " is out of range for int");
        number = static_cast<double>(u);
    } else if (value.is_number_integer()) {
        auto i = value.get<std::int64_t>();
        if (i < static_cast<std::int64_t>(lo) || i > static_cast<std::int64_t>(hi))
            ctx.fail(value.dump() + " is out of range for int");
        number = static_cast<double>(i);
    } else if (value.is_number_float()) {
        number = value.get<double>();
        // A whole number written with a fraction part, such as 3.0, is taken as 3, while 2.5 is
        // refused rather than rounded.
        if (number != std::floor(number)) expected(ctx, "int (a whole number)", value);
        if (number < lo || number > hi) ctx.fail(value.dump() + " is out of range for int");
    } else {
        expected(ctx, type.typeName, value);
    }
    *static_cast<int*>(field) = static_cast<int>(number);
}

void bindFloat(const FieldType& type, void* field, const json& value, BindContext& ctx) {
    if (!value.is_number()) expected(ctx, type.typeName, value);
    *static_cast<float*>(field) = value.get<float>();
}

void bindString(const FieldType& type, void* field, const json& value, BindContext& ctx) {
    if (!value.is_string()) expected(ctx, type.typeName, value);
    *static_cast<std::string*>(field) = value.get<std::string>();
}

// Two numbers leave z at 0, so [1, 2] becomes (1, 2, 0).
void bindVec3(const FieldType&, void* field, const json& value, BindContext& ctx) {
    auto v = numbers(value, 2, 3);
    if (!v) expected(ctx, "vector [x, y] or [x, y, z]", value);
    *static_cast<Vec3*>(field) = Vec3{(*v)[0], (*v)[1], v->size() > 2 ? (*v)[2] : 0.0f};
}

// Takes either hex text or three to four numbers; without a fourth number alpha is 1, so [1, 0, 0]
// is opaque red.
void bindColor(const FieldType&, void* field, const json& value, BindContext& ctx) {
    constexpr std::string_view what = "colour [r, g, b(, a)] or \"#RRGGBB(AA)\"";
    if (value.is_string()) {
        auto color = parseHexRgba(value.get_ref<const std::string&>());
        if (!color) expected(ctx, what, value);
        *static_cast<Color*>(field) = *color;
        return;
    }
    auto v = numbers(value, 3, 4);
    if (!v) expected(ctx, what, value);
    // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
    for (float channel : *v)
        if (!(channel >= 0.0f && channel <= 1.0f))
            ctx.fail("colour channels go from 0 to 1, got " + value.dump());
    *static_cast<Color*>(field) = Color{(*v)[0], (*v)[1], (*v)[2], v->size() > 3 ? (*v)[3] : 1.0f};
}

void bindObjectRef(const FieldType&, void* field, const json& value, BindContext& ctx) {
    static_cast<Ref<GameObject>*>(field)->reset(ctx.resolveObject(value));
}

// The field's own type does the storing, since the concrete reference type behind `field` is not
// known here.
void bindComponentRef(const FieldType& type, void* field, const json& value, BindContext& ctx) {
    type.setComponent(field, ctx.resolveComponent(value, type));
}

// Fills a local call and moves it into the field only after the checks, so keys may come in any
// order and a failure leaves the field as it was.
void bindCall(const FieldType&, void* field, const json& value, BindContext& ctx) {
    constexpr std::string_view what = R"(call {"target": <object>, "operation": "Name"})";
    if (!value.is_object()) expected(ctx, what, value);
    Call call;
    for (const auto& [key, item] : value.items()) {
        if (key == "target") {
            call.target.reset(ctx.resolveObject(item));
            continue;
        }
        // Chooses the member the key's text goes to; null marks a key that a call does not have.
        std::string* text = key == "operation" ? &call.operation
                            : key == "component" ? &call.component
                            : key == "argument"  ? &call.argument
                                                 : nullptr;
        if (!text) ctx.fail("a call has no key \"" + key + "\" (target, operation, component, argument)");
        if (!item.is_string()) ctx.fail("the call's " + key + " must be a string, got " + describeValue(item));
        *text = item.get<std::string>();
    }
    // The key must be written even when it is null, so a forgotten target is told apart from a
    // deliberately empty one.
    if (!value.contains("target")) ctx.fail("a call needs a \"target\" (an object, or null)");
    if (call.operation.empty()) ctx.fail("a call needs an \"operation\"");
    *static_cast<Call*>(field) = std::move(call);
}

void bindArray(const FieldType& type, void* field, const json& value, BindContext& ctx) {
    if (!value.is_array()) expected(ctx, "array", value);
    // The written array replaces what the field held: if a prefab gave three elements and an
    // override gives one, one remains.
    type.clear(field);
    for (std::size_t i = 0; i < value.size(); ++i) {
        ctx.enterElement(i);
        // Each element is bound before the next is appended, so no element's address is kept while
        // the array grows.
        type.element->bind(*type.element, type.append(field), value[i], ctx);
        ctx.leaveElement();
    }
}

// The type's parser writes the field itself and returns the problem, an empty string meaning
// success.
void bindText(const FieldType& type, void* field, const json& value, BindContext& ctx) {
    if (!value.is_string()) expected(ctx, std::string(type.typeName) + " (a string)", value);
    std::string error = type.parseText(field, value.get_ref<const std::string&>());
    if (!error.empty()) ctx.fail(error);
}

}  // namespace fieldbind

}  // namespace vel
