/*
 * Checks the LFO's tremolo (AM) and vibrato (PM) values at sample steps, and that its step moves
 * once per period only while enabled. An LFO write with bit 3 clear zeroes both the step and the
 * counter.
 */
#include "sound/ym2612/lfo.hpp"

#include <gtest/gtest.h>

namespace {

using namespace sound::ym2612;

TEST(Ym2612Lfo, AmAndPmWaveforms) {
    struct Case { std::uint8_t step, am; std::int8_t pm; };
    // AM doubles the step up to 126 at step 63 and holds there at 64. It then falls by two per
    // step, so 68 gives 118. PM peaks at 7 and turns negative past step 64.
    const Case cases[] = {
        {0, 0, 0},    {4, 8, 1},     {28, 56, 7},  {31, 62, 7},   {32, 64, 7},
        {60, 120, 0}, {63, 126, 0},  {64, 126, 0}, {68, 118, -1}, {92, 70, -7},
        {96, 62, -7}, {127, 0, 0},
    };
    for (const Case c : cases) {
        EXPECT_EQ(am_value(c.step), c.am) << int(c.step);
        EXPECT_EQ(pm_value(c.step), c.pm) << int(c.step);
    }
}

TEST(Ym2612Lfo, StepAdvancesOncePerPeriodOnlyWhileEnabled) {
    Lfo lfo;
    for (int i = 0; i < 5 * 3; ++i) lfo.advance(0x08 | 7);  // period 5
    EXPECT_EQ(lfo.step, 3);
    lfo.advance(0x07);  // bit 3 clear resets the LFO
    EXPECT_EQ(lfo.step, 0);
    EXPECT_EQ(lfo.counter, 0u);
}

}  // namespace
