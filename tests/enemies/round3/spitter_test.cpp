/*
 * Tests the round-3 spitter kind in a KindRun harness, using a copy of the preset so each test can
 * change fields. The cases cover its lunge and frame sequence, the blob it spits with its cap on
 * enemy shots, hits that land only in the wind-up, the explosion, and the bubble effects whose
 * positions and velocities come from the harness's random values and sine table.
 */
#include "enemies/round3/spitter.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/cart/enemy_presets/round3.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"

namespace {

using play::objects::Enemy;
using enemies::round3::spitter::Spitter;

// The preset's spitter: wakes within 128 px, lunges at 1.5 px a tick slowing
// by 1/16; frames: a plain one, a puff of three bubbles, a spit holding 3
// ticks, a plain one.
const Spitter& spitter() { return support::enemies::round3::preset_kind<Spitter>(); }

// The run keeps its own copy of the kind in changed, so edits such as pause_mask stay within one
// test.
struct SpitterRun : support::enemies::KindRun {
    Spitter changed = spitter();

    SpitterRun() : KindRun(changed, 200, 100) { player_x = 150; }
};

TEST(Round3Spitter, LungesThenPlaysItsFrames) {
    SpitterRun r;
    r.changed.pause_mask = 0;
    r.tick();
    EXPECT_EQ(r.o.routine, Spitter::LUNGE);
    EXPECT_EQ(r.o.mapping, 870);
    r.tick();
    // The lunge starts at −1.5 px a tick. After one move, the +0x1000 acceleration has taken 1/16
    // px off it.
    EXPECT_EQ(r.o.vx, -0x18000 + 0x1000);  // the direction flag clear: to the left, after one move
    EXPECT_EQ(r.o.ax, 0x1000);
    // Until the velocity takes the acceleration's sign: 0 after 23 more moves.
    EXPECT_EQ(r.until(Spitter::PLAY), 24);
    EXPECT_EQ(r.o.vx, 0);
    // Frame 0 on tick 8, the bubbles of frame 1 on tick 16, the spit frame on 24.
    r.h.sounds.clear();
    for (int t = 0; t < 16; ++t) r.tick();
    EXPECT_EQ(r.o.mapping, 871);
    EXPECT_EQ(r.h.effects.size(), 3u);
    EXPECT_EQ(r.until(Spitter::WIND_UP), 8);
    EXPECT_EQ(r.o.mapping, 872);
    // work[1] holds the spit frame's 3-tick hold.
    EXPECT_EQ(r.o.work[1], 3);
    EXPECT_EQ(r.until(Spitter::SPIT), 5);
    EXPECT_EQ(r.o.mapping, 874);
    EXPECT_EQ(r.until(Spitter::HOLD), 3);
    EXPECT_EQ(r.o.mapping, 875);
    // One blob is launched between SPIT and HOLD.
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    EXPECT_EQ(r.until(Spitter::PLAY), 3);
    r.tick();
    EXPECT_EQ(r.until(Spitter::LUNGE), 12);  // frame 3 on tick 40, past the end on 48
    EXPECT_EQ(r.o.mapping, 873);
}

// A player left or right of x 200 decides the side: the blob starts 12 px to that side, 6 px up on
// the right or 4 px up on the left, moving 2 px a tick outward and 1 px up.
TEST(Round3Spitter, TheBlob) {
    for (const std::int32_t player_x : {150, 250}) {
        SpitterRun r;
        r.player_x = player_x;
        r.h.graphics_bases[0x98] = 0x4321;
        r.o.routine = Spitter::SPIT;
        r.o.work[2] = 0;
        r.o.work[1] = 2;
        r.tick();
        ASSERT_EQ(r.h.projectiles.size(), 1u);
        const play::objects::Projectile& p = r.h.projectiles[0];
        const bool right = player_x >= 200;
        EXPECT_EQ(p.x, right ? 212 : 188);
        EXPECT_EQ(p.y, right ? 94 : 96);
        EXPECT_EQ(p.vx, right ? 0x20000 : -0x20000);
        EXPECT_EQ(p.vy, -0x10000);
        EXPECT_EQ(p.ay, 0x2000);
        // The blob's art comes from graphics_bases entry 0x98.
        EXPECT_EQ(p.art_word, 0x4321);
        EXPECT_EQ(p.mapping, 876);
        ASSERT_TRUE(p.frame_cycle);
        EXPECT_EQ((*p.frame_cycle)[2].mapping, 877);
        EXPECT_EQ(p.contact_damage, 4);
        EXPECT_EQ(p.hostile, 1);
        EXPECT_EQ(r.o.routine, Spitter::HOLD);
        // A spit uses one hold count, taking work[1] from 2 to 1.
        EXPECT_EQ(r.o.work[1], 1);
    }
    // No more than eight enemy shots.
    SpitterRun r;
    // With eight enemy shots already present, the spit adds none.
    for (int k = 0; k < 8; ++k) r.h.projectiles.push_back(play::objects::Projectile::enemy_shot());
    r.o.routine = Spitter::SPIT;
    r.tick();
    EXPECT_EQ(r.h.projectiles.size(), 8u);
}

// Only WIND_UP takes the hit. It clears hit_result, switches to hit_routine 0x24 and does nothing
// else that tick. The next tick returns to WIND_UP with work[1] reset to 0. In every other routine
// the hurt result and the routine stay as they were.
TEST(Round3Spitter, HitsLandOnlyWhileItSpits) {
    for (const std::uint16_t routine : {Spitter::LUNGE, Spitter::LUNGING, Spitter::PLAY, Spitter::WIND_UP}) {
        SpitterRun r;
        r.o.routine = routine;
        r.o.hit_routine = 0x24;
        r.o.previous_routine = 0x04;
        r.o.work[2] = 5;
        r.o.hit_result = play::objects::HIT_HURT;
        r.tick();
        const bool taken = routine == Spitter::WIND_UP;
        EXPECT_EQ(r.o.hit_result, taken ? play::objects::HIT_NONE : play::objects::HIT_HURT) << routine;
        EXPECT_EQ(r.o.routine, taken ? 0x24 : r.o.routine) << routine;
        if (taken) {
            EXPECT_EQ(r.o.work[2], 5);  // nothing else that tick
            r.tick();
            EXPECT_EQ(r.o.routine, Spitter::WIND_UP);
            EXPECT_EQ(r.o.work[1], 0);
        }
    }
}

// A single tick of EXPLODE ends it, hides its mapping and emits effects.
TEST(Round3Spitter, Explodes) {
    SpitterRun r;
    r.o.routine = Spitter::EXPLODE;
    r.tick();
    EXPECT_FALSE(r.o.live());
    EXPECT_EQ(r.o.mapping, 0);
    EXPECT_FALSE(r.h.effects.empty());
}

TEST(Round3Spitter, Bubbles) {
    support::enemies::CtxHarness h;
    h.random = 9;
    auto ctx = h.ctx();
    spitter().bubbles.spawn(ctx, 100, 50);
    ASSERT_EQ(h.effects.size(), 3u);
    // The three values are successive steps of x → 5x + 1 from the seed 9: 46, 231, 1156.
    const auto s1 = static_cast<std::uint16_t>(5 * 9 + 1), s2 = static_cast<std::uint16_t>(25 * 9 + 6);
    const auto s3 = static_cast<std::uint16_t>(125 * 9 + 31);
    const play::objects::Effect& e = h.effects[0];
    // For the first bubble, 46 & 0xF = 14 gives x = 106, and 231 & 7 = 7 gives y = 43.
    EXPECT_EQ(e.x, 100 + (0xF & s1) - 8);
    EXPECT_EQ(e.y, 50 - (7 & s2));
    // 1156 & 0x7F = 4 gives angle 0x2C4. The cosine is read a quarter turn (256 entries) ahead in
    // the 1024-entry table, and vx is about 8.5 times it.
    const std::uint32_t a = (0x7F & s3) + 0x2C0u;
    const std::int32_t cs = h.shared.sine.values[(a + 256) & 0x3FF], sn = h.shared.sine.values[a & 0x3FF];
    EXPECT_EQ(e.vx, 8 * cs + 2 * (cs >> 2));
    EXPECT_EQ(e.vy, 8 * sn);
    EXPECT_EQ(e.ay, 0x800);
    EXPECT_EQ(e.count, 16);
    EXPECT_EQ(e.mapping, 877);
    EXPECT_EQ(e.art_word, 0x4500);
    EXPECT_EQ(e.kind, 12);
}

}  // namespace
