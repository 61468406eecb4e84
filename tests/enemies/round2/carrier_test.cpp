/*
 * Checks the round 2 `Carrier` kind loaded from its preset and its `step` state machine. The
 * routine lives in `work[3]` and a tick count in `work[4]`. Entering flaps and puffs until the
 * count runs out, then switches to gliding with the motion cleared. When the glide ends it waits
 * while the third argument is true, then drops with the launch motion until off screen. Each puff
 * is recorded as an effect in the harness.
 */
#include "enemies/round2/carrier.hpp"

#include <gtest/gtest.h>

#include "support/cart/enemy_presets/round2.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace {

using play::objects::Enemy;
using enemies::round2::riders::Carrier;

// The preset's kite: mapping 700, puffs of mapping 702 at (12, 6), jitter
// (2, 3) on odd ticks, puff speed (1, -1), a glide of 30 ticks.
const Carrier& kite() { return support::enemies::round2::preset_kind<Carrier>(); }

// The velocities and acceleration equal the preset's launch values, so a drop can be checked
// against them.
Enemy kite_object(std::int32_t routine, std::int32_t count) {
    Enemy o;
    o.x = 300;
    o.y = 60;
    o.vx = -0x20000;
    o.vy = 0x8000;
    o.ay = 0x400;
    o.work[3] = routine;
    o.work[4] = count;
    return o;
}

TEST(Round2Carrier, Loads) {
    const Carrier& c = kite();
    EXPECT_EQ(c.mapping, 700);
    EXPECT_EQ(c.launch_vx, -0x20000);
    EXPECT_EQ(c.launch_vy, 0x8000);
    EXPECT_EQ(c.gravity, 0x400);
    EXPECT_EQ(c.entry_offset, 360);
    EXPECT_EQ(c.entry_y, 40);
    EXPECT_EQ(c.glide, 30);
    EXPECT_EQ(c.puff_mapping, 702);
    EXPECT_EQ(c.puff_dx, 12);
    EXPECT_EQ(c.puff_dy, 6);
    EXPECT_EQ(c.jitter_x, 2);
    EXPECT_EQ(c.jitter_y, 3);
    EXPECT_EQ(c.puff_vx, 1);
    // `puff_vy` is a 16-bit -1. Steps scale both puff speeds by 0x10000, so 1 becomes 0x10000 and
    // 0xFFFF becomes 0xFFFF0000.
    EXPECT_EQ(c.puff_vy, 0xFFFF);
}

TEST(Round2Carrier, WithoutARoutineItIsUntouched) {
    support::enemies::CtxHarness h;
    auto ctx = h.ctx();
    Enemy o = kite_object(0, 5);
    o.flash_timer = 7;
    const Enemy before = o;
    // With routine 0, even a set `flash_timer` stays unchanged and no puff is made.
    EXPECT_EQ(kite().step(ctx, o, true), Carrier::FLYING);
    EXPECT_EQ(o, before);
    EXPECT_TRUE(h.effects.empty());
}

TEST(Round2Carrier, FlapsEveryEightTicksAndPuffs) {
    support::enemies::CtxHarness h;
    auto ctx = h.ctx();
    Enemy o = kite_object(Carrier::ENTERING, 100);
    for (int t = 1; t <= 17; ++t) {
        h.effects.clear();
        ASSERT_EQ(kite().step(ctx, o, true), Carrier::FLYING);
        // The frame changes every eight ticks: 700 for ticks 1–7, 701 for ticks 8–15, and 700
        // again for ticks 16–17.
        EXPECT_EQ(o.mapping, 700 + ((t >> 3) & 1)) << t;
        ASSERT_EQ(h.effects.size(), 1u);
        const auto& puff = h.effects[0];
        const bool odd = ((t - 1) & 1) != 0;
        EXPECT_EQ(puff.kind, 12);
        // Jitter is added on every second tick. Tick 2 puffs at (314, 69), while tick 1 puffs at
        // (312, 66).
        EXPECT_EQ(puff.x, 300 + 12 + (odd ? 2 : 0)) << t;
        EXPECT_EQ(puff.y, 60 + 6 + (odd ? 3 : 0)) << t;
        EXPECT_EQ(puff.vx, 0x10000);
        EXPECT_EQ(puff.vy, static_cast<std::int32_t>(0xFFFF0000u));
        EXPECT_EQ(puff.count, 2u);
        EXPECT_EQ(puff.mapping, 702);
        EXPECT_EQ(puff.aside, 1);
    }
}

// A count of 0 means this is the last entering tick. It gives two unjittered puffs, a glide count
// of 29 (30 minus the tick just spent), and zeroed motion.
TEST(Round2Carrier, TheLastEnteringTickPuffsTwiceAndStartsTheGlide) {
    support::enemies::CtxHarness h;
    auto ctx = h.ctx();
    ctx.camera_x = 100;
    Enemy o = kite_object(Carrier::ENTERING, 0);
    EXPECT_EQ(kite().step(ctx, o, true), Carrier::FLYING);
    ASSERT_EQ(h.effects.size(), 2u);
    for (const auto& puff : h.effects) {
        EXPECT_EQ(puff.x, 312);
        EXPECT_EQ(puff.y, 66);
    }
    EXPECT_EQ(o.work[3], Carrier::GLIDING);
    EXPECT_EQ(o.work[4], 29);
    EXPECT_EQ(o.work[5], 258);
    EXPECT_EQ(o.work[6], 200);
    EXPECT_EQ(o.vx, 0);
    EXPECT_EQ(o.vy, 0);
    EXPECT_EQ(o.ay, 0);
}

// The wave value in `work[5]` grows by 2 on every step, glide ticks included. Two glide steps plus
// three waiting steps give 256 + 10.
TEST(Round2Carrier, GlidesWaitsAndDropsAway) {
    support::enemies::CtxHarness h;
    auto ctx = h.ctx();
    Enemy o = kite_object(Carrier::GLIDING, 1);
    o.work[5] = 256;
    o.work[6] = 200;
    EXPECT_EQ(kite().step(ctx, o, true), Carrier::FLYING);
    EXPECT_EQ(kite().step(ctx, o, true), Carrier::GLIDE_ENDED);
    EXPECT_EQ(o.work[3], Carrier::WAITING);
    // Waiting for the passenger: the wave goes on.
    for (int t = 0; t < 3; ++t) EXPECT_EQ(kite().step(ctx, o, true), Carrier::FLYING);
    EXPECT_EQ(o.work[3], Carrier::WAITING);
    EXPECT_EQ(o.work[5], 256 + 2 * 5);
    // One more wave step, then it drops.
    EXPECT_EQ(kite().step(ctx, o, false), Carrier::FLYING);
    EXPECT_EQ(o.work[5], 256 + 2 * 6);
    EXPECT_EQ(o.work[3], Carrier::DROPPING);
    EXPECT_EQ(o.vx, -0x20000);
    EXPECT_EQ(o.vy, 0x8000);
    EXPECT_EQ(o.ay, 0x400);
}

// Fifty dropping ticks never end the kite. Only `off_screen` gives `GONE`, which also clears the
// routine and mapping.
TEST(Round2Carrier, ADroppingKiteGoesOnlyOffScreen) {
    support::enemies::CtxHarness h;
    auto ctx = h.ctx();
    Enemy o = kite_object(Carrier::DROPPING, 0);
    for (int t = 0; t < 50; ++t) EXPECT_EQ(kite().step(ctx, o, false), Carrier::FLYING);
    EXPECT_NE(o.mapping, 0);
    o.off_screen = 1;
    EXPECT_EQ(kite().step(ctx, o, false), Carrier::GONE);
    EXPECT_EQ(o.work[3], 0);
    EXPECT_EQ(o.mapping, 0);
}

}  // namespace
