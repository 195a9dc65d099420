/*
 * Checks the easing functions as plain maps from time to progress, and the parsing of their names,
 * with no engine involved. Points inside the range come from a table, while a loop over the enum
 * covers both ends and times outside 0..1. Punch, which ends at 0 instead of 1, is also checked by
 * its shape. The last test sends curve and loop names through FieldText, where an empty return
 * means success and a message means the field kept its value.
 */
#include "platform/tween/easing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using vel::Ease;

struct Sample {
    Ease curve;
    float t;
    double expected;
};

// Reference values worked out by hand from each curve's closed form.
const Sample kSamples[] = {
    {Ease::linear, 0.3f, 0.3},
    {Ease::easeInQuad, 0.5f, 0.25},
    {Ease::easeOutQuad, 0.5f, 0.75},
    {Ease::easeInOutQuad, 0.25f, 0.125},
    {Ease::easeInOutQuad, 0.75f, 0.875},
    {Ease::easeInCubic, 0.5f, 0.125},
    {Ease::easeOutCubic, 0.5f, 0.875},
    {Ease::easeInOutCubic, 0.25f, 0.0625},
    {Ease::easeInQuart, 0.5f, 0.0625},
    {Ease::easeOutQuart, 0.5f, 0.9375},
    {Ease::easeInOutQuart, 0.75f, 0.96875},
    {Ease::easeInQuint, 0.5f, 0.03125},
    {Ease::easeOutQuint, 0.5f, 0.96875},
    {Ease::easeInOutQuint, 0.25f, 0.015625},
    {Ease::easeInSine, 0.5f, 1.0 - std::sqrt(0.5)},
    {Ease::easeOutSine, 0.5f, std::sqrt(0.5)},
    {Ease::easeInOutSine, 0.25f, (1.0 - std::sqrt(0.5)) / 2.0},
    {Ease::easeInExpo, 0.5f, 0.03125},
    {Ease::easeOutExpo, 0.5f, 1.0 - 0.03125},
    {Ease::easeInOutExpo, 0.25f, 0.015625},
    {Ease::easeInOutExpo, 0.75f, 1.0 - 0.015625},
    {Ease::easeInCirc, 0.5f, 1.0 - std::sqrt(0.75)},
    {Ease::easeOutCirc, 0.5f, std::sqrt(0.75)},
    {Ease::easeInOutCirc, 0.25f, (1.0 - std::sqrt(0.75)) / 2.0},
    {Ease::easeInBack, 0.5f, -0.0876975},
    {Ease::easeOutBack, 0.5f, 1.0876975},
    {Ease::easeInOutBack, 0.25f, -0.0996818},
    // sin(-5.75 * 2pi/3) = sin(pi/6); sin(4.25 * 2pi/3) = sin(5pi/6); sin(-6.125 * 2pi/4.5) = -sin(50 deg)
    {Ease::easeInElastic, 0.5f, -0.015625},
    {Ease::easeOutElastic, 0.5f, 1.015625},
    {Ease::easeInOutElastic, 0.25f, 0.03125 * 0.7660444 / 2.0},
    {Ease::easeOutBounce, 0.2f, 0.3025},
    {Ease::easeOutBounce, 0.5f, 0.765625},
    {Ease::easeOutBounce, 0.9f, 0.988125},
    {Ease::easeInBounce, 0.5f, 0.234375},
    {Ease::easeInOutBounce, 0.25f, 0.1171875},
    {Ease::easeInOutBounce, 0.75f, 0.8828125},
};

TEST(Easing, CurvesMatchHandDerivedValues) {
    for (const Sample& s : kSamples) {
        // The tolerance covers float rounding and the table entries given to seven decimals. For
        // easeInOutQuad at 0.75 the second half gives 1 - 2 * 0.25^2 = 0.875.
        EXPECT_NEAR(vel::ease(s.curve, s.t), s.expected, 2e-6)
            << vel::easeName(s.curve) << " at " << s.t;
    }
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    // The cast needs the enumerators to run from 0 to kEaseCount - 1 without gaps; a curve outside
    // that range would not be visited.
    for (int i = 0; i < vel::kEaseCount; ++i) {
        auto curve = static_cast<Ease>(i);
        float end = curve == Ease::punch ? 0.0f : 1.0f;  // a punch swings back to rest
        EXPECT_EQ(vel::ease(curve, 0.0f), 0.0f) << vel::easeName(curve);
        // Compared without tolerance: the bare formula 1 - 2^(-10t) for easeOutExpo gives about
        // 0.99902 at t = 1 and would fail here.
        EXPECT_EQ(vel::ease(curve, 1.0f), end) << vel::easeName(curve);
        // Out-of-range t is clamped, never extrapolated.
        EXPECT_EQ(vel::ease(curve, -0.5f), 0.0f) << vel::easeName(curve);
        EXPECT_EQ(vel::ease(curve, 1.5f), end) << vel::easeName(curve);
    }
}

TEST(Easing, PunchSwingsOutThenFadesToRest) {
    EXPECT_GT(vel::ease(Ease::punch, 0.1f), 0.8f);
    EXPECT_LT(vel::ease(Ease::punch, 0.3f), 0.0f);  // swings past rest
    // The sign is dropped because only the size of the remaining swing counts.
    EXPECT_LT(std::fabs(vel::ease(Ease::punch, 0.95f)), 0.06f);
}

TEST(Easing, SceneNamesParseAndRoundTrip) {
    for (int i = 0; i < vel::kEaseCount; ++i) {
        auto curve = static_cast<Ease>(i);
        // Starts from a fixed curve, so a parse that reports success without writing fails the
        // comparison below for the other curves.
        Ease parsed = Ease::punch;
        EXPECT_EQ(vel::FieldText<Ease>::parse(parsed, vel::easeName(curve)), "");
        EXPECT_EQ(parsed, curve);
    }
    Ease e = Ease::linear;
    EXPECT_EQ(vel::FieldText<Ease>::parse(e, "easeInOutBounce"), "");
    EXPECT_EQ(e, Ease::easeInOutBounce);

    for (const char* bad : {"EaseInCubic", "easeincubic", "", "bogus"}) {
        // Set again for each name, to a curve that none of them resembles, so a lenient parse of
        // "easeincubic" would show.
        e = Ease::easeOutBack;
        std::string message = vel::FieldText<Ease>::parse(e, bad);
        // The message has to quote the rejected name; for the empty name that means two quotes
        // side by side.
        EXPECT_NE(message.find("\"" + std::string(bad) + "\""), std::string::npos) << message;
        EXPECT_EQ(e, Ease::easeOutBack) << "a rejected name leaves the field as it was";
    }

    vel::LoopType loop = vel::LoopType::none;
    EXPECT_EQ(vel::FieldText<vel::LoopType>::parse(loop, "pingPong"), "");
    EXPECT_EQ(loop, vel::LoopType::pingPong);
    EXPECT_EQ(vel::FieldText<vel::LoopType>::parse(loop, "loop"), "");
    EXPECT_EQ(loop, vel::LoopType::loop);
    EXPECT_NE(vel::FieldText<vel::LoopType>::parse(loop, "yoyo"), "");
    EXPECT_EQ(loop, vel::LoopType::loop);
}

}  // namespace
