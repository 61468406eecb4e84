/*
 * Tests three shared round-7 helpers: runs, which folds a word list into (word, ticks) frames;
 * bursts, which spawns two fragment effects from the random state and the sine table; and animate,
 * which steps a motion forward and emits effects placed along its path. The expected values are
 * rebuilt here with the same 16-bit arithmetic, so they follow the generator's steps exactly.
 */
#include "enemies/round7/common.hpp"

#include <gtest/gtest.h>

#include "support/enemies/enemy_harness.hpp"

namespace {

using play::objects::Effect;
using enemies::round7::Frame;
using enemies::round7::Frames;

// Each run's tick count is its length times step: three 5s at step 2 give {5, 6}, and a later 5
// starts a new run.
TEST(Round7Runs, MergesConsecutiveEqualWordsOnly) {
    struct Case {
        std::vector<std::uint16_t> words;
        std::uint16_t step;
        Frames expected;
    };
    const Case cases[] = {
        {{5, 5, 5, 9, 5}, 2, {{5, 6}, {9, 2}, {5, 2}}},
        {{}, 3, {}},
        {{7}, 1, {{7, 1}}},
        // The tick count wraps at 16 bits.
        {{1, 1}, 0x8000, {{1, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enemies::round7::runs(c.words, c.step), c.expected);
}

// Each fragment takes two generator steps, 125r + 31 and then 5r + 1, for four steps in all.
TEST(Round7Bursts, TwoFragmentsAndFourRandomSteps) {
    support::enemies::CtxHarness h;
    h.random = 0x1234;
    auto ctx = h.ctx();
    play::objects::Enemy o;
    o.x = 500;
    o.y = 300;
    enemies::round7::bursts(ctx, o, 10, -20);

    std::uint16_t r = 0x1234;
    const std::uint16_t r0 = r;
    r = static_cast<std::uint16_t>(125u * r + 31u);
    r = static_cast<std::uint16_t>(5u * r + 1u);
    const std::uint16_t r1 = r;
    r = static_cast<std::uint16_t>(125u * r + 31u);
    r = static_cast<std::uint16_t>(5u * r + 1u);
    EXPECT_EQ(h.random, r);

    ASSERT_EQ(h.effects.size(), 2u);
    const std::uint16_t firsts[] = {r0, r1};
    for (std::size_t i = 0; i < 2; ++i) {
        const Effect& e = h.effects[i];
        const std::uint16_t ri = firsts[i];
        EXPECT_EQ(e.kind, 1);
        // The x offset is -31 plus a value from 0 to 63 around o.x + 10; the y offset is -20 plus
        // 0 to 31.
        EXPECT_EQ(e.x, 500 + 10 - 31 + static_cast<std::int32_t>((5u * ri + 1u) & 0x3Fu)) << i;
        EXPECT_EQ(e.y, 300 - 20 + static_cast<std::int32_t>((25u * ri + 6u) & 0x1Fu)) << i;
        EXPECT_EQ(e.art_word, static_cast<std::int16_t>(-0x8000));
        EXPECT_EQ(e.priority, 1);
        // The low bit of the fragment's random value picks a divisor of 2 or 3.
        EXPECT_EQ(e.frame_divisor, 2u | (ri & 1u));
        EXPECT_EQ(e.layer, 1);
        EXPECT_EQ(e.alive, 1);
    }
    // The first fragment's angle is odd by 2: its sine is entry k | 2.
    const std::uint32_t k0 = static_cast<std::uint16_t>(125u * r0 + 31u) & 0x3E0u;
    // The sine index is (125r + 31) & 0x3E0, a multiple of 32.
    EXPECT_EQ(h.effects[0].vy, 8 * h.shared.sine.values[k0 | 2u]);
    const std::uint32_t k1 = static_cast<std::uint16_t>(125u * r1 + 31u) & 0x3E0u;
    EXPECT_EQ(h.effects[1].vy, 8 * h.shared.sine.values[k1]);
    // Adding 256 before masking shifts the index by a quarter of 1024 entries for the cosine; 8u +
    // 2(u >> 2) scales it by about 8.5.
    const std::int32_t u1 = h.shared.sine.values[(k1 + 256u) & 0x3E0u];
    EXPECT_EQ(h.effects[1].vx, 8 * u1 + 2 * (u1 >> 2));
}

TEST(Round7Animate, EffectsFollowTheFramesAlongThePath) {
    support::enemies::CtxHarness h;
    auto ctx = h.ctx();
    enemies::round7::Motion m;
    m.vx = 0x10000;
    m.ay = 0x10000;
    const Frame frames[] = {{10, 4}, {11, 0}, {12, 2}};
    // The frame {11, 0} yields no effect, so three frames give two effects.
    enemies::round7::animate(ctx, 100, 50, m, 0x2345, 3, frames, 5);
    ASSERT_EQ(h.effects.size(), 2u);

    const Effect& a = h.effects[0];
    EXPECT_EQ(a.kind, 12);
    EXPECT_EQ(a.mapping, 10);
    EXPECT_EQ(a.delay, 4);
    EXPECT_EQ(a.count, 4);
    // Three steps: x + 3, y + 1 + 2 + 3, vy 3.
    EXPECT_EQ(a.x, 103);
    EXPECT_EQ(a.y, 56);
    EXPECT_EQ(a.vy, 0x30000);
    EXPECT_EQ(a.vx, 0x10000);
    EXPECT_EQ(a.ay, 0x10000);
    EXPECT_EQ(a.art_word, 0x2345);
    EXPECT_EQ(a.blinks, 5);
    EXPECT_EQ(a.stage, 0);

    const Effect& b = h.effects[1];
    EXPECT_EQ(b.mapping, 12);
    // The second effect starts after seven steps: x 100 + 7, y 50 + 28 and vy 7 px.
    EXPECT_EQ(b.delay, 8);
    EXPECT_EQ(b.count, 2);
    // Seven steps: x + 7, y + 28, vy 7.
    EXPECT_EQ(b.x, 107);
    EXPECT_EQ(b.y, 78);
    EXPECT_EQ(b.vy, 0x70000);
}

}  // namespace
