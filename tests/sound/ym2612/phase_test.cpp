#include "sound/ym2612/phase.hpp"

#include <gtest/gtest.h>

namespace {

using namespace sound::ym2612;

TEST(Ym2612Phase, KeyCodeFromBlockAndTopFrequencyBits) {
    struct Case { std::uint16_t w; std::uint8_t kc; };
    const Case cases[] = {
        {0x0000, 0},                 // block 0, lowest frequency
        {(4 << 11) | 1084, 18},      // 1084 >> 7 = 8 → 2
        {(4 << 11) | 0x380, 17},     // bits 7..10 = 7 → 1
        {(7 << 11) | 0x7FF, 31},     // highest key code
        {(2 << 11) | 0x37F, 8},      // bits 7..10 = 6 → 0
    };
    for (const Case c : cases) EXPECT_EQ(key_code(c.w), c.kc) << std::hex << c.w;
}

TEST(Ym2612Phase, IncrementFromFrequencyBlockDetuneAndMultiple) {
    const std::uint16_t a440 = (4 << 11) | 1084;  // key code 18
    struct Case { std::uint8_t dt_mul; double pm; std::uint32_t inc; };
    const Case cases[] = {
        {0x01, 1.0, 8672},           // (1084 << 4) >> 1
        {0x00, 1.0, 4336},           // MUL 0 halves
        {0x02, 1.0, 17344},
        {0x11, 1.0, 8672 + 3},       // detune 1 at key code 18
        {0x51, 1.0, 8672 - 3},       // bit 6 negates it
        {0x31, 1.0, 8672 + 9},
        {0x01, 1.5, 13008},          // fnum 1626
        {0x01, 4.0, 0xFFF << 3},     // modulated number capped at $FFF
    };
    for (const Case c : cases) EXPECT_EQ(phase_increment(a440, c.dt_mul, c.pm), c.inc) << std::hex << int(c.dt_mul);
    // A negative detune on a zero frequency wraps inside 17 bits.
    EXPECT_EQ(phase_increment(0, 0x71, 1.0), 0x1FFFFu - 1);
}

TEST(Ym2612Phase, CachedIncrementFollowsEveryInput) {
    const std::uint16_t a440 = (4 << 11) | 1084;
    Phase phase;
    phase.dt_mul = 0x01;
    EXPECT_EQ(phase.increment(a440, 7, 1.0), 8672u);
    phase.dt_mul = 0x02;  // a register write between chip samples
    EXPECT_EQ(phase.increment(a440, 7, 1.0), 17344u);
    EXPECT_EQ(phase.increment(a440 + 1, 7, 1.0), 17360u) << "frequency word";
    EXPECT_EQ(phase.increment(a440, (1 << 4) | 8, 1.5), 2 * 13008u) << "FMS/PM key";
    EXPECT_EQ(phase.increment(a440, 7, 1.0), 17344u);
}

}  // namespace
