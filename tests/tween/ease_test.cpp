/*
 * Checks the easing curves as plain functions of progress, with no tween or clock involved. Rules
 * shared by a whole family run over one list of curves, while single values worked out from the
 * formulas pin down the shape of chosen curves. The curve names are used both to label failures
 * and, in one test, as input to be parsed back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/ease.h"

namespace tug {
namespace {

// Linear plus ten families of In, Out and InOut make 31 entries. The loops below see just what is
// listed, so a new curve has to be added here to be covered.
constexpr Ease kAll[] = {
    Ease::Linear,      Ease::InSine,     Ease::OutSine,      Ease::InOutSine, Ease::InQuad,
    Ease::OutQuad,     Ease::InOutQuad,  Ease::InCubic,      Ease::OutCubic,  Ease::InOutCubic,
    Ease::InQuart,     Ease::OutQuart,   Ease::InOutQuart,   Ease::InQuint,   Ease::OutQuint,
    Ease::InOutQuint,  Ease::InExpo,     Ease::OutExpo,      Ease::InOutExpo, Ease::InCirc,
    Ease::OutCirc,     Ease::InOutCirc,  Ease::InBack,       Ease::OutBack,   Ease::InOutBack,
    Ease::InElastic,   Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(Ease, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    for (Ease ease : kAll) {
        SCOPED_TRACE(Easing::Name(ease));
        // Equality is exact on purpose: the bare formula 2^(10t - 10) for InExpo gives about 0.001
        // at 0, so the ends need handling of their own.
        EXPECT_EQ(Easing::Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(ease, 1.0f), 1.0f);
        // Progress outside [0, 1] holds the ends.
        EXPECT_EQ(Easing::Evaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(ease, 1.5f), 1.0f);
        // Close to the ends the curves approach them (no jump at the last frame).
        EXPECT_NEAR(Easing::Evaluate(ease, 0.999f), 1.0f, 0.05f);
        // The tolerance leaves room for the steep circular curves: OutCirc is already near 0.0447
        // at 0.001.
        EXPECT_NEAR(Easing::Evaluate(ease, 0.001f), 0.0f, 0.05f);
    }
}

TEST(Ease, EveryInOutCurveIsHalfWayAtHalfTime) {
    for (Ease ease : kAll) {
        const char* name = Easing::Name(ease);
        // Only the InOut family crosses the middle at half time; InQuad is at 0.25 there and
        // OutQuad at 0.75.
        if (std::string_view(name).starts_with("InOut")) {
            SCOPED_TRACE(name);
            EXPECT_NEAR(Easing::Evaluate(ease, 0.5f), 0.5f, 1e-6f);
        }
    }
}

TEST(Ease, KnownMidpoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // InOutCubic at 0.75 is 1 - 4 x 0.25^3 = 0.9375. InBounce mirrors OutBounce, so their values
    // at 0.5 add up to 1.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Easing::Name(c.ease));
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(Ease, OvershootShapesTheBackCurves) {
    EXPECT_NEAR(Easing::Evaluate(Ease::OutBack, 0.5f, 0.0f), 0.875f, 1e-6f);  // plain OutCubic
    // With overshoot 3 the curve gives 1 - 4 x 0.125 + 3 x 0.25 = 1.25, against about 1.088 by
    // default.
    EXPECT_GT(Easing::Evaluate(Ease::OutBack, 0.5f, 3.0f), Easing::Evaluate(Ease::OutBack, 0.5f));
    float peak = 0.0f;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, Easing::Evaluate(Ease::OutElastic, i / 100.0f));
    EXPECT_GT(peak, 1.0f);
}

TEST(Ease, NamesReadBackAndUnknownNamesAreRefused) {
    for (Ease ease : kAll) {
        Ease read = Ease::Linear;
        ASSERT_TRUE(Easing::Parse(Easing::Name(ease), read)) << Easing::Name(ease);
        EXPECT_EQ(read, ease);
    }
    // Starts from a value other than the first curve, so a refused name that still wrote a default
    // into the output would show.
    Ease untouched = Ease::OutBack;
    EXPECT_FALSE(Easing::Parse("outsine", untouched));
    EXPECT_FALSE(Easing::Parse("", untouched));
    EXPECT_EQ(untouched, Ease::OutBack);
}

TEST(Ease, DefaultIsOutQuad) {
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

}  // namespace
}  // namespace tug
