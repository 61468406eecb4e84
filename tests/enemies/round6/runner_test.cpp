#include "enemies/round6/runner.hpp"

#include <gtest/gtest.h>

#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"
#include "support/enemies/preset_kind.hpp"

namespace {

using play::objects::Enemy;
using play::objects::Projectile;
using enemies::round6::runner::Runner;

// The preset's runner: runs at 2 px a tick (run cycle 1110..1115), enters at
// camera x - 16, + 336 or + 160; slashes within 40 px ((1116, 3), (1117, 2,
// blade), (1118, 4)), leaps within 80 (-4 px | random, gaps -3, walls -6,
// gravity $3000, 1.5 px across), same level within 24 px; timers: slash lead
// 4, after the slash 12, look lead 6, look wait 20, jump 3, landing 5; jump
// 1121, on the player 1130, death 1132, blade 1131 living 8 ticks, damage 6;
// killed in routine 64.
const Runner& runner() { return support::enemies::preset_kind<Runner>(); }

struct RunnerRun : support::enemies::KindRun {
    RunnerRun() : KindRun(runner(), 0, 57) {
        camera_x = 100;
        player_x = 300;
        player_y = 160;
        terrain.fill(0, 160, 512, 64, 1);
    }
};

TEST(Round6Runner, DropsInAtTheViewEdgeOntoTheFloorAndRunsAtThePlayer) {
    struct Case {
        std::uint16_t flags;
        std::uint16_t random;
        std::int32_t x;
    };
    // Bit 1 adds 1 - bit 0 of the random state.
    for (const Case& c : {Case{0, 0, 84}, Case{1, 0, 436}, Case{2, 0, 436}, Case{2, 1, 84}, Case{3, 0, 260}}) {
        RunnerRun r;
        r.spawn.flags = c.flags;
        r.h.random = c.random;
        r.tick();
        EXPECT_EQ(r.o.x - r.o.vx / 0x10000, c.x) << c.flags << " " << c.random;
        EXPECT_EQ(r.updated_y, 160);
        EXPECT_EQ(r.o.routine, Runner::RUN);
        EXPECT_EQ(r.o.facing, r.player_x >= c.x ? 1 : 0);
        EXPECT_EQ(r.o.work[5], r.player_x < c.x ? -0x20000 : 0x20000);
        EXPECT_EQ(r.o.work[1], r.player_x >= c.x ? (r.player_x - c.x) & 0x7FFF
                                                  : static_cast<std::int32_t>(static_cast<std::uint32_t>(c.x - r.player_x) | 0xFFFF8000u));
    }
    // No floor within 64 probes: it stays where the probes ended.
    RunnerRun r;
    r.terrain = support::GridTerrain(512, 1024);
    r.tick();
    EXPECT_EQ(r.updated_y, 56 + 64 * 8);
}

TEST(Round6Runner, SlashesThePlayerOnItsLevelThenRunsAway) {
    RunnerRun r;
    r.h.random = 1;  // style 0: slash
    r.tick();
    ASSERT_EQ(r.o.work[4], 0);
    r.o.x = 270;
    std::vector<std::uint16_t> mappings;
    int blade_at = -1;
    for (int t = 0; t < 60; ++t) {
        r.tick();
        mappings.push_back(r.o.mapping);
        if (blade_at < 0 && !r.h.projectiles.empty()) blade_at = t;
        if (r.o.routine == Runner::RUN && t > 2) break;
    }
    EXPECT_EQ(r.o.routine, Runner::RUN);
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    const Projectile& p = r.h.projectiles[0];
    EXPECT_EQ(p.mapping, 1131);
    EXPECT_EQ(p.contact_damage, 6);
    EXPECT_EQ(p.lifetime, 8);
    EXPECT_EQ(p.art_word, 0x2300);
    EXPECT_EQ(p.vx, -1);  // facing: mirrored
    EXPECT_EQ(p.fx, 1);
    EXPECT_EQ(p.pass_through, 1);
    EXPECT_FALSE(p.owner);
    // Lead 4, then the three entries (3 + 1, 2 + 1, 4 + 1 ticks).
    EXPECT_EQ(blade_at, 9);
    // Away from the player on its right.
    EXPECT_EQ(r.o.facing, 0);
    EXPECT_EQ(r.o.vx, -0x20000);
}

TEST(Round6Runner, LeapsOnThePlayerAndLandsWithTheMappingTheFallEarned) {
    for (const bool touch : {true, false}) {
        RunnerRun r;
        r.h.mappings[1] = combat::mapping::Mapping{{}, 0, -16, 8, 16};
        r.h.mappings[1123] = combat::mapping::Mapping{{}, 0, -8, 8, 8};
        r.tick();
        r.o.routine = Runner::FALLING;
        r.o.mapping = 1123;
        r.o.x = 250;
        r.o.y = 120;
        r.o.vx = 0;
        r.o.vy = 0x10000;
        r.o.ay = 0;
        r.player_x = touch ? 250 : 400;
        r.player_y = 160;
        r.until(Runner::LANDED, 100);
        EXPECT_EQ(r.o.routine, Runner::LANDED);
        EXPECT_EQ(r.o.mapping, touch ? 1130 : 1121);
        EXPECT_EQ(r.o.y, 160);
        EXPECT_EQ(r.o.work[2], 5);
    }
}

TEST(Round6Runner, LeapsAGapWithTheGapSpeed) {
    RunnerRun r;
    r.tick();
    r.terrain = support::GridTerrain(512, 512);
    r.terrain.fill(0, 160, 80, 64, 1);  // the floor ends before its probe
    r.o.x = 100;
    r.o.y = 160;
    r.o.routine = Runner::RUN;
    r.o.facing = 1;
    r.o.work[5] = -0x20000;
    r.tick();
    EXPECT_EQ(r.o.routine, Runner::RISING);
    EXPECT_EQ(r.o.mapping, 1121);
    EXPECT_EQ(r.o.vy, -0x30000 + 0x3000);
    EXPECT_EQ(r.o.vx, -0x18000);
    EXPECT_EQ(r.o.work[4], 2);
}

TEST(Round6Runner, LooksAroundWhenThePlayerIsOnAnotherLevel) {
    RunnerRun r;
    r.player_x = 0;  // left of the entry, beyond leaping reach: work[1] negative
    r.tick();
    ASSERT_LT(r.o.work[1], 0);
    r.player_y = 100;
    r.tick();
    EXPECT_EQ(r.o.routine, Runner::LOOK);
    EXPECT_EQ(r.o.work[1], 20);
    r.tick();
    EXPECT_EQ(r.o.routine, Runner::LOOK_LEAD);
    EXPECT_EQ(r.o.mapping, 1119);
    EXPECT_EQ(r.o.vx, 0);
    // Back on its level, it runs again.
    r.ticks(8);
    r.player_y = 160;
    r.tick();
    EXPECT_EQ(r.o.routine, Runner::RUN);
    EXPECT_EQ(r.o.vx, r.o.work[5]);
}

TEST(Round6Runner, AHitSendsItBackToTheStartAndAKillThrowsItUp) {
    RunnerRun r;
    r.tick();
    r.o.hit_result = play::objects::HIT_HURT;
    r.o.sparks = 0;
    r.tick();
    EXPECT_EQ(r.o.routine, Runner::RUN);  // routine 0 ran again
    r.o.hit_result = play::objects::HIT_KILLED;
    r.tick();
    EXPECT_EQ(r.o.routine, 68);
    EXPECT_EQ(r.o.mapping, 1132);
    EXPECT_EQ(r.o.vy, -0x40000 + 0x2800);
    r.until(0xFFFF, 200);
    EXPECT_FALSE(r.o.live());
}

}  // namespace
