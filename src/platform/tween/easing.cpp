/*
 * Turns a curve and a progress value into an eased value, and maps curves and loop modes to and
 * from their text names. ease() clamps the progress, settles both ends exactly and then picks a
 * closed form, leaving the power, elastic, bounce and punch shapes to file-local helpers. Two name
 * tables indexed by enum value serve the lookups in both directions, and the FieldText parsers
 * build on those lookups. Nothing here keeps state.
 */
#include "platform/tween/easing.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace vel {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;          // about 10% overshoot
constexpr float kBackInOut = kBack * 1.525f;

// Entry i names the enumerator with value i, so a curve added or moved in Ease needs the same
// change here. A forgotten entry still compiles and leaves an empty name at the end.
constexpr std::array<std::string_view, kEaseCount> kEaseNames = {
    "linear",
    "easeInQuad", "easeOutQuad", "easeInOutQuad",
    "easeInCubic", "easeOutCubic", "easeInOutCubic",
    "easeInQuart", "easeOutQuart", "easeInOutQuart",
    "easeInQuint", "easeOutQuint", "easeInOutQuint",
    "easeInSine", "easeOutSine", "easeInOutSine",
    "easeInExpo", "easeOutExpo", "easeInOutExpo",
    "easeInCirc", "easeOutCirc", "easeInOutCirc",
    "easeInBack", "easeOutBack", "easeInOutBack",
    "easeInElastic", "easeOutElastic", "easeInOutElastic",
    "easeInBounce", "easeOutBounce", "easeInOutBounce",
    "punch",
};

constexpr std::array<std::string_view, 3> kLoopNames = {"none", "loop", "pingPong"};

// Power curves: in = t^n, out mirrors it, in-out joins both halves.
float powIn(float t, int n) { return std::pow(t, static_cast<float>(n)); }
float powOut(float t, int n) { return 1.0f - std::pow(1.0f - t, static_cast<float>(n)); }
float powInOut(float t, int n) {
    // The factor 2^(n-1) makes the halves meet: for n = 2 and t = 0.5 the first gives 2 * 0.25 =
    // 0.5 and the second 1 - 1 / 2 = 0.5.
    return t < 0.5f ? std::pow(2.0f, static_cast<float>(n - 1)) * std::pow(t, static_cast<float>(n))
                    : 1.0f - std::pow(-2.0f * t + 2.0f, static_cast<float>(n)) / 2.0f;
}

// Four parabolas of equal steepness, each shifted to its own centre and raised so that neighbours
// meet. At t = 1/d the first gives 1, and the second gives 0.25 + 0.75 = 1.
float bounceOut(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// At t = 0 this gives about -0.0005 rather than 0, one of the cases for which ease() answers the
// ends itself.
float elasticIn(float t) {
    constexpr float c = 2.0f * kPi / 3.0f;
    return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * c);
}

float elasticOut(float t) {
    constexpr float c = 2.0f * kPi / 3.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * c) + 1.0f;
}

float elasticInOut(float t) {
    // At t = 0.5 the sine is -1, so both branches give 0.5 and the halves join without a jump.
    constexpr float c = 2.0f * kPi / 4.5f;
    float s = std::sin((20.0f * t - 11.125f) * c);
    return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) * s) / 2.0f
                    : std::pow(2.0f, -20.0f * t + 10.0f) * s / 2.0f + 1.0f;
}

// Five half-swings whose height falls off linearly to rest.
float punchCurve(float t) { return std::sin(5.0f * kPi * t) * (1.0f - t); }

}  // namespace

float ease(Ease curve, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Exact ends: several closed forms only come close (expo, elastic, sine in float).
    if (curve == Ease::punch) return (t == 0.0f || t == 1.0f) ? 0.0f : punchCurve(t);
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    switch (curve) {
        case Ease::linear: return t;
        case Ease::easeInQuad: return powIn(t, 2);
        case Ease::easeOutQuad: return powOut(t, 2);
        case Ease::easeInOutQuad: return powInOut(t, 2);
        case Ease::easeInCubic: return powIn(t, 3);
        case Ease::easeOutCubic: return powOut(t, 3);
        case Ease::easeInOutCubic: return powInOut(t, 3);
        case Ease::easeInQuart: return powIn(t, 4);
        case Ease::easeOutQuart: return powOut(t, 4);
        case Ease::easeInOutQuart: return powInOut(t, 4);
        case Ease::easeInQuint: return powIn(t, 5);
        case Ease::easeOutQuint: return powOut(t, 5);
        case Ease::easeInOutQuint: return powInOut(t, 5);
        case Ease::easeInSine: return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::easeOutSine: return std::sin(t * kPi / 2.0f);
        case Ease::easeInOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;
        case Ease::easeInExpo: return std::pow(2.0f, 10.0f * t - 10.0f);
        case Ease::easeOutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::easeInOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                            : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
        // The clamp in ease() keeps t * t at or below 1, so the square root never gets a negative
        // argument.
        case Ease::easeInCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::easeOutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::easeInOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                            : (std::sqrt(1.0f - std::pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;
        // The bracket is negative until t reaches about 0.63 (1.70158 / 2.70158), which makes the
        // curve dip below 0 first.
        case Ease::easeInBack: return t * t * ((kBack + 1.0f) * t - kBack);
        case Ease::easeOutBack: {
            float u = t - 1.0f;
            return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
        }
        case Ease::easeInOutBack: {
            float u = 2.0f * t;
            if (u < 1.0f) return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) / 2.0f;
            // Moves the second half to u in [-1, 0). At u = -1 the bracket is -1, so the result is
            // (-1 + 2) / 2 = 0.5, where the first half ended.
            u -= 2.0f;
            return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) / 2.0f;
        }
        case Ease::easeInElastic: return elasticIn(t);
        case Ease::easeOutElastic: return elasticOut(t);
        case Ease::easeInOutElastic: return elasticInOut(t);
        // The in form is the out form turned round in both time and value.
        case Ease::easeInBounce: return 1.0f - bounceOut(1.0f - t);
        case Ease::easeOutBounce: return bounceOut(t);
        case Ease::easeInOutBounce:
            return t < 0.5f ? (1.0f - bounceOut(1.0f - 2.0f * t)) / 2.0f
                            : (1.0f + bounceOut(2.0f * t - 1.0f)) / 2.0f;
        // Answered before the switch; listed so that the switch names every curve.
        case Ease::punch: break;
    }
    // Reached only by a value outside the enumerators, which then runs linearly.
    return t;
}

std::string_view easeName(Ease curve) {
    auto index = static_cast<std::size_t>(curve);
    // A negative value turns into a huge index in the cast, so this one check covers both sides of
    // the range.
    return index < kEaseNames.size() ? kEaseNames[index] : std::string_view("linear");
}

// The match is exact, including case.
std::optional<Ease> easeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kEaseNames.size(); ++i)
        if (kEaseNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

std::string_view loopTypeName(LoopType type) {
    auto index = static_cast<std::size_t>(type);
    return index < kLoopNames.size() ? kLoopNames[index] : std::string_view("none");
}

std::optional<LoopType> loopTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kLoopNames.size(); ++i)
        if (kLoopNames[i] == name) return static_cast<LoopType>(i);
    return std::nullopt;
}

// An empty result means success. On failure out keeps its old value and the text explains what was
// expected.
std::string FieldText<Ease>::parse(Ease& out, std::string_view text) {
    if (auto found = easeFromName(text)) {
        out = *found;
        return {};
    }
    return "unknown easing \"" + std::string(text) + "\" (expected a name such as \"linear\", "
           "\"easeInCubic\", \"easeOutExpo\", \"easeInOutBounce\" or \"punch\")";
}

std::string FieldText<LoopType>::parse(LoopType& out, std::string_view text) {
    if (auto found = loopTypeFromName(text)) {
        out = *found;
        return {};
    }
    return "unknown loop type \"" + std::string(text) + "\" (expected \"none\", \"loop\" or \"pingPong\")";
}

}  // namespace vel
