#include "sound/ym2612.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace sound::ym2612;

TEST(Ym2612Clocks, EachChipSampleSeesTheLfoAndEnvelopeClockAfterTheirStep) {
    // Period 5: the 20th chip sample moves the LFO to step 4, AM 8, PM 1.
    ClockState single;
    std::vector<ChipClocks> one_by_one;
    for (int i = 0; i < 20; ++i) one_by_one.push_back(single.advance(0x08 | 7));
    EXPECT_EQ(one_by_one.back().am, 8);
    EXPECT_EQ(one_by_one.back().pm, 1);
    // Every third chip sample, the 18th the sixth, is an envelope tick.
    EXPECT_TRUE(one_by_one[17].envelope_tick);
    EXPECT_EQ(one_by_one[17].envelope_counter, 6);
    EXPECT_FALSE(one_by_one.back().envelope_tick);
    EXPECT_EQ(one_by_one.back().envelope_counter, 6);
    ClockState batch;
    std::vector<ChipClocks> batched(20);
    batch.advance(0x08 | 7, batched);
    for (std::size_t i = 0; i < batched.size(); ++i) {
        EXPECT_EQ(batched[i].am, one_by_one[i].am) << i;
        EXPECT_EQ(batched[i].pm, one_by_one[i].pm) << i;
        EXPECT_EQ(batched[i].envelope_tick, one_by_one[i].envelope_tick) << i;
        EXPECT_EQ(batched[i].envelope_counter, one_by_one[i].envelope_counter) << i;
    }
}

}  // namespace
