/*
 * Checks the round-4 flamer preset: it sways while idle, charges with sparkles and a sound when
 * the player is within range, then fires a fan of flames whose frame follows each flame's age. It
 * also checks that a far player leaves it idling and that a kill removes it with an explosion.
 * Each test ticks a FlamerRun and reads the harness's projectiles, effects and sounds.
 */
#include "enemies/round4/flamer.hpp"

#include <gtest/gtest.h>

#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"
#include "support/enemies/preset_kind.hpp"

namespace {

using play::objects::Projectile;
using enemies::round4::flamer::Flamer;

// The preset's flamer: idles as 994 for 11-tick periods, charges as 995 for
// 9 ticks when the player is within 100 px, fires as 996: three flames a
// fourth tick apart, the fan turning $40 a flame; flames 990..993 from
// (-20, -8) at -2 px or (20, -8) at 2 px, damage 3, sound 24.
const Flamer& flamer() { return support::enemies::preset_kind<Flamer>(); }

struct FlamerRun : support::enemies::KindRun {
    // The player starts at (360, 120), 60 px right of the flamer at (300, 100), which is inside
    // the 100 px charge range.
    FlamerRun() : KindRun(flamer(), 300, 100) {
        player_x = 360;
        player_y = 120;
    }
};

TEST(Round4Flamer, SwaysChargesAndSpraysFireTimePlusOneFlames) {
    FlamerRun r;
    r.tick();
    EXPECT_EQ(r.o.routine, Flamer::IDLE);
    EXPECT_EQ(r.o.facing, 1);
    EXPECT_EQ(r.o.mapping, 994);
    // The sway reads the cosine table at phases 6 and 4 (phase + 256), giving vy of about 2.125 v
    // and vx of about 4.25 u.
    const std::int32_t v = r.h.shared.sine.values[(6 + 256) & 0x3FF], u = r.h.shared.sine.values[(4 + 256) & 0x3FF];
    EXPECT_EQ(r.o.vy, 2 * v + (v >> 3));
    EXPECT_EQ(r.o.vx, 4 * u + (u >> 2));
    r.until(Flamer::CHARGE, 20);
    EXPECT_EQ(r.o.mapping, 995);
    const std::size_t before = r.h.effects.size();
    r.until(Flamer::FIRE, 20);
    EXPECT_GT(r.h.effects.size(), before);  // charge sparkles
    EXPECT_EQ(r.o.mapping, 996);
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.sound_table[24]}));
    const int firing = r.until(Flamer::IDLE, 40);
    ASSERT_EQ(r.h.projectiles.size(), 3u);
    EXPECT_GE(firing, 9);
    for (std::size_t k = 0; k < 3; ++k) {
        const Projectile& p = r.h.projectiles[k];
        // Flame k's fan angle is 0x40 (k + 1), so the three flames spread downward at 0x40, 0x80
        // and 0xC0; each moves right at 2 px.
        const std::int32_t h = r.h.shared.sine.values[(0x40 * (k + 1) + 256) & 0x3FF];
        EXPECT_EQ(p.owner, 0u);
        EXPECT_EQ(p.mapping, 990);
        EXPECT_EQ(p.lifetime, 4);
        EXPECT_EQ(p.contact_damage, 3);
        EXPECT_EQ(p.vx, 0x20000);
        EXPECT_EQ(p.vy, 2 * h + (h >> 3));
    }
}

TEST(Round4Flamer, FlamesShowTheFrameOfTheirAge) {
    FlamerRun r;
    r.tick();
    // Ages 0, 2 and 3 show frames 990, 992 and 993. At age 4 the 4-tick lifetime has run out and
    // the mapping is 0.
    for (const std::uint16_t age : {std::uint16_t{0}, std::uint16_t{2}, std::uint16_t{3}, std::uint16_t{4}}) {
        Projectile p = Projectile::enemy_shot();
        p.owner = 0;
        p.age = age;
        r.h.projectiles.push_back(p);
    }
    r.tick();
    EXPECT_EQ(r.h.projectiles[0].mapping, 990);
    EXPECT_EQ(r.h.projectiles[1].mapping, 992);
    EXPECT_EQ(r.h.projectiles[2].mapping, 993);
    EXPECT_EQ(r.h.projectiles[3].mapping, 0);
}

TEST(Round4Flamer, FarFromThePlayerItOnlyIdlesAndKilledItExplodes) {
    FlamerRun r;
    // With the player at x 100, 200 px to the left, the flamer never charges and faces 0.
    r.player_x = 100;
    r.ticks(100);
    EXPECT_EQ(r.o.routine, Flamer::IDLE);
    EXPECT_EQ(r.o.facing, 0);
    EXPECT_TRUE(r.h.projectiles.empty());
    EXPECT_EQ(flamer().hit_by(r.o, 0x30, 1), 3);
    r.o.hit_result = play::objects::HIT_KILLED;
    r.o.sparks = 0;
    r.tick();
    EXPECT_FALSE(r.o.live());
    EXPECT_FALSE(r.h.effects.empty());
}

}  // namespace
