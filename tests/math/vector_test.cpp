/*
 * Pins the rounding, angle and hex colour conventions of the engine's maths types with fixed
 * inputs and results.
 */
#include <gtest/gtest.h>

#include "engine/math/vector.h"

namespace tug {
namespace {

TEST(MathfRoundToInt, RoundsHalfToEven) {
    struct Case {
        float in;
        int out;
    };
    // A tie goes to the even neighbour: 12.5 gives 12 and 13.5 gives 14, where rounding half up
    // would turn 12.5 into 13.
    for (Case c : {Case{12.5f, 12}, {13.5f, 14}, {0.5f, 0}, {1.5f, 2}, {-2.5f, -2}, {99.4f, 99}}) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
    }
}

TEST(QuaternionTest, EulerRoundTripAndRotation) {
    Quaternion q = Quaternion::Euler(0, 0, 90);
    Vector3 v = q * Vector3{1, 0, 0};
    EXPECT_NEAR(v.x, 0.0f, 1e-5f);
    EXPECT_NEAR(v.y, 1.0f, 1e-5f);
    EXPECT_NEAR(q.eulerAngles().z, 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Euler(10, 20, 30).eulerAngles().y, 20.0f, 1e-3f);
    // A negative angle reads back as its positive equivalent, -90 as 270.
    EXPECT_NEAR(Quaternion::EulerZ(-90).eulerAngles().z, 270.0f, 1e-3f);
}

TEST(ColorTest, HexParsingRejectsMalformed) {
    Color c;
    ASSERT_TRUE(Color::FromHex("#FF800040", c));
    EXPECT_EQ(c.to32(), (Color32{255, 128, 0, 64}));
    for (const char* bad : {"FF8000", "#FF80", "#GG0000", ""}) EXPECT_FALSE(Color::FromHex(bad, c));
}

}  // namespace
}  // namespace tug
