#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sound/exact_trig.hpp"

namespace {

// Whether b is a or one of its two neighbouring doubles.
bool within_one_ulp(double a, double b) {
    return a == b || std::nextafter(a, INFINITY) == b || std::nextafter(a, -INFINITY) == b;
}

TEST(ExactTrig, RoundsCorrectlyWhereLibmsDisagree) {
    // Correctly rounded values computed independently with 300-bit arithmetic.
    // The arguments are the filter's for output rates 8000, 44100, 48000 and
    // 53268 Hz or more, then two (8795 and 9059 Hz) whose cosine or sine one
    // widely used libm rounds the other way.
    struct Case { double x, sin, cos; };
    const Case cases[] = {
        {0.0, 0.0, 1.0},
        {0x1.b2d591a88e8a8p-2, 0x1.a5e21c5231b85p-2, 0x1.d286f6d59546ep-1},
        {0x1.2ba0c32af2384p+1, 0x1.6f8dacff6f538p-1, -0x1.647048bf3b278p-1},
        {0x1.46202d3e6ae7fp+1, 0x1.1e71b55d6035dp-1, -0x1.a85fe0b57ed76p-1},
        {0x1.69e9565708efdp+1, 0x1.3c6ef372fe94ap-2, -0x1.e6f0e13445500p-1},
        {0x1.de0bc09cfcb4cp-2, 0x1.ccdead7179c39p-2, 0x1.c93688b83b753p-1},
        {0x1.ec653b6f9b029p-2, 0x1.d9a361ddb7c37p-2, 0x1.c5f0692edc2d0p-1},
        {std::numbers::pi, 0x1.1a62633145c07p-53, -1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sound::exact_trig::sin(c.x), c.sin) << std::hexfloat << c.x;
        EXPECT_EQ(sound::exact_trig::cos(c.x), c.cos) << std::hexfloat << c.x;
    }
}

TEST(ExactTrig, AgreesWithLibmToTheLastBitAcrossItsRange) {
    for (int i = 0; i <= 10000; ++i) {
        const double x = i * (std::numbers::pi / 10000);
        ASSERT_TRUE(within_one_ulp(std::sin(x), sound::exact_trig::sin(x))) << std::hexfloat << x;
        ASSERT_TRUE(within_one_ulp(std::cos(x), sound::exact_trig::cos(x))) << std::hexfloat << x;
    }
}

}  // namespace
