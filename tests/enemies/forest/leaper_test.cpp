/*
 * Drives the forest leaping enemy through ForestRun ticks: waking and dropping from hiding, the
 * leap that takes three random draws, its air frames, leaving once it strays from home, and
 * knock-back. Each test builds a fresh LeaperRun and may set the object's fields by hand to start
 * in a given state. It then ticks and checks state, mapping, motion and the effects raised.
 */
#include <gtest/gtest.h>

#include "enemies/forest/forest.hpp"

#include "forest_run.hpp"

namespace {

using forest_test::ForestRun;
namespace fr = enemies::forest;

// The preset's leaping enemy: wakes within 80 px, shakes leaves twice, drops
// at 1 px a tick, crouches 7 ticks after landing, leaps at 2 px a tick and
// -7 px a tick up; leaves once 96 px left or 128 px right of home.
struct LeaperRun : ForestRun {
    // Home is (300, 100), the camera is at 100 and the ground is solid from y 208 down. activate()
    // runs here, so every run starts hidden in state 1 with mapping 820.
    LeaperRun() : ForestRun(fr::LEAPER, 300, 100) {
        camera_x = 100;
        terrain.fill(0, 208, 2048, 32, 1);
        activate();
    }
};

// The wake test is strict. At 380 the player is exactly 80 px right of x 300, and it stays asleep.
// At 379 it wakes with a shake count of 2 in timer_b, and the drop starts at 1 px a tick with
// gravity 0x2000 in 16.16 fixed point.
TEST(ForestLeaper, HiddenItDropsOnceThePlayerComesNear) {
    LeaperRun r;
    EXPECT_EQ(r.o.state, 1);
    EXPECT_EQ(r.o.mapping, 820);
    r.player_x = 380;
    r.tick();
    EXPECT_EQ(r.o.sub_state, 0);
    r.player_x = 379;
    r.tick();
    EXPECT_EQ(r.o.timer_b, 2);
    r.until_state(5);
    EXPECT_EQ(r.h.effects.size(), 2u);
    EXPECT_EQ(r.o.facing, 1);
    EXPECT_EQ(r.o.vy, 0x10000);
    EXPECT_EQ(r.o.ay, 0x2000);
    // It falls to the ground and crouches.
    r.until_state(2);
    // Rounded down to its 16-pixel row once the probe 4 px below found ground.
    EXPECT_EQ(r.o.y & 15, 0);
    EXPECT_GE(r.o.y, 192);
    EXPECT_EQ(r.o.mapping, 821);
    EXPECT_EQ(r.o.flash_timer, 7);
}

// The random state steps as r = 5r + 1 (mod 65536), so from 1000 the draws are 5001, 25006 and
// 59495 (0xE867). The leap puts 5001 in vx's fraction and 25006 in vy's. It puts 0xE867 & 0x0F00 =
// 0x0800 into ay, giving 0x2800, which vy has already taken once.
TEST(ForestLeaper, LeapsWithThreeRandomDraws) {
    for (const auto& [player_x, sign] : {std::pair{400, 1}, std::pair{200, -1}}) {
        LeaperRun r;
        r.o.state = 2;
        r.o.y = 192;
        // A crouch timer of 1 runs out on this tick, so the leap happens now.
        r.o.flash_timer = 1;
        r.player_x = player_x;
        const std::uint16_t s = 1000;
        r.h.random = s;
        r.tick();
        const auto s1 = static_cast<std::uint16_t>(5 * s + 1);
        const auto s2 = static_cast<std::uint16_t>(25 * s + 6);
        const auto s3 = static_cast<std::uint16_t>(125 * s + 31);
        EXPECT_EQ(r.h.random, s3);
        EXPECT_EQ(r.o.state, 5);
        EXPECT_EQ(r.o.vx, static_cast<std::int32_t>(static_cast<std::uint32_t>(2 * sign) << 16 | s1));
        EXPECT_EQ(r.o.ay, 0x2000 | (s3 & 0x0F00));
        EXPECT_EQ(r.o.vy, static_cast<std::int32_t>(0xFFF90000u | s2) + r.o.ay);
        EXPECT_EQ(r.o.mapping, 820);
    }
}

// The frame follows vertical speed: at -2 px a tick it still shows the rising frame 820, and
// anything slower shows 822. With vy and ay zeroed it hangs at the top, where timer_b counts the
// ticks and the frame moves from 825 to 823 by a count of 12.
TEST(ForestLeaper, RisingAndFallingFrames) {
    LeaperRun r;
    r.o.state = 5;
    r.o.vy = -0x20000;
    r.tick();
    EXPECT_EQ(r.o.mapping, 820);
    r.o.vy = -0x1FFFF;
    r.tick();
    EXPECT_EQ(r.o.mapping, 822);
    r.o.vy = 0;
    r.o.ay = 0;
    r.tick();
    EXPECT_EQ(r.o.mapping, 825);
    r.ticks(11);
    EXPECT_EQ(r.o.timer_b, 12);
    EXPECT_EQ(r.o.mapping, 823);
}

// Home x is 300, so it leaves at 128 px right or 96 px left and stays at 127 and 95. On leaving it
// hops up at -4 px a tick, ends in state 7 and leaves eight kind-10 puffs, the first 32 px above
// it.
TEST(ForestLeaper, LeavesWithAPoofOnceItHasStrayedFromHome) {
    struct Case {
        std::int32_t x;
        bool leaves;
    };
    for (const Case& c : {Case{300 + 127, false}, Case{300 + 128, true}, Case{300 - 95, false}, Case{300 - 96, true}}) {
        LeaperRun r;
        r.o.state = 5;
        r.o.x = c.x;
        r.o.y = 204;  // the probe reaches the ground
        r.o.vy = 0x10000;
        r.tick();
        ASSERT_EQ(r.o.state, c.leaves ? 4 : 2) << c.x;
        if (!c.leaves) continue;
        EXPECT_EQ(r.o.mapping, 822);
        EXPECT_EQ(r.o.vy, static_cast<std::int32_t>(0xFFFC0000u));
        r.until_state(7);
        EXPECT_FALSE(r.o.live());
        ASSERT_EQ(r.h.effects.size(), 8u);  // the poof's eight puffs
        EXPECT_EQ(r.h.effects[0].kind, 10);
        EXPECT_EQ(r.h.effects[0].y, r.o.y - 32);
    }
}

// A hurt sets state 6 and frame 824 and takes vx and ay from the shared launch values. On landing
// it crouches for 11 ticks with vx cleared.
TEST(ForestLeaper, KnockedBackWithTheSharedLaunch) {
    LeaperRun r;
    r.o.state = 2;
    r.o.y = 192;
    r.player_x = 250;
    r.o.hit_result = play::objects::HIT_HURT;
    r.tick();
    const auto& launch = r.h.shared.launch;
    EXPECT_EQ(r.o.state, 6);
    EXPECT_EQ(r.o.mapping, 824);
    EXPECT_EQ(r.o.vx, launch.long_c);
    EXPECT_EQ(r.o.ay, launch.word_b);
    r.until_state(2);
    EXPECT_EQ(r.o.mapping, 821);
    EXPECT_EQ(r.o.flash_timer, 11);
    EXPECT_EQ(r.o.vx, 0);
}

}  // namespace
