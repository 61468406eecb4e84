#include "cart/stage/sections.hpp"

#include <gtest/gtest.h>

#include "cart/stage/id.hpp"

namespace {

using stage::id::StageId;
using stage::sections::Section;

Section with_exit(std::int32_t x, std::int32_t y, std::uint16_t flags) {
    Section s;
    s.exit = {x, y};
    s.flags = flags;
    s.words[4] = flags;
    return s;
}

TEST(StageId, PackingAndText) {
    const StageId first{1, 1, 0};
    EXPECT_EQ(fmt::format("{}", first), "1-1 part 0");
    EXPECT_EQ(fmt::format("{}", StageId{3, 2, 0}), "3-2 part 0");
    const StageId id{7, 3, 12};
    EXPECT_EQ(id.packed(), 7u | 3u << 8 | 12u << 16);
    EXPECT_EQ(StageId::unpack(id.packed()), id);
}

TEST(Section, ExitReached) {
    struct Case {
        std::uint16_t flags, mode;
        std::int32_t dx, dy;
        bool reached;
    };
    const Case cases[] = {
        // Neither bit: 24 pixels either side, at any height.
        {0, 0, 23, 5000, true},
        {0, 0, -23, -5000, true},
        {0, 0, 24, 0, false},
        {0, 0, -24, 0, false},
        // Flags bit 0: a wide, low box.
        {1, 0, 255, 23, true},
        {1, 0, -255, -23, true},
        {1, 0, 256, 0, false},
        {1, 0, 0, 24, false},
        // Mode bit 6: a 48-pixel box, whatever the flags say.
        {1, 0x40, 47, 47, true},
        {1, 0x40, 100, 0, false},
        {0, 0x40, 0, 48, false},
        {0, 0x40, -47, -47, true},
    };
    for (const Case& c : cases) {
        const Section s = with_exit(1000, 300, c.flags);
        EXPECT_EQ(s.exit_reached(1000 + c.dx, 300 + c.dy, c.mode), c.reached)
            << "flags " << c.flags << " mode " << c.mode << " at (" << c.dx << ", " << c.dy << ")";
    }
    // Far-apart coordinates do not overflow.
    EXPECT_FALSE(with_exit(INT32_MIN, 0, 0).exit_reached(INT32_MAX, 0, 0));
}

TEST(Section, HandoffKeepsSubPixelAndWindow) {
    Section s;
    s.handoff_origin = {16, -32};
    struct Case {
        std::int32_t c;
        std::int32_t x_expected;  // with origin 16
    };
    const Case cases[] = {
        {0x1FFFF, (16 + 511) * 256 + 0xFF},
        {-1, (16 + 511) * 256 + 0xFF},  // pixel -1 is 511 in the window
        {0x200 * 256 + 0x80, 16 * 256 + 0x80},
        {0, 16 * 256},
    };
    for (const Case& c : cases) EXPECT_EQ(s.handoff_player_fixed8(c.c, 0).first, c.x_expected) << std::hex << c.c;
    // y with origin -32: pixel 10 lands at -22.
    EXPECT_EQ(s.handoff_player_fixed8(0, 10 * 256 + 3).second, -22 * 256 + 3);
    // The sum is cut to a signed 16-bit value.
    s.handoff_origin = {32767, 0};
    EXPECT_EQ(s.handoff_player_fixed8(1 * 256, 0).first, -32768 * 256);
}

}  // namespace
