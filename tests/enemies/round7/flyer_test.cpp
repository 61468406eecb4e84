#include "enemies/round7/flyer.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/cart/cartridge.hpp"
#include "support/enemies/kind_run.hpp"

namespace {

using play::objects::Effect;
using play::objects::Projectile;
using enemies::round7::flyer::Flyer;

// The preset's flyer: mapping 1360, wreck 1362; held 32 above the view,
// drops 4 px a tick when the player is within 48, brakes (ay -0x4000) 64
// above the player and rises 1 px a tick back to that height; pass margin
// 40; glide ay 0x400, vx 1.5; passes at 2 px a tick for 24 ticks in the band
// 48 to 64 above the player; swoops from vy 2 with ax -+0x1000, ay -0x1000,
// vx limits 0xFFFD and 3; shots of mapping 1365 at (3, 2) px, damage 7,
// sound 49; the wreck sinks at 0.5 px from sway index 32, smokes every 6
// ticks, 10 on the ground, where it lies 40 ticks. Its sway is the boss
// entry's half-turn table (first words 256 - 4 j) and the Karura's last
// turn word, -4096, at index 64.
const Flyer& flyer() {
    static const Flyer f = *Flyer::read(support::preset_image("enemy-data"));
    return f;
}

struct FlyerRun : support::enemies::KindRun {
    FlyerRun() : KindRun(flyer(), 200, 0) { player_y = 200; }
    void attack(std::int32_t y, std::int32_t player_x_) {
        o.routine = 16;
        o.y = y;
        player_x = player_x_;
        tick();
    }
};

TEST(Round7Flyer, WaitsAboveTheViewUntilThePlayerComesWithinReach) {
    struct Case {
        std::int32_t player_x;
        bool drops;
    };
    // x = player_x - 48 is too far; x = player_x + 48 is near enough.
    for (const Case& c : {Case{248, false}, Case{247, true}, Case{152, true}, Case{151, false}, Case{900, false}}) {
        FlyerRun r;
        r.player_x = c.player_x;
        r.camera_y = 100;
        r.tick();
        EXPECT_EQ(r.o.routine, c.drops ? 8 : 4) << c.player_x;
        EXPECT_EQ(r.updated_y, 68) << c.player_x;
        EXPECT_EQ(r.o.mapping, 1360);
        EXPECT_EQ(r.o.kill_routine, 32);
        EXPECT_EQ(r.o.vy, c.drops ? 0x40000 : 0) << c.player_x;
    }
}

TEST(Round7Flyer, DropsBrakesAndRisesToItsHeightAboveThePlayer) {
    FlyerRun r;
    r.player_x = 400;
    r.tick();
    r.camera_y = 60;
    r.player_x = 200;
    r.tick();
    ASSERT_EQ(r.o.routine, 8);
    int braked = r.until(12);
    EXPECT_GT(braked, 0);
    EXPECT_GT(r.updated_y, 136);
    EXPECT_EQ(r.o.ay, -0x4000);
    r.until(16);
    EXPECT_EQ(r.o.ay, 0);
    EXPECT_EQ(r.o.vy, -0x10000);
    r.until(20);
    EXPECT_EQ(r.updated_y, 136);
    EXPECT_EQ(r.o.vy, 0);
}

TEST(Round7Flyer, ChoosesAGlideOrASwoopByDepthAndDistance) {
    struct Case {
        std::int32_t player_x;
        std::int32_t mode;
    };
    // At y 100 the player 200 is 60 below the pass height.
    for (const Case& c : {Case{200, 8}, Case{150, 4}, Case{300, 0}, Case{260, 8}, Case{140, 4}, Case{139, 0}}) {
        FlyerRun r;
        r.attack(100, c.player_x);
        EXPECT_EQ(r.o.routine, 20) << c.player_x;
        EXPECT_EQ(r.o.work[0], c.mode) << c.player_x;
        EXPECT_EQ(r.o.work[1], 0);
    }
}

TEST(Round7Flyer, AGlideEndsWhenTheDepthReachesTheDistance) {
    struct Case {
        std::int32_t player_x;
        std::int32_t vx;
    };
    // The glide's first tick; at y 100 the depth is 60, the distance 61.
    for (const Case& c : {Case{261, 0x18000}, Case{139, -0x18000}}) {
        FlyerRun r;
        r.attack(100, c.player_x);
        r.tick();
        EXPECT_EQ(r.o.routine, 20);
        EXPECT_EQ(r.o.work[1], 1);
        EXPECT_EQ(r.o.vx, c.vx);
        EXPECT_EQ(r.o.ay, 0x400);
    }
    FlyerRun r;
    r.attack(100, 300);
    r.tick();
    // Depth and distance 59: the pass starts toward the player.
    r.player_x = r.o.x + 59;
    r.player_y = r.o.y + 40 + 59;
    r.tick();
    EXPECT_EQ(r.o.routine, 24);
    EXPECT_EQ(r.o.vx, 0x20000);
    EXPECT_EQ(r.o.vy, 0);
    EXPECT_EQ(r.o.work[0], 24);
}

TEST(Round7Flyer, ASwoopEndsWhenTheDistanceReachesTheDepth) {
    struct Case {
        std::int32_t distance;
        bool passes;
    };
    for (const Case& c : {Case{61, true}, Case{60, true}, Case{59, false}}) {
        FlyerRun r;
        r.attack(100, 150);  // a swoop left
        ASSERT_EQ(r.o.work[0], 4);
        r.player_x = 200 - c.distance;
        r.tick();
        EXPECT_EQ(r.o.routine, c.passes ? 24 : 20) << c.distance;
        EXPECT_EQ(r.o.vx, c.passes ? 0x20000 : -1 - 0x1000) << c.distance;
    }
    // Faster than its limit to the left, the whole part is held at -3.
    FlyerRun r;
    r.attack(100, 150);
    r.tick();
    r.o.vx = -0x50000;
    r.tick();
    EXPECT_EQ(r.o.routine, 20);
    EXPECT_EQ(r.o.vx, static_cast<std::int32_t>(0xFFFD0000u) - 0x1000);
}

TEST(Round7Flyer, APassFiresOneShotOnItsFirstTickThenHovers) {
    FlyerRun r;
    r.o.routine = 24;
    r.o.work[0] = 24;
    r.o.y = 200 - 50;
    r.player_x = 100;
    r.tick();
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    const Projectile& p = r.h.projectiles[0];
    EXPECT_FALSE(p.owner);
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 150);
    EXPECT_EQ(p.vx, -0x30000);
    EXPECT_EQ(p.vy, 0x20000);
    EXPECT_EQ(p.facing, 1);
    EXPECT_EQ(p.mapping, 1365);
    EXPECT_EQ(p.contact_damage, 7);
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.sound_table[49]}));
    EXPECT_EQ(r.o.mapping, 1360);
    r.ticks(22);
    EXPECT_EQ(r.h.projectiles.size(), 1u);
    EXPECT_EQ(r.o.routine, 24);
    r.tick();
    EXPECT_EQ(r.o.routine, 28);
    EXPECT_EQ(r.o.vx, 0);
    r.ticks(23);
    EXPECT_EQ(r.o.routine, 28);
    r.tick();
    EXPECT_EQ(r.o.routine, 20);
}

TEST(Round7Flyer, ARefusedOrUnheardShotIsSilent) {
    struct Case {
        int shots_before;
        std::int32_t camera_x;
    };
    for (const Case& c : {Case{8, 0}, Case{0, 201}, Case{0, 200 - 352}}) {
        FlyerRun r;
        r.o.routine = 24;
        r.o.work[0] = 24;
        r.o.y = 150;
        r.camera_x = c.camera_x;
        for (int k = 0; k < c.shots_before; ++k) r.h.projectiles.push_back(Projectile::enemy_shot());
        r.tick();
        EXPECT_TRUE(r.h.sounds.empty()) << c.camera_x;
    }
}

TEST(Round7Flyer, AWreckSwaysSinksSmokesAndBlowsUpAfterLanding) {
    FlyerRun r;
    r.player_x = 900;
    r.tick();
    r.player_x = 0;
    r.o.routine = 24;
    r.o.work[0] = 3;
    r.o.y = 100;
    r.tick();
    r.o.sparks = 0;
    r.o.hit_result = play::objects::HIT_KILLED;
    r.tick();
    EXPECT_EQ(r.o.routine, 36);
    EXPECT_EQ(r.o.mapping, 1362);
    EXPECT_EQ(r.o.vx, 0);
    EXPECT_EQ(r.o.work[1], 32);
    const std::int32_t centre = r.o.work[2];
    std::vector<std::int32_t> indexes;
    std::size_t puffs = 0;
    for (int t = 0; t < 60; ++t) {
        const std::size_t before = r.h.effects.size();
        r.tick();
        indexes.push_back(r.o.work[1]);
        const std::int32_t i = r.o.work[1];
        EXPECT_EQ(r.o.x, centre + (i == 64 ? -16 : i == 0 ? 1 : 0)) << i;
        if (r.h.effects.size() > before) ++puffs;
    }
    EXPECT_EQ(*std::min_element(indexes.begin(), indexes.end()), 0);
    EXPECT_EQ(*std::max_element(indexes.begin(), indexes.end()), 64);
    EXPECT_EQ(indexes[0], 30);
    EXPECT_EQ(puffs, 10u);
    r.terrain.fill(0, r.o.y + 1, 512, 8, 1);
    r.until(40, 10);
    ASSERT_EQ(r.o.routine, 40);
    EXPECT_EQ(r.o.vy, 0);
    r.ticks(40);
    EXPECT_EQ(r.o.routine, 44);
    EXPECT_TRUE(r.o.live());
    r.tick();
    EXPECT_FALSE(r.o.live());
}

TEST(Round7Flyer, AWreckOffTheViewBlowsUpAtOnce) {
    FlyerRun r;
    r.o.routine = 36;
    r.o.work[3] = 6;
    r.o.off_screen = 1;
    r.tick();
    EXPECT_FALSE(r.o.live());
    EXPECT_FALSE(r.h.effects.empty());
}

TEST(Round7Flyer, AHurtSendsItBackAboveTheView) {
    FlyerRun r;
    r.o.routine = 28;
    r.o.work[0] = 10;
    r.o.y = 150;
    r.player_x = 900;
    r.o.hit_result = play::objects::HIT_HURT;
    r.tick();
    EXPECT_EQ(r.o.routine, 4);
    EXPECT_EQ(r.updated_y, -32);
}

TEST(Round7Flyer, ASmokePuffShowsItsFramesOneAfterAnotherInOnePlace) {
    support::enemies::CtxHarness h;
    h.random = 100;
    auto ctx = h.ctx();
    flyer().smoke(ctx, 300, 200);
    EXPECT_EQ(h.random, 2506);
    // (5 r + 1) & 0xFF = 245: 16 * 245 >> 8 = 15; (25 r + 6) & 0xFF = 202:
    // 12 * 202 >> 8 = 9.
    const std::uint16_t mappings[] = {1370, 1371, 1372, 1373, 1374};
    const std::int32_t counts[] = {2, 3, 2, 4, 1};
    const std::uint16_t delays[] = {1, 3, 6, 8, 12};
    ASSERT_EQ(h.effects.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        const Effect& e = h.effects[k];
        EXPECT_EQ(e.kind, 12);
        EXPECT_EQ(e.x, 300 + 2 - 8 + 15);
        EXPECT_EQ(e.y, 200 - 4 - 6 + 9);
        EXPECT_EQ(e.vx, 0);
        EXPECT_EQ(e.mapping, mappings[k]);
        EXPECT_EQ(e.count, counts[k]);
        EXPECT_EQ(e.delay, delays[k]);
        EXPECT_EQ(e.art_word, 0);
    }
}

}  // namespace
