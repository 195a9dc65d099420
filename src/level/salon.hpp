#pragma once
// Numbers shared by the salon conventions (the steps themselves are level3 members, see
// level3.hpp): rub rates, completion thresholds, tool-home timings and ray parking spots.

#include "platform/core/math.hpp"
#include "platform/tween/easing.hpp"

namespace velvetina::salon {

// Rub fill rates per contact step.
inline constexpr float kRubRate = 0.009f;       // toothbrush, towel, dryer, oil, scissors, comb, file
inline constexpr float kShineRubRate = 0.014f;  // hair shiner and shine remover
inline constexpr float kRubComplete = 0.9f;     // rub fill completes at or above
inline constexpr float kPatchComplete = 0.8f;   // patch fill completes above (or when all are touched)

// Sending a tool home.
struct HomeMove {
    vel::Ease ease;
    float time;
};
inline constexpr HomeMove kHomeQuick{vel::Ease::easeInCubic, 0.4f};  // toothbrush, towel, dryer...
inline constexpr HomeMove kHomeSlow{vel::Ease::linear, 0.7f};        // soap, mask brush...

// Where hidden rays are parked.
inline constexpr vel::Vec3 kRaysAway{100, 0, 0};
inline constexpr vel::Vec3 kRaysBelow{0, -100, 0};    // toothbrush and comb steps
inline constexpr vel::Vec3 kRaysNailCircle{10, 0, 0};  // nail circle sequences

// The usual hand placement above a head target.
inline constexpr float kHandAbove = 0.6f;
inline constexpr float kHandAngle = -16.0f;

}  // namespace velvetina::salon
