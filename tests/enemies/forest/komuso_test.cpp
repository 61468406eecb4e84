/*
 * Tests the komuso forest kind, ticked through ForestRun the way the run loop does it. It walks
 * one pixel on step ticks and turns at ledges and walls. It blows a dart toward the player after a
 * wind-up, then dies with a burst and a hat effect. KomusoRun places it at (300, 200) on ground
 * whose top is y 208 and activates it before every test.
 */
#include <gtest/gtest.h>

#include "enemies/forest/forest.hpp"

#include "forest_run.hpp"

namespace {

using play::objects::Projectile;
using forest_test::ForestRun;
namespace fr = enemies::forest;

// The preset's komuso: a 1-pixel step on ticks that are multiples of 8, a
// blow on multiples of 128 with a 10-tick wind-up and a 12-tick pause.
struct KomusoRun : ForestRun {
    KomusoRun() : ForestRun(fr::KOMUSO, 300, 200) {
        camera_x = 100;
        terrain.fill(0, 208, 2048, 32, 1);
        activate();
    }
};

TEST(ForestKomuso, ActivationSetsItWalkingRight) {
    KomusoRun r;
    EXPECT_EQ(r.o.state, 2);
    EXPECT_EQ(r.o.mapping, 810);
    EXPECT_EQ(r.o.extra, 0x10000);
    EXPECT_EQ(r.o.facing, 0);
}

TEST(ForestKomuso, StepsOnStepTicksAndTurnsAtLedgesAndWalls) {
    struct Case {
        const char* what;
        std::int32_t wall_x;  // a block standing on the ground, or 0
        std::int32_t ground_end;
        std::int32_t x;
        bool turns;
    };
    for (const Case& c : {Case{"open ground", 0, 2048, 300, false}, Case{"ledge", 0, 312, 300, true},
                          Case{"wall", 317, 2048, 300, true}}) {
        KomusoRun r;
        // The terrain is replaced after activation, so each case builds its own ground and
        // optional wall.
        r.terrain = support::GridTerrain(2048, 512);
        r.terrain.fill(0, 208, c.ground_end, 32, 1);
        if (c.wall_x != 0) r.terrain.fill(c.wall_x, 176, 16, 32, 1);
        // Age starts at 6 because each tick adds one first: the next tick runs age 7 and the one
        // after runs age 8, a step tick.
        r.o.age = 6;
        r.tick();  // age 7: nothing
        EXPECT_EQ(r.o.x, 300) << c.what;
        r.tick();  // age 8: a step
        EXPECT_EQ(r.o.timer_b, 1) << c.what;
        EXPECT_EQ(r.o.mapping, 811) << c.what;
        // On a turning step it stays at 300 while facing and extra flip. The ledge ends at 312 and
        // the wall starts at 317.
        EXPECT_EQ(r.o.x, c.turns ? 300 : 301) << c.what;
        EXPECT_EQ(r.o.facing, c.turns ? 1 : 0) << c.what;
        EXPECT_EQ(r.o.extra, c.turns ? -0x10000 : 0x10000) << c.what;
    }
}

TEST(ForestKomuso, BlowsASilentDartTowardThePlayer) {
    // A player at 250 turns it to facing 1 with dart step -4 from (316, 194). A player at 350
    // keeps facing 0 with step 4 from (284, 190), matching shot_origin's pairs (16, -6) and (-16,
    // -10).
    for (const auto& [player_x, facing, step, origin_x, origin_y] :
         {std::tuple{250, 1, -4, 316, 194}, std::tuple{350, 0, 4, 284, 190}}) {
        KomusoRun r;
        r.h.graphics_bases[fr::KOMUSO] = 0x4123;
        r.player_x = player_x;
        // Age 127 makes the next tick 128, a blow tick.
        r.o.age = 127;
        r.tick();
        EXPECT_EQ(r.o.state, 3);
        EXPECT_EQ(r.o.mapping, 813);
        EXPECT_EQ(r.o.facing, facing);
        // Nine more ticks leave nothing fired, and the dart appears on the tenth tick of the
        // wind-up.
        r.ticks(9);
        EXPECT_TRUE(r.h.projectiles.empty());
        r.tick();
        ASSERT_EQ(r.h.projectiles.size(), 1u);
        const Projectile& p = r.h.projectiles[0];
        EXPECT_EQ(p.step_x, step);
        EXPECT_EQ(p.x, origin_x);
        EXPECT_EQ(p.y, origin_y);
        EXPECT_EQ(p.mapping, 814);
        // The art word comes from the komuso code's graphics base, and 5 is the rules' komuso shot
        // damage.
        EXPECT_EQ(p.art_word, 0x4123);
        EXPECT_EQ(p.contact_damage, 5);
        EXPECT_TRUE(r.h.sounds.empty());
        // The pause, then walking right again.
        r.ticks(12);
        EXPECT_EQ(r.o.state, 2);
        EXPECT_EQ(r.o.mapping, 810);
        EXPECT_EQ(r.o.facing, 0);
        EXPECT_EQ(r.o.extra, 0x10000);
    }
}

TEST(ForestKomuso, KilledItBurstsAndDropsItsHatOnceBelowWhereItWasHit) {
    KomusoRun r;
    r.h.graphics_bases[fr::KOMUSO] = 0x2345;
    r.player_x = 250;
    // With no terrain, it falls until it is gone, always below the y where it was hit.
    r.terrain = support::GridTerrain(2048, 512);  // nothing to land on
    r.kill();
    r.tick();
    EXPECT_EQ(r.o.home_y, 200);
    EXPECT_EQ(r.o.mapping, 816);
    EXPECT_EQ(r.o.vx, 0x10000);
    // The kill tick pushes exactly one effect; the hat comes later, placed at the final position
    // plus the shared hat offsets.
    const std::size_t spark = r.h.effects.size();
    EXPECT_EQ(spark, 1u);
    int t = 0;
    while (r.o.live() && t++ < 200) r.tick();
    EXPECT_FALSE(r.o.live());
    EXPECT_GT(r.o.y, 200);
    ASSERT_GT(r.h.effects.size(), spark + 1);
    const auto& hat = r.h.effects.back();
    const auto& s = r.h.shared;
    EXPECT_EQ(hat.kind, 4);
    EXPECT_EQ(hat.x, r.o.x + s.hat_dx);
    EXPECT_EQ(hat.y, r.o.y + s.hat_dy);
    EXPECT_EQ(hat.vx, 0x8000);
    EXPECT_EQ(hat.vy, s.hat_vy);
    EXPECT_EQ(hat.count, s.hat_life);
    EXPECT_EQ(hat.mapping, s.hat_mapping);
    EXPECT_EQ(hat.art_word, 0x2345);
    EXPECT_EQ(hat.layer, 1);
    EXPECT_EQ(r.h.sounds.back(), s.burst_sound);
}

}  // namespace
