/*
 * Tests the round-5 grenadier through GrenadierRun, which places it at (300, 200) with the camera
 * at (200, 100) and solid ground in rows 224 to 239 across 512 px. The grenade is the first
 * projectile, which the tests move and age themselves in place of the projectile update. The tests
 * check the throw speed, the grenadier's tracking of its grenade, the burst into fragments next to
 * the ground under the projectile cap, and the flung death.
 */
#include "enemies/round5/grenadier.hpp"

#include <gtest/gtest.h>

#include "support/enemies/preset_kind.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"

namespace {

using play::objects::Enemy;
using play::objects::Projectile;
using enemies::round5::grenadier::Grenadier;

// The preset's grenadier: ready on ticks that are multiples of 8, throws 12
// ticks later at 0.5 px a tick plus the distance; its fragments are the
// combat preset's flames: angles $1C0, $100, $40, 24 px above the burst's
// 16-pixel row.
const Grenadier& grenadier() { return support::enemies::preset_kind<Grenadier>(); }

struct GrenadierRun : support::enemies::KindRun {
    GrenadierRun() : KindRun(grenadier(), 300, 200) {
        camera_x = 200;
        camera_y = 100;
        terrain.fill(0, 224, 512, 16, 1);
    }
    // The grenade as the projectile update would have it.
    Projectile& grenade() { return h.projectiles.at(0); }
};

TEST(Round5Grenadier, ThrowSpeedFollowsTheLowNineBitsOfTheDistance) {
    // The throw speed is 0x8000 plus 256 per pixel of the low nine bits of the distance: player
    // 912 is 612 px away, and 612 & 0x1FF is 100, the same as players at 400 and 200.
    for (const auto& [player_x, vx] : {std::pair{300, 0x8000}, std::pair{400, 0x8000 + 100 * 256},
                                       std::pair{912, 0x8000 + 100 * 256}, std::pair{200, 0x8000 + 100 * 256}}) {
        GrenadierRun r;
        r.player_x = player_x;
        r.until(Grenadier::THROWN);
        ASSERT_EQ(r.h.projectiles.size(), 1u) << player_x;
        const Projectile& p = r.grenade();
        EXPECT_EQ(p.vx, vx) << player_x;  // facing 0: the grenadier throws rightwards
        // The grenade starts 10 px left of and 20 px above the grenadier, rising at 4 px a tick.
        EXPECT_EQ(p.x, 290);
        EXPECT_EQ(p.y, 180);
        EXPECT_EQ(p.vy, static_cast<std::int32_t>(0xFFFC0000u));
        EXPECT_EQ(p.mapping, 933);
        EXPECT_EQ(p.owner, 0u);
        ASSERT_TRUE(p.look);
        EXPECT_EQ(p.look->mapping, 0);
        EXPECT_EQ(r.h.sounds.back(), r.h.shared.sound_table[25]);
    }
}

TEST(Round5Grenadier, TracksItsGrenadeAndItsFuse) {
    GrenadierRun r;
    r.until(Grenadier::THROWN);
    r.grenade().age = 10;
    r.grenade().x = 340;
    r.grenade().y = 150;
    r.h.sounds.clear();
    r.tick();
    // Work word 2 marks a grenade in flight and work word 3 takes its x.
    EXPECT_EQ(r.o.work[2], 1);
    EXPECT_EQ(r.o.work[3], 340);
    // Only the one sound plays on this tick.
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.sound_table[27]}));
    // Off screen it neither throws nor takes hits, but still watches.
    r.o.off_screen = 1;
    r.o.hit_result = play::objects::HIT_HURT;
    r.grenade().x = 350;
    r.ticks(100);
    EXPECT_EQ(r.o.work[3], 350);
    EXPECT_EQ(r.h.projectiles.size(), 1u);
    // Off screen the hit result is left unread.
    EXPECT_EQ(r.o.hit_result, play::objects::HIT_HURT);
    EXPECT_EQ(grenadier().hit_by(r.o, 0x28, 1), 0);
}

TEST(Round5Grenadier, AGrenadeGoneNextToGroundBursts) {
    struct Case {
        std::int32_t y;
        std::size_t room;  // shots the cap leaves
        std::size_t fragments;
    };
    // Rows 208 and 216 both round down to 208, directly above the ground at 224; 200 rounds to 192
    // and gives none; with room for two shots only two of the three fragments are made.
    for (const Case& c : {Case{208, 8, 3}, Case{216, 8, 3}, Case{200, 8, 0}, Case{208, 2, 2}}) {
        GrenadierRun r;
        r.until(Grenadier::THROWN);
        r.grenade().x = 340;
        r.grenade().y = c.y;
        r.tick();
        // After the burst check tick, the list is refilled so that c.room slots remain under the
        // cap of 8.
        r.h.projectiles.clear();
        for (std::size_t k = 0; k < 8 - c.room; ++k) r.h.projectiles.push_back(Projectile::enemy_shot());
        r.tick();
        // The burst clears the in-flight mark.
        EXPECT_EQ(r.o.work[2], 0);
        const std::size_t fragments = r.h.projectiles.size() - (8 - c.room);
        EXPECT_EQ(fragments, c.fragments) << c.y;
        if (fragments == 0) continue;
        const Projectile& f = r.h.projectiles[8 - c.room];
        EXPECT_EQ(f.x, 340);
        // The fragment starts 24 px above the 16-pixel row the grenade was in.
        EXPECT_EQ(f.y, (c.y & ~15) - 24);
        const std::int32_t cs = r.h.shared.sine.values[(0x1C0 + 256) & 1023], sn = r.h.shared.sine.values[0x1C0];
        // The horizontal speed is about 8.5 times the cosine: 8c plus twice c / 4.
        EXPECT_EQ(f.vx, 8 * cs + 2 * (cs >> 2));
        EXPECT_EQ(f.vy, 16 * sn);
        EXPECT_EQ(f.ay, 0x1800);
        ASSERT_TRUE(f.points);
        EXPECT_EQ(f.points->words, (std::vector<std::uint16_t>{460, 461, 462}));
        EXPECT_EQ(f.points->base_x, 340);
        EXPECT_EQ(f.pass_through, 1);
        EXPECT_FALSE(f.owner);
    }
}

TEST(Round5Grenadier, KilledItIsFlungScattersWreckageAndBursts) {
    GrenadierRun r;
    r.player_x = 250;
    r.tick();
    r.o.hit_result = play::objects::HIT_KILLED;
    r.tick();
    EXPECT_EQ(r.o.routine, Grenadier::FLUNG);
    EXPECT_EQ(r.o.mapping, 932);
    // The player at 250 is left of the grenadier, so it is flung right at 1 px a tick.
    EXPECT_EQ(r.o.vx, 0x10000 + 0);  // away from the player on the left
    const std::size_t wreckage = r.h.effects.size();
    EXPECT_GE(wreckage, 3u);
    // The flung grenadier stays live for 20 ticks and bursts into seven more effects as it goes.
    r.ticks(19);
    EXPECT_TRUE(r.o.live());
    r.tick();
    EXPECT_FALSE(r.o.live());
    EXPECT_EQ(r.h.effects.size(), wreckage + 7);
}

}  // namespace
