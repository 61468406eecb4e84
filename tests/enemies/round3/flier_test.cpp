#include "enemies/round3/flier.hpp"

#include <gtest/gtest.h>

#include "support/cart/enemy_presets/round3.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"

namespace {

using play::objects::Enemy;
using enemies::round3::flier::Flier;

// The preset's flier: wakes within 96 px, leashed at 160, returns within 64;
// chases at 2 px a tick aiming 16 px above the player; buzzes twice.
const Flier& flier() { return support::enemies::round3::preset_kind<Flier>(); }

struct FlierRun : support::enemies::KindRun {
    FlierRun() : KindRun(flier(), 200, 100) {
        player_x = 500;
        player_y = 100;
    }
};

TEST(Round3Flier, APlayerStraightAboveSteersItStraightUp) {
    FlierRun r;
    r.player_x = 200;
    r.player_y = 20;
    r.tick();
    EXPECT_EQ(r.o.routine, Flier::CHASE);
    r.ticks(8);  // the re-aim interval of 7 runs out on the eighth chasing tick
    EXPECT_EQ(r.o.ax, 0);
    EXPECT_EQ(r.o.ay, -0x1000);
}

TEST(Round3Flier, BuzzesAsManyTimesAsItsCount) {
    for (const std::int8_t count : {std::int8_t{2}, std::int8_t{0}, std::int8_t{-1}}) {
        Flier f = flier();
        f.buzz_count = count;
        FlierRun r;
        r.kind = &f;
        r.player_x = 220;
        r.ticks(60);
        EXPECT_EQ(r.h.sounds.size(), static_cast<std::size_t>(count + 1)) << int{count};
    }
}

TEST(Round3Flier, ReaimsEveryTickWithIntervalZero) {
    Flier f = flier();
    f.reaim_interval = 0;
    FlierRun r;
    r.kind = &f;
    r.player_x = 260;
    r.player_y = 100;
    r.ticks(2);
    EXPECT_EQ(r.o.ax, 0x1000);
    r.player_x = 140;
    r.tick();
    EXPECT_EQ(r.o.ax, -0x1000);
}

TEST(Round3Flier, LeashedItFliesHomeAndRests) {
    FlierRun r;
    r.player_x = 260;
    r.player_y = 100;
    r.ticks(40);
    EXPECT_GT(r.o.x, 210);
    EXPECT_LE(r.o.vx, 0x20000);
    r.player_x = 400;  // 200 px from home
    r.tick();
    EXPECT_EQ(r.o.routine, Flier::HOME);
    int t = 0;
    while (r.o.routine == Flier::HOME && t < 600) {
        r.tick();
        ++t;
        // Limited before the move adds the tick's acceleration.
        EXPECT_LE(r.o.vx, 0x11000);
        EXPECT_GE(r.o.vx, -0x11000);
    }
    EXPECT_EQ(r.o.routine, Flier::REST);
    EXPECT_EQ(r.o.mapping, 865);
    EXPECT_LT(enemies::distance(r.o.x, 200) + enemies::distance(r.o.y, 100), 4 + 2);
}

TEST(Round3Flier, VelocityLimit) {
    // A negative limit from an image: the test against the limit comes
    // first, then the one against its negation.
    Flier f = flier();
    f.chase_speed = -0x10000;
    FlierRun r;
    r.kind = &f;
    r.player_x = 220;
    r.tick();
    r.o.vx = 0x8000;
    r.o.vy = -0x30000;
    r.o.ax = r.o.ay = 0;
    r.tick();
    EXPECT_EQ(r.o.vx, -0x10000);
    EXPECT_EQ(r.o.vy, 0x10000);
}

TEST(Round3Flier, KilledItDropsAndBlasts) {
    FlierRun r;
    r.player_x = 220;
    r.ticks(3);
    r.o.hit_result = play::objects::HIT_KILLED;
    r.o.ax = 0x1234;
    r.tick();
    EXPECT_EQ(r.o.routine, Flier::FALL);
    EXPECT_EQ(r.o.mapping, 866);
    EXPECT_EQ(r.o.ax, 0x1234);
    EXPECT_EQ(r.o.ay, 0x2000);
    r.ticks(20);
    EXPECT_TRUE(r.o.live());
    const std::size_t before = r.h.effects.size();
    r.tick();
    EXPECT_FALSE(r.o.live());
    EXPECT_EQ(r.h.effects.size(), before + 3);  // the preset's small blast has three pieces
}

}  // namespace
