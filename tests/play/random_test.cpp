#include "play/random.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The routines that draw several values at once write the second and third
// powers of the step out as 25 x + 6 and 125 x + 31: both must agree with
// repeated steps over the whole 16-bit state.
TEST(PlayRandom, PowersOfTheStepAreTheWrittenOutGenerators) {
    for (std::uint32_t x = 0; x <= 0xFFFF; ++x) {
        const auto s = static_cast<std::uint16_t>(x);
        ASSERT_EQ(play::random::after(s), static_cast<std::uint16_t>(5u * x + 1u)) << x;
        ASSERT_EQ(play::random::after(s, 2), static_cast<std::uint16_t>(25u * x + 6u)) << x;
        ASSERT_EQ(play::random::after(s, 3), static_cast<std::uint16_t>(125u * x + 31u)) << x;
        ASSERT_EQ(play::random::after(s, 0), s) << x;
    }
}

TEST(PlayRandom, NextStepsTheStateAndAnswersTheNewValue) {
    std::uint16_t state = 0xFFFF;
    EXPECT_EQ(play::random::next(state), 0xFFFC);
    EXPECT_EQ(state, 0xFFFC);
    EXPECT_EQ(play::random::next(state), static_cast<std::uint16_t>(5u * 0xFFFCu + 1u));
}

}  // namespace
