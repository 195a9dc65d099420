#pragma once
// Easing curves (Penner's set plus the punch curve) and tween loop modes. Scene files name
// them as text: "linear", "easeInCubic", "easeOutExpo", "easeInOutBounce", "punch"; loop
// modes "none", "loop", "pingPong".

#include "platform/core/fields.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vel {

enum class Ease {
    linear,
    easeInQuad, easeOutQuad, easeInOutQuad,
    easeInCubic, easeOutCubic, easeInOutCubic,
    easeInQuart, easeOutQuart, easeInOutQuart,
    easeInQuint, easeOutQuint, easeInOutQuint,
    easeInSine, easeOutSine, easeInOutSine,
    easeInExpo, easeOutExpo, easeInOutExpo,
    easeInCirc, easeOutCirc, easeInOutCirc,
    easeInBack, easeOutBack, easeInOutBack,
    easeInElastic, easeOutElastic, easeInOutElastic,
    easeInBounce, easeOutBounce, easeInOutBounce,
    // Out to the full offset and back to rest in fading swings: 0 at both ends.
    punch,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::punch) + 1;

// The curve's value at t (clamped to [0, 1]). Every curve but punch maps 0 to 0 and 1 to 1;
// back and elastic overshoot in between.
float ease(Ease curve, float t);

std::string_view easeName(Ease curve);
std::optional<Ease> easeFromName(std::string_view name);

enum class LoopType { none, loop, pingPong };

std::string_view loopTypeName(LoopType type);
std::optional<LoopType> loopTypeFromName(std::string_view name);

template <>
struct FieldText<Ease> {
    static constexpr std::string_view name = "easing";
    static std::string parse(Ease& out, std::string_view text);
};

template <>
struct FieldText<LoopType> {
    static constexpr std::string_view name = "loop type";
    static std::string parse(LoopType& out, std::string_view text);
};

}  // namespace vel
