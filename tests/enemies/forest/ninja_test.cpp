/*
 * Exercises the forest ninja through ForestRun ticks on flat ground at y 208. It covers how spawn
 * flags pick hidden or standing, the leaf shake and drop, and the delayed straight star throw with
 * its cap of eight shots. It also covers the aimed throw at a jump's top, the random jump
 * fraction, knock-back and death. NinjaRun leaves activate() to each test, so tests that skip it
 * set state and fields by hand before ticking.
 */
#include <gtest/gtest.h>

#include "enemies/forest/forest.hpp"

#include "forest_run.hpp"

namespace {

using play::objects::Projectile;
using forest_test::ForestRun;
namespace fr = enemies::forest;

// The preset's ninja: wakes within 100 px, shakes leaves 3 times on ticks
// that are multiples of 4, throws straight 20 ticks after it sees the player
// (40 for round 6's spawns) at 3 px a tick, from (±8, -20 - 4): the round-2
// rider's muzzle.
struct NinjaRun : ForestRun {
    // The expected numbers below put the ninja at x 300, y 200, so the throw origins sit 8 px
    // either side of it and 24 px above.
    NinjaRun() : ForestRun(fr::NINJA) {
        camera_x = 100;
        camera_y = 0;
        player_y = 200;
        terrain.fill(0, 208, 2048, 32, 1);
    }
};

// Flags 0 hide it in state 1. Flags 0x0010 and 0x4011, which share bit 0x0010, start it standing
// in state 2. Frame 808 is set in every case.
TEST(ForestNinja, ActivationHidesItUnlessTheSpawnStartsItStanding) {
    for (const auto& [flags, state] : {std::pair{0x0000, 1}, std::pair{0x0010, 2}, std::pair{0x4011, 2}}) {
        NinjaRun r;
        r.spawn.flags = static_cast<std::uint16_t>(flags);
        r.activate();
        EXPECT_EQ(r.o.state, state) << flags;
        EXPECT_EQ(r.o.mapping, 808);
    }
}

// With the ninja at x 300, a player at 401 stays out of reach for 8 ticks, and 399 wakes it with
// three shakes in timer_b. Each shake adds one kind-9 effect before it falls in state 5, moving
// half a pixel a tick sideways with gravity 0x3000.
TEST(ForestNinja, HiddenItShakesLeavesThenDrops) {
    NinjaRun r;
    r.activate();
    r.player_x = 401;  // just out of reach
    r.ticks(8);
    EXPECT_EQ(r.o.sub_state, 0);
    r.player_x = 399;
    r.tick();
    EXPECT_EQ(r.o.timer_b, 3);
    int leaves = 0;
    while (r.o.state == 1) {
        r.tick();
        leaves = static_cast<int>(r.h.effects.size());
    }
    EXPECT_EQ(leaves, 3);
    for (const auto& e : r.h.effects) EXPECT_EQ(e.kind, 9);
    EXPECT_EQ(r.o.state, 5);
    EXPECT_EQ(r.o.mapping, 807);
    EXPECT_EQ(r.o.vx, 0x8000);
    EXPECT_EQ(r.o.ay, 0x3000);
}

// The first tick sees the player and loads the delay into flash_timer: 20, or 40 when the spawn's
// address is in round6_sources. No star exists after delay ticks and one appears on the next. It
// steps 3 px a tick toward the player with zero velocity and plays SOUND_B.
TEST(ForestNinja, StraightThrowAfterTheDelayAlongTheGround) {
    struct Case {
        std::int32_t player_x;
        bool round6;
        int delay;
        std::int32_t step, origin_x, origin_y;
    };
    for (const Case& c : {Case{350, false, 20, 3, 292, 176}, Case{250, false, 20, -3, 308, 176},
                          Case{350, true, 40, 3, 292, 176}}) {
        NinjaRun r;
        // This address is the key that round6_sources is matched against.
        r.spawn.address = 0x123458;
        fr::Forest changed = forest_test::preset_forest();
        if (c.round6) changed.round6_sources = {r.spawn.address};
        // The run reads this modified copy, which lives for the whole loop iteration that uses it.
        r.forest = &changed;
        r.o.y = 200;
        r.player_x = c.player_x;
        r.tick();  // sees the player
        EXPECT_EQ(r.o.flash_timer, c.delay);
        r.ticks(c.delay);
        EXPECT_TRUE(r.h.projectiles.empty());
        r.tick();
        ASSERT_EQ(r.h.projectiles.size(), 1u) << c.player_x;
        const Projectile& p = r.h.projectiles[0];
        EXPECT_EQ(p.step_x, c.step);
        EXPECT_EQ(p.vx, 0);
        EXPECT_EQ(p.vy, 0);
        EXPECT_EQ(p.x, c.origin_x);
        EXPECT_EQ(p.y, c.origin_y);
        EXPECT_EQ(p.mapping, fr::STAR_MAPPING);
        EXPECT_EQ(p.contact_damage, forest_test::SHOT_DAMAGE);
        EXPECT_EQ(p.hostile, 1);
        EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{forest_test::SOUND_B}));
        EXPECT_EQ(r.o.state, 3);
        EXPECT_EQ(r.o.mapping, 800);
        // Then the after-throw pose, a crouch and the jump.
        r.ticks(6);
        EXPECT_EQ(r.o.mapping, 801);
        r.until_state(4);
        EXPECT_EQ(r.o.mapping, 804);
        r.until_state(5);
        EXPECT_EQ(r.o.timer_b, 1);
        EXPECT_EQ(r.o.vy, static_cast<std::int32_t>(0xFFFC0000u) + 0x3000);  // the player is not above it
    }
}

// Eight shots already out block the throw. After 22 ticks, past the 20-tick delay, there is no new
// shot and no sound, yet the ninja still moves on to state 3.
TEST(ForestNinja, NoShotAndNoSoundWhenEightShotsAreOut) {
    NinjaRun r;
    r.player_x = 350;
    r.h.projectiles.assign(8, Projectile::enemy_shot());
    r.ticks(22);
    EXPECT_EQ(r.h.projectiles.size(), 8u);
    EXPECT_TRUE(r.h.sounds.empty());
    EXPECT_EQ(r.o.state, 3);
}

// At the top of a jump (timer_b 1 and a small upward vy) it aims at the player with 3 px
// components. Straight up gives (0, -3), the diagonals give (±3, ±3), and the flatter (-80, 40)
// gives (-3, 1.5). step_x stays 0, and it moves to state 3 with frame 802.
TEST(ForestNinja, AimedThrowAtTheTopOfAJump) {
    struct Case {
        std::int32_t dx, dy;
        std::int32_t vx, vy;
    };
    for (const Case& c : {Case{0, -80, 0, -0x30000}, Case{60, -60, 0x30000, -0x30000}, Case{-50, 50, -0x30000, 0x30000},
                          Case{-80, 40, -0x30000, 3 * 0x8000}}) {
        NinjaRun r;
        r.o.state = 5;
        r.o.timer_b = 1;
        r.o.y = 100;
        r.o.vy = -0x1000;
        r.player_x = r.o.x + c.dx;
        // The point it throws from is where the integration leaves it.
        r.player_y = 100 + c.dy;
        r.tick();
        ASSERT_EQ(r.h.projectiles.size(), 1u) << c.dx << "," << c.dy;
        const Projectile& p = r.h.projectiles[0];
        EXPECT_EQ(p.vx, c.vx) << c.dx << "," << c.dy;
        EXPECT_EQ(p.vy, c.vy) << c.dx << "," << c.dy;
        EXPECT_EQ(p.step_x, 0);
        EXPECT_EQ(r.o.state, 3);
        EXPECT_EQ(r.o.timer_b, 1);
        EXPECT_EQ(r.o.mapping, 802);
    }
}

// With flag 0x0001, a crouch ending in state 4 jumps with one random draw. The state 100 becomes 5
// × 100 + 1 = 501, which is the fraction of a -6 px vy that then takes gravity 0x3000 once.
TEST(ForestNinja, RandomJumpsTakeTheirFractionFromTheRandomState) {
    NinjaRun r;
    r.spawn.flags = 0x0001;
    r.o.state = 4;
    r.o.sub_state = 1;
    r.o.flash_timer = 1;
    r.h.random = 100;
    r.tick();
    EXPECT_EQ(r.h.random, 501);
    EXPECT_EQ(r.o.vy, static_cast<std::int32_t>(0xFFFA0000u | 501u) + 0x3000);
    EXPECT_EQ(r.o.state, 5);
}

// Hurt with the player on its left at 250, it saves home_y 200 and is pushed right at 1.5 px a
// tick, already 1 px on at x 301. It is pushed up at -3 px plus gravity 0x2000 and shows a kind-5
// spark. It then lands back on y 208 standing, with flash_timer 20.
TEST(ForestNinja, HurtItIsKnockedBackAndLandsStanding) {
    NinjaRun r;
    r.o.state = 2;
    r.player_x = 250;
    r.o.hit_result = play::objects::HIT_HURT;
    r.tick();
    EXPECT_EQ(r.o.state, 6);
    EXPECT_EQ(r.o.mapping, 805);
    EXPECT_EQ(r.o.home_y, 200);
    EXPECT_EQ(r.o.vx, 0x18000);  // away from the player on its left
    EXPECT_EQ(r.o.vy, static_cast<std::int32_t>(0xFFFD0000u) + 0x2000);
    EXPECT_EQ(r.o.x, 301);
    ASSERT_EQ(r.h.effects.size(), 1u);
    EXPECT_EQ(r.h.effects[0].kind, 5);  // the small spark
    r.until_state(2);
    EXPECT_EQ(r.o.y, 208);
    EXPECT_EQ(r.o.timer_b, 1);
    EXPECT_EQ(r.o.flash_timer, 20);
}

// Killed with the player to its right, it is thrown left at 1.5 px a tick with a kind-6 spark and
// stays live until it lands. The loop is capped at 200 ticks, and the last effects and sound are
// the explosion's.
TEST(ForestNinja, KilledItFliesOffAndExplodesOnLanding) {
    NinjaRun r;
    r.player_x = 350;
    r.kill();
    r.tick();
    EXPECT_EQ(r.o.vx, -0x18000);
    ASSERT_EQ(r.h.effects.size(), 1u);
    EXPECT_EQ(r.h.effects[0].kind, 6);  // the large spark
    EXPECT_TRUE(r.o.live());
    int t = 0;
    while (r.o.live() && t++ < 200) r.tick();
    EXPECT_FALSE(r.o.live());
    EXPECT_GE(r.o.y, 208);
    EXPECT_GT(r.h.effects.size(), 1u);
    EXPECT_EQ(r.h.effects.back().kind, 1);  // explosion pieces
    EXPECT_EQ(r.h.sounds.back(), r.h.shared.explosion.sound);
}

}  // namespace
