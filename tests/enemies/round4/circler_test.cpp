/*
 * Checks the round-4 circler preset: a waiting variant (flag 0x0001) that hangs until the player
 * is within range and then drops, and a looping body that records its centre in work[1] and
 * work[2] and steps its phase in work[3]. It also checks shots fired on a 128-tick cycle, whose
 * aimed velocity gives the longer axis the full speed, and a killed circler that is either flung
 * onto the floor or falls away, depending on whether its spawn address is in the round-6 set. Most
 * tests tick a CirclerRun; one calls update directly on a bare Enemy.
 */
#include "enemies/round4/circler.hpp"

#include <gtest/gtest.h>

#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"
#include "support/enemies/preset_kind.hpp"

namespace {

using play::objects::Projectile;
using enemies::round4::circler::Circler;

// The preset's circler: flaps 1000..1002, waits as 1004 until the player is
// within 80 px, drops as 1005, loops of 32 steps from phase $100, shoots as
// 1006 from the round-2 rider's muzzle (8, -20) / (-8, -20), 4 px up, shot
// sound 26; knocked away as 1003 (the forest ninja's launch), its own
// explosion (2, 3, row 4).
const Circler& circler() { return support::enemies::preset_kind<Circler>(); }

struct CirclerRun : support::enemies::KindRun {
    // The circler sits at (300, 100) with its flags in both spawn.flags and work[5] (with bit
    // 0x8000 set). The player starts far off at (500, 150), over a floor filled at y 200. Passing
    // a modified Circler copy lets a test change the round-6 address set.
    explicit CirclerRun(std::uint16_t flags = 0, const Circler& behaviour = circler()) : KindRun(behaviour, 300, 100) {
        spawn.flags = flags;
        o.work[5] = flags | 0x8000;
        player_x = 500;
        player_y = 150;
        terrain.fill(0, 200, 512, 32, 1);
    }
};

TEST(Round4Circler, TheWaitingVariantHangsStillUntilThePlayerComesNear) {
    CirclerRun r(0x0001);
    r.ticks(50);
    EXPECT_EQ(r.o.routine, Circler::WAIT);
    EXPECT_EQ(r.o.x, 300);
    EXPECT_EQ(r.o.y, 100);
    EXPECT_EQ(r.o.mapping, 1004);
    // x 379 is 79 px from the circler at 300, just inside the 80 px wait range.
    r.player_x = 379;
    r.tick();
    EXPECT_EQ(r.o.routine, Circler::DROP);
    EXPECT_EQ(r.o.mapping, 1005);
    EXPECT_EQ(r.o.ay, 0x3000);
    // The loop centre is taken from where the drop ends, which is above the starting y of 100.
    r.until(Circler::LOOP, 100);
    EXPECT_EQ(r.o.work[1], r.o.x);
    EXPECT_EQ(r.o.work[2], r.o.y);
    EXPECT_LT(r.o.y, 100);
}

TEST(Round4Circler, LoopsOneWayThenTheOtherFromItsCentre) {
    CirclerRun r;
    r.tick();
    EXPECT_EQ(r.o.routine, Circler::LOOP);
    r.tick();
    EXPECT_EQ(r.o.routine, Circler::TURN);
    EXPECT_EQ(r.o.work[3], 0x104);
    // The cosine is read a quarter turn on, at phase + 256, masked to the 1024-entry table; vx
    // works out to about 8.5 c and vy to 8 s.
    const std::int32_t c = r.h.shared.sine.values[(0x104 + 256) & 0x3FF];
    const std::int32_t s = r.h.shared.sine.values[0x104];
    EXPECT_EQ(r.o.vx, 8 * c + 2 * (c >> 2));
    EXPECT_EQ(r.o.vy, 8 * s);
    // TURN lasts 31 ticks after its first step, giving 32 phase steps of 4. RETURN then takes
    // another 32 steps, leaving the phase at 0x100 - 128 = 0x80.
    const int turn = r.until(Circler::RETURN, 100);
    EXPECT_EQ(turn, 31);  // 32 steps in all
    EXPECT_EQ(r.updated_y, 100);  // back at the centre before the move
    EXPECT_EQ(r.until(Circler::LOOP, 100), 32);
    EXPECT_EQ(r.o.work[3], 0x100 - 4 * 32);
}

TEST(Round4Circler, ShootsAtThePlayerOnTheSixthTickOfEvery128) {
    CirclerRun r;
    r.player_x = 400;
    r.player_y = 150;
    std::vector<int> shots;
    for (int t = 1; t <= 140; ++t) {
        const std::size_t before = r.h.projectiles.size();
        r.tick();
        if (r.h.projectiles.size() > before) shots.push_back(t);
        if (t <= 6 && t >= 2) {
            EXPECT_EQ(r.o.mapping, 1006) << t;
        }
    }
    // The shots land on ticks 6 and 134, 128 ticks apart; mapping 1006 shows during ticks 2 to 6,
    // leading up to the shot.
    EXPECT_EQ(shots, (std::vector<int>{6, 134}));
    const Projectile& p = r.h.projectiles[0];
    EXPECT_FALSE(p.owner);
    EXPECT_EQ(p.mapping, 859);
    EXPECT_EQ(p.lifetime, 0xFFFF);
    EXPECT_EQ(r.h.sounds.at(0), r.h.shared.sound_table[26]);
}

TEST(Round4Circler, AimedStepsFollowTheLongerAxis) {
    struct Case {
        std::int32_t dx, dy, vx, vy;
    };
    // The longer axis always gets 0x30000 (3 px) and the shorter one is scaled by the ratio: (100,
    // 50) gives half, 0x18000. Equal axes both get the full speed, and a zero axis gets 0.
    for (const Case& c : {Case{100, 50, 0x30000, 0x18000}, Case{-50, 100, -0x18000, 0x30000}, Case{0, -30, 0, -0x30000},
                          Case{40, 0, 0x30000, 0}, Case{-20, -20, -0x30000, -0x30000}}) {
        support::enemies::CtxHarness h;
        auto ctx = h.ctx();
        play::objects::Enemy o;
        o.x = 300;
        o.y = 100;
        o.work[3] = 0x100;
        o.flash_timer = 5;  // the update makes it 6
        o.routine = Circler::TURN;
        o.work[4] = 10;
        ctx.player_x = 300 + c.dx;
        ctx.player_y = 100 + c.dy;
        circler().update(ctx, o, play::spawns::Spawn{}, support::GridTerrain(16, 16));
        ASSERT_EQ(h.projectiles.size(), 1u) << c.dx << "," << c.dy;
        EXPECT_EQ(h.projectiles[0].vx, c.vx) << c.dx << "," << c.dy;
        EXPECT_EQ(h.projectiles[0].vy, c.vy) << c.dx << "," << c.dy;
        // Muzzle (8, -20) plus the 4 px lift: (300 + 8, 100 - 20 - 4) = (308, 76).
        EXPECT_EQ(h.projectiles[0].x, 308);
        EXPECT_EQ(h.projectiles[0].y, 76);
    }
}

TEST(Round4Circler, KilledItLandsAndExplodesOrInRoundSixFallsAway) {
    Circler round6 = circler();
    round6.round6.insert(0x5000);
    for (const bool falls : {false, true}) {
        CirclerRun r(0, round6);
        // Only address 0x5000 is in the round-6 set, so that spawn falls while 0x5004 is flung.
        r.spawn.address = falls ? 0x5000 : 0x5004;
        // The player at x 200 is left of the circler, and the knock-away vx of 0x18000 is
        // positive.
        r.player_x = 200;
        r.tick();
        r.o.hit_result = play::objects::HIT_KILLED;
        r.o.sparks = 0;
        r.tick();
        EXPECT_EQ(r.o.routine, falls ? Circler::FALLING : Circler::FLUNG);
        EXPECT_EQ(r.o.mapping, 1003);
        EXPECT_EQ(r.o.vx, 0x18000);
        // Ticks for up to 300 ticks; by then the circler must be gone and its explosion effects
        // raised.
        r.until(0xFFFF, 300);
        EXPECT_FALSE(r.o.live());
        if (falls) {
            EXPECT_GT(r.updated_y, 160);
        } else {
            EXPECT_GE(r.updated_y, 200);
        }
        EXPECT_FALSE(r.h.effects.empty());
    }
}

}  // namespace
