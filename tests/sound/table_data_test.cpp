#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sound/track.hpp"
#include "sound/ym2612.hpp"

namespace {

// The pinned tables against their formulas evaluated by this platform's libm:
// each entry is the libm value or one of its neighbours, so a pinned table
// can only differ from a freshly computed one in the last bit.
bool within_one_ulp(double a, double b) {
    return a == b || std::nextafter(a, INFINITY) == b || std::nextafter(a, -INFINITY) == b;
}

TEST(SynthesisTables, EveryEntryWithinOneUlpOfItsFormula) {
    const auto& t = sound::ym2612::tables();
    for (std::size_t i = 0; i < 1024; ++i) {
        const double x = static_cast<double>(i);
        EXPECT_TRUE(within_one_ulp(std::sin((x + 0.5) * 2.0 * std::numbers::pi / 1024.0), t.sine[i])) << i;
        EXPECT_TRUE(within_one_ulp(std::exp2(-x / 64.0), t.attenuation[i])) << i;
    }
    constexpr double depth[8]{0.0, 3.4, 6.7, 10.0, 14.0, 20.0, 40.0, 80.0};
    for (std::size_t f = 0; f < 8; ++f) {
        for (std::size_t j = 0; j < 15; ++j) {
            const int step = static_cast<int>(j) - 7;
            const double expected = (f == 0 || step == 0) ? 1.0 : std::exp2(depth[f] * step / 7.0 / 1200.0);
            EXPECT_TRUE(within_one_ulp(expected, t.phase_modulation[f][j])) << f << " " << j;
        }
    }
    const auto& levels = sound::track::psg_amplitude();
    for (int i = 0; i < 15; ++i) {
        EXPECT_TRUE(within_one_ulp(0.1 * std::pow(10.0, -i / 10.0), levels[static_cast<std::size_t>(i)])) << i;
    }
    EXPECT_EQ(levels[15], 0.0);
}

}  // namespace
