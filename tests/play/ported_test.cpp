/*
 * Checks which object codes enemies::ported treats as native, by counting over every fourth code
 * and probing chosen codes on both sides.
 */
#include "play/ported.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Ported, FixedListOfNativeKinds) {
    int count = 0;
    // The loop covers the 65 codes 0, 4, …, 0x100.
    for (std::uint16_t code = 0; code <= 0x100; code = static_cast<std::uint16_t>(code + 4)) count += enemies::ported(code);
    // 43 kinds of the rounds and the two boss parts.
    EXPECT_EQ(count, 45);
    for (std::uint16_t code : std::initializer_list<std::uint16_t>{0x14, 0x04, 0x64, 0x18, 0x28, 0x8C, 0xF0, 0x78, 0x7C}) EXPECT_TRUE(enemies::ported(code)) << code;
    // 0x15 is not a multiple of 4 and 0x17C lies above 0x100, and both are rejected.
    for (std::uint16_t code : std::initializer_list<std::uint16_t>{0x00, 0x20, 0x54, 0x74, 0x100, 0x17C, 0x15}) EXPECT_FALSE(enemies::ported(code)) << code;
}

}  // namespace
