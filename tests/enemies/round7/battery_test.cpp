/*
 * Checks the preset battery kind: spawn flags set the volley and series pauses, each volley sends
 * one shot per muzzle at a fixed interval, and hurt, kill and off-screen states change its
 * routine. BatteryRun places it at (200, 120), and shot_ticks records the 1-based tick of every
 * new projectile, so tests compare firing schedules as plain lists of ticks. Routines appear as
 * raw numbers as the kind sets them: 4 after the first tick, 12 mid-volley, 16 after a volley and
 * 28 during a hurt pause.
 */
#include "enemies/round7/battery.hpp"

#include <gtest/gtest.h>

#include "support/enemies/kind_run.hpp"
#include "support/enemies/preset_kind.hpp"

namespace {

using play::objects::Projectile;
using play::objects::TrailPiece;
using enemies::round7::battery::Battery;

// The preset's battery: muzzles (-8, -4), (-4, -8), (4, -8), (8, -4); shots
// of mapping 1341 at (-3, -2) px a tick, 3 ticks apart, damage 3, sound 45,
// trail pieces (1330, 4), (1331, 2); art 0x2500, mapping 1340; a hurt pause
// of 8; the blast 4 right and 6 below it.
const Battery& battery() { return support::enemies::preset_kind<Battery>(); }

struct BatteryRun : support::enemies::KindRun {
    // Flags default to 0, the one-volley schedule.
    explicit BatteryRun(std::uint16_t flags = 0) : KindRun(battery(), 200, 120) { spawn.flags = flags; }
    // The ticks (from 1) on which shots left, over n ticks.
    std::vector<int> shot_ticks(int n) {
        std::vector<int> out;
        for (int t = 1; t <= n; ++t) {
            // Comparing sizes before and after each tick logs one entry per new shot, so several
            // shots in one tick repeat that tick.
            const std::size_t before = h.projectiles.size();
            tick();
            for (std::size_t k = before; k < h.projectiles.size(); ++k) out.push_back(t);
        }
        return out;
    }
};

TEST(Round7Battery, SpawnFlagsSetTheVolleysAndBothPauses) {
    struct Case {
        std::uint16_t flags;
        std::int32_t volley_pause, series_pause;
    };
    // Worked case: 0xF123 gives a volley pause of 2 * 0x20 + 32 = 96 and a series pause of 0x40 +
    // 64 = 128; 0x3F3 gives 512 and 256.
    for (const Case& c : {Case{0x000, 32, 64}, Case{0x3F3, 512, 256}, Case{0xF123, 2 * 0x20 + 32, 0x40 + 64}}) {
        BatteryRun r(c.flags);
        r.tick();
        EXPECT_EQ(r.o.routine, 4);
        EXPECT_EQ(r.o.work[3], c.volley_pause) << c.flags;
        EXPECT_EQ(r.o.work[4], c.series_pause) << c.flags;
        EXPECT_EQ(r.o.mapping, 1340);
        EXPECT_EQ(r.o.art_word, std::optional<std::uint16_t>{0x2500});
        EXPECT_EQ(r.o.hit_routine, 24);
        EXPECT_EQ(r.o.kill_routine, 32);
        EXPECT_TRUE(r.h.projectiles.empty());
    }
}

TEST(Round7Battery, OneVolleyASeriesWithFlagsZero) {
    // 11 + 3 + 33 + 64 = 111, so the second series opens on tick 112.
    BatteryRun r(0x000);
    // Shots 3 ticks apart from tick 2; after the last its interval, 33 ticks
    // of volley pause and 64 of series pause.
    EXPECT_EQ(r.shot_ticks(125), (std::vector<int>{2, 5, 8, 11, 112, 115, 118, 121}));
}

TEST(Round7Battery, FourVolleysASeriesWithFlags3F3) {
    BatteryRun r(0x3F3);
    // A volley pause of 512 counts 513 ticks, as 32 counts 33: 11 + 3 + 513 = 527.
    const auto ticks = r.shot_ticks(540);
    EXPECT_EQ(ticks, (std::vector<int>{2, 5, 8, 11, 527, 530, 533, 536}));
}

TEST(Round7Battery, EachMuzzleInTurnFiresATrailingShot) {
    BatteryRun r;
    r.shot_ticks(14);
    ASSERT_EQ(r.h.projectiles.size(), 4u);
    // Muzzles fire from the last to the first, so the first shot leaves from offset (8, -4) at
    // (208, 116).
    const std::int32_t at[4][2] = {{8, -4}, {4, -8}, {-4, -8}, {-8, -4}};  // muzzles 3 to 0
    for (std::size_t k = 0; k < 4; ++k) {
        const Projectile& p = r.h.projectiles[k];
        EXPECT_EQ(p.owner, 0u);
        EXPECT_EQ(p.x, 200 + at[k][0]) << k;
        EXPECT_EQ(p.y, 120 + at[k][1]) << k;
        EXPECT_EQ(p.vx, -0x30000);
        EXPECT_EQ(p.vy, -0x20000);
        EXPECT_EQ(p.facing, 1);
        EXPECT_EQ(p.mapping, 1341);
        EXPECT_EQ(p.art_word, 0x2500);
        EXPECT_EQ(p.contact_damage, 3);
        ASSERT_TRUE(p.frames);
        EXPECT_EQ(*p.frames, (std::vector<TrailPiece>{{1330, 4}, {1331, 2}}));
    }
    EXPECT_EQ(r.h.sounds, std::vector<std::uint8_t>(4, r.h.shared.sound_table[45]));
    // After the fourth shot it is in routine 16 with the volley pause of 32 loaded.
    EXPECT_EQ(r.o.routine, 16);
    EXPECT_EQ(r.o.work[0], 32);
}

TEST(Round7Battery, WithoutAnIntervalAVolleyLeavesInOneTick) {
    // A copy of the preset kind, so the shared preset keeps its interval of 3.
    Battery quick = battery();
    quick.shot_interval = 0;
    BatteryRun r;
    r.kind = &quick;
    // The pause counts from the volley's tick: 33 ticks, then 64.
    EXPECT_EQ(r.shot_ticks(110), (std::vector<int>{2, 2, 2, 2, 100, 100, 100, 100}));
}

// With eight projectiles already listed no shot is added and no sound plays, yet the shot count in
// work[1] still advances.
TEST(Round7Battery, ARefusedShotStillCountsAsFired) {
    BatteryRun r;
    r.tick();
    for (int k = 0; k < 8; ++k) r.h.projectiles.push_back(Projectile::enemy_shot());
    r.tick();
    EXPECT_EQ(r.h.projectiles.size(), 8u);
    EXPECT_TRUE(r.h.sounds.empty());
    EXPECT_EQ(r.o.work[1], 3);
    EXPECT_EQ(r.o.routine, 12);
}

// Off screen it stays in routine 4 for all 30 ticks and leaves the hurt result unhandled.
TEST(Round7Battery, OffScreenItNeitherCountsNorFires) {
    BatteryRun r;
    r.tick();
    r.o.off_screen = 1;
    r.o.hit_result = play::objects::HIT_HURT;
    EXPECT_TRUE(r.shot_ticks(30).empty());
    EXPECT_EQ(r.o.routine, 4);
    EXPECT_EQ(r.o.hit_result, play::objects::HIT_HURT);
}

TEST(Round7Battery, AHurtDuringAPauseResumesItWhereItStopped) {
    BatteryRun r;
    r.shot_ticks(15);
    ASSERT_EQ(r.o.routine, 16);
    // The pause counter is saved so the check after the hurt pause can show it was not reset.
    const std::int32_t left = r.o.work[0];
    r.o.hit_result = play::objects::HIT_HURT;
    r.tick();
    EXPECT_EQ(r.o.routine, 28);
    // Seven ticks remain in routine 28, then one more tick returns it to 16.
    EXPECT_EQ(r.o.work[5], 7);
    r.ticks(7);
    EXPECT_EQ(r.o.routine, 28);
    r.tick();
    EXPECT_EQ(r.o.routine, 16);
    EXPECT_EQ(r.o.work[0], left);
}

TEST(Round7Battery, KilledItExplodesAtOnce) {
    BatteryRun r;
    r.tick();
    r.o.sparks = 0;
    r.o.hit_result = play::objects::HIT_KILLED;
    // A second harness with the same random state replays the expected explosion at (200 + 4, 120
    // + 6), so effects and sounds must match exactly.
    support::enemies::CtxHarness expected;
    expected.random = r.h.random;
    auto ctx = expected.ctx();
    ctx.explode(204, 126, expected.shared.explosion_c);
    r.tick();
    EXPECT_FALSE(r.o.live());
    EXPECT_EQ(r.o.mapping, 0);
    EXPECT_EQ(r.h.effects, expected.effects);
    EXPECT_EQ(r.h.sounds, expected.sounds);
}

}  // namespace
