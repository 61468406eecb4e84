/*
 * Tests the round-3 mutant kind from the preset image in a KindRun harness with a floor and shared
 * mutant counts. The cases cover its leap toward the player, landing, hops and conveyor walk,
 * leaving past the camera's exit line, the killed fling and burst, and a kill that falls off the
 * bottom. The two entries of mutant_counts are checked after each departure to show which way of
 * leaving lowers which count.
 */
#include "enemies/round3/mutant.hpp"

#include <gtest/gtest.h>

#include "support/cart/enemy_presets/round3.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"

namespace {

using play::objects::Enemy;
using enemies::round3::mutant::Mutant;

// The preset's mutant: leaps at 1.5 px a tick, two hops, walks 40 ticks;
// feet 16 px below its y; leaves 16 px left of the camera.
const Mutant& mutant() { return support::enemies::round3::preset_kind<Mutant>(); }

// The floor spans y 224..239 with material 1. The counts start at {2, 1}, so each decrement is
// visible.
struct MutantRun : support::enemies::KindRun {
    MutantRun() : KindRun(mutant(), 200, 100) {
        player_x = 300;
        player_y = 200;
        terrain.fill(0, 224, 512, 16, 1);
        h.mutant_counts = {2, 1};
    }
};

// From x 200 toward a player at x 120, a high player (y 50) gives a horizontal push of −1.5 px and
// a −5 px rise, while a level one gives no horizontal push and a −3 px rise. Each leap sets the
// hop count in work[1] to 2.
TEST(Round3Mutant, LeapsAtThePlayer) {
    for (const auto& [player_y, vx, vy] : {std::tuple{50, -0x18000, static_cast<std::int32_t>(0xFFFB0000u)},
                                           std::tuple{200, 0, static_cast<std::int32_t>(0xFFFD0000u)}}) {
        MutantRun r;
        r.player_x = 120;
        r.player_y = player_y;
        r.tick();
        EXPECT_EQ(r.o.routine, Mutant::AIRBORNE);
        EXPECT_EQ(r.o.kill_routine, 0x1C);
        EXPECT_EQ(r.o.vx, vx) << player_y;
        EXPECT_EQ(r.o.vy, vy + 0x3000) << player_y;  // after one tick of gravity
        EXPECT_EQ(r.o.work[1], 2);
    }
}

// It lands at y 208, 16 px above the floor at 224, with vx cleared and a 12-tick count in work[0].
TEST(Round3Mutant, LandsHopsThenWalksOnConveyors) {
    MutantRun r;
    r.terrain.fill(0, 224, 512, 16, 4);  // material 4 carries it left
    r.until(Mutant::LANDED);
    EXPECT_EQ(r.o.y, 208);
    EXPECT_EQ(r.o.mapping, 911);
    EXPECT_EQ(r.o.vx, 0);
    EXPECT_EQ(r.o.work[0], 12);
    // Two hops with a random fraction, then the walk.
    r.h.random = 1;
    // 13 ticks of waiting after landing, and h.random feeds the hop's vertical fraction.
    EXPECT_EQ(r.until(Mutant::AIRBORNE), 13);
    EXPECT_EQ(r.o.vy, static_cast<std::int32_t>(0xFFFE0006u) + 0x3000);
    r.until(Mutant::LANDED);
    r.until(Mutant::AIRBORNE);
    r.until(Mutant::LANDED);
    EXPECT_EQ(r.until(Mutant::WALKING), 13);
    const std::int32_t x = r.o.x;
    r.tick();
    EXPECT_EQ(r.o.x, x - 1);
    // Material 4 moves it one pixel left each tick. It walks 40 ticks, so it ends 41 px left of
    // where it stood before the first walking tick.
    EXPECT_EQ(r.until(Mutant::LEAP), 40);
    EXPECT_EQ(r.o.x, x - 41);
}

// At x 200 it stays at camera 215 and is gone at camera 216, the point where x equals the camera x
// minus 16. Leaving lowers only the first count.
TEST(Round3Mutant, LeavingPastTheExitLineLowersOnlyTheLiveCount) {
    MutantRun r;
    r.o.routine = Mutant::WALKING;
    r.o.work[0] = 10;
    r.camera_x = 215;
    r.tick();
    EXPECT_TRUE(r.o.live());
    r.camera_x = 216;
    r.tick();
    EXPECT_FALSE(r.o.live());
    EXPECT_EQ(r.h.mutant_counts, (enemies::ctx::MutantCounts{1, 1}));
}

TEST(Round3Mutant, KilledItIsFlungAndBurstsOnLanding) {
    MutantRun r;
    r.h.graphics_bases[0xFC] = 0x2340;
    r.o.routine = Mutant::WALKING;
    r.o.kill_routine = 0x1C;
    r.o.y = 208;
    r.o.hit_result = play::objects::HIT_KILLED;
    r.tick();
    EXPECT_EQ(r.o.routine, 0x20);
    // The upside-down flag adds 0x1000 to the base 0x2340 taken from graphics_bases entry 0xFC.
    EXPECT_EQ(r.o.art_word, 0x3340);  // upside down
    EXPECT_EQ(r.o.mapping, 912);
    EXPECT_EQ(r.o.vx, -0x10000 + 0);  // away from the player on the right
    const std::size_t before = r.h.effects.size();
    r.until(0xFFFF, 200);
    EXPECT_FALSE(r.o.live());
    EXPECT_EQ(r.h.effects.size(), before + 3);
    // A mutant that bursts on landing lowers both counts.
    EXPECT_EQ(r.h.mutant_counts, (enemies::ctx::MutantCounts{1, 0}));
}

TEST(Round3Mutant, KilledOffTheBottomStillCounts) {
    MutantRun r;
    r.terrain.fill(0, 224, 512, 16, 0);
    r.h.mutant_counts = {0, 0};
    r.o.routine = 0x1C;
    r.tick();
    int t = 0;
    while (r.o.live() && t++ < 400) r.tick();
    EXPECT_GT(r.o.y, 320);
    EXPECT_TRUE(r.h.effects.empty());
    // With no floor it falls past y 320 and is removed without effects. The counts still drop: the
    // first wraps from 0 to 255 like an 8-bit value, while the second goes to −1.
    EXPECT_EQ(r.h.mutant_counts, (enemies::ctx::MutantCounts{255, -1}));
}

}  // namespace
