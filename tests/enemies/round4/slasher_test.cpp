/*
 * Tests the round-4 slasher, driven through KindRun from its post at (300, 200) over a floor at y
 * 208. The tests cover waking and stepping toward the player, the attack frames and blade throw, a
 * copy hanging from the ceiling, the flight after a kill and its hit answers. The player's x
 * chooses the branch: at 500 the player is 200 px off and out of wake range, at 400 it is 100 px
 * off and wakes it into steps, and at 330 it is 30 px off and within attack distance at once.
 */
#include "enemies/round4/slasher.hpp"

#include <gtest/gtest.h>

#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"
#include "support/enemies/preset_kind.hpp"

namespace {

using play::objects::Enemy;
using play::objects::Projectile;
using enemies::round4::slasher::Slasher;

// The preset's slasher: stands as 1085, wakes within 120 px, attacks within
// 40, three steps of 2 px every 5 ticks out (1086..) and back (1090..), waits
// 5 ticks, attack frames (1080, 3), (1081, 4), (1082, 2), (1083, -1), the
// blade leaving while 1081 shows with 2 ticks left; blade 782, damage 7.
const Slasher& slasher() { return support::enemies::preset_kind<Slasher>(); }

struct SlasherRun : support::enemies::KindRun {
    SlasherRun() : KindRun(slasher(), 300, 200) {
        player_x = 500;
        player_y = 200;
        // A solid floor under the post gives a surface to land on and explode against after a
        // kill.
        terrain.fill(0, 208, 512, 16, 1);
    }
};

TEST(Round4Slasher, WakesWalksOutInStepsAndAttacks) {
    SlasherRun r;
    r.ticks(2);
    EXPECT_EQ(r.o.routine, Slasher::WAIT);
    EXPECT_EQ(r.o.mapping, 1085);
    EXPECT_EQ(r.o.facing, 1);
    // The post x is stored here, and the walk back returns to it.
    EXPECT_EQ(r.o.work[5], 300);
    r.player_x = 400;
    r.tick();
    ASSERT_EQ(r.o.routine, Slasher::WALK_OUT);
    std::vector<std::int32_t> xs;
    for (int t = 0; t < 20 && r.o.routine == Slasher::WALK_OUT; ++t) {
        r.tick();
        xs.push_back(r.o.x);
    }
    // A step every fifth tick, budget 3: four steps, then the attack.
    EXPECT_EQ(xs, (std::vector<std::int32_t>{300, 300, 300, 300, 302, 302, 302, 302, 302, 304, 304, 304, 304, 304,
                                            306, 306, 306, 306, 306, 308}));
    EXPECT_EQ(r.o.routine, Slasher::ATTACK);
    EXPECT_EQ(r.o.work[4], -1);
    EXPECT_EQ(r.o.mapping, 1085);
}

TEST(Round4Slasher, ThrowsItsBladeOnTheExactThrowTickThenWalksBackToItsPost) {
    SlasherRun r;
    r.player_x = 330;  // inside the attack distance at once: no step out
    r.ticks(3);
    ASSERT_EQ(r.o.routine, Slasher::ATTACK);
    // No steps were taken, so the budget is still full.
    EXPECT_EQ(r.o.work[4], 3);
    std::vector<std::uint16_t> mappings;
    int thrown_at = -1;
    for (int t = 0; t < 30 && r.o.routine == Slasher::ATTACK; ++t) {
        r.tick();
        mappings.push_back(r.o.mapping);
        if (thrown_at < 0 && !r.h.projectiles.empty()) thrown_at = t;
    }
    // Each frame shows one tick longer than its stored count: 1080 for 4 ticks, 1081 for 5 and
    // 1082 for 3. The blade leaves at index 12, the fourth tick of 1081.
    EXPECT_EQ(mappings, (std::vector<std::uint16_t>{1085, 1085, 1085, 1085, 1085, 1080, 1080, 1080, 1080, 1081, 1081,
                                                   1081, 1081, 1081, 1082, 1082, 1082, 1083}));
    EXPECT_EQ(thrown_at, 12);
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    const Projectile& p = r.h.projectiles[0];
    EXPECT_FALSE(p.owner);
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 168);
    // A positive step sends the blade right, toward the player at 330.
    EXPECT_EQ(p.step_x, 8);
    EXPECT_EQ(p.mapping, 782);
    EXPECT_EQ(p.contact_damage, 7);
    EXPECT_EQ(p.lifetime, 11);
    EXPECT_EQ(p.pass_through, 1);
    // The blade gives no points.
    EXPECT_FALSE(p.points);
    // A full budget left: one step back, and it stands at its post again.
    EXPECT_EQ(r.o.routine, Slasher::PAUSE);
    EXPECT_EQ(r.o.mapping, 1083);
    r.until(Slasher::WAIT, 30);
    // Back at the post x of 300, in the standing frame.
    EXPECT_EQ(r.o.x, 300);
    EXPECT_EQ(r.o.mapping, 1085);
}

TEST(Round4Slasher, HangingFromTheCeilingItIsFlippedAndThrowsBelow) {
    SlasherRun r;
    r.spawn.flags = 0x4001;
    // The spawn flags with bit 15 set are placed in work[6], as activation would place them for
    // this kind.
    r.o.work[6] = 0xC001;
    r.h.graphics_bases[0xE4] = 0x2340;
    r.player_x = 270;
    r.tick();
    // Hanging sets 0x8000 and 0x1000 over the kind's graphics base.
    EXPECT_EQ(r.o.art_word, std::uint16_t{0x8000 | 0x1000 | 0x2340});
    r.until(Slasher::PAUSE, 40);
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    EXPECT_EQ(r.h.projectiles[0].y, 232);
    // This time the blade goes left, toward the player at 270, and leaves below the slasher
    // instead of above.
    EXPECT_EQ(r.h.projectiles[0].step_x, -8);
}

TEST(Round4Slasher, KilledItFliesAndExplodesWhereItLands) {
    for (const bool off_screen : {false, true}) {
        SlasherRun r;
        r.player_x = 200;
        r.tick();
        r.o.hit_result = play::objects::HIT_KILLED;
        r.o.sparks = 0;
        r.tick();
        EXPECT_EQ(r.o.routine, Slasher::FLUNG);
        EXPECT_EQ(r.o.mapping, 1084);
        // The flight speeds come from the shared launch values, and vy already includes one tick
        // of ay.
        EXPECT_EQ(r.o.vx, r.h.shared.launch.long_c);
        EXPECT_EQ(r.o.vy, r.h.shared.launch.long_a + r.h.shared.launch.word_b);  // moved once
        EXPECT_EQ(r.o.ay, r.h.shared.launch.word_b);
        r.o.off_screen = off_screen ? 1 : 0;
        const int ticks = r.until(0xFFFF, 200);
        EXPECT_FALSE(r.o.live());
        if (off_screen) {
            // Off-screen it is gone after one tick, while on-screen it falls for more than five
            // before exploding.
            EXPECT_EQ(ticks, 1);
        } else {
            EXPECT_GT(ticks, 5);
        }
        EXPECT_FALSE(r.h.effects.empty());
    }
}

TEST(Round4Slasher, HitAnswers) {
    Enemy o;
    // A standing slasher answers 0, and once it is walking out it answers 3.
    EXPECT_EQ(slasher().hit_by(o, 0xE4, 1), 0);
    o.routine = Slasher::WALK_OUT;
    EXPECT_EQ(slasher().hit_by(o, 0xE4, 1), 3);
    EXPECT_EQ(slasher().hit(o), 3);
}

}  // namespace
