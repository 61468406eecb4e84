/*
 * Tests round 2's rider spawner, the kite that carries riders, and the rider itself, all taken
 * from the preset's loaded kinds. SpawnerRun activates the spawner once with the given spawn flags
 * and a fixed random seed. Each of its ticks clears the harness outputs, updates with the camera
 * at y 16, and records every child produced together with the tick it came on. RiderRun instead
 * updates a rider directly, with a chosen routine and player position, so one state can be driven
 * at a time and its routine, mapping, speeds and shots checked.
 */
#include "enemies/round2/riders.hpp"

#include <gtest/gtest.h>

#include "play/spawns.hpp"
#include "support/cart/enemy_presets/round2.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using play::objects::Enemy;
using enemies::round2::riders::Rider;
using enemies::round2::riders::Spawner;

// Returns the preset's instance of kind K by const reference, so each test reads the same loaded
// constants.
template <class K>
const K& loaded() {
    return support::enemies::round2::preset_kind<K>();
}

struct SpawnerRun {
    support::enemies::CtxHarness h;
    support::GridTerrain terrain{64, 64};
    play::spawns::Spawn spawn;
    Enemy o;
    // The ticks on which a rider came, and the riders.
    std::vector<int> arrivals;
    std::vector<enemies::Child> riders;
    int ticks = 0;

    // Seeding random with 0x1234 before activation makes the gaps between riders repeatable from
    // run to run.
    explicit SpawnerRun(std::uint16_t flags) {
        spawn.flags = flags;
        h.random = 0x1234;
        auto ctx = h.ctx();
        loaded<Spawner>().activate(ctx, o, spawn);
    }

    void tick() {
        ++ticks;
        // Clearing first means children holds only what this update produced, so each child is
        // recorded once with its own tick.
        h.children.clear();
        h.effects.clear();
        auto ctx = h.ctx();
        // With camera_y 16, riders arrive at y 16 + 150.
        ctx.camera_y = 16;
        loaded<Spawner>().update(ctx, o, spawn, terrain);
        for (const auto& c : h.children) {
            arrivals.push_back(ticks);
            riders.push_back(c);
        }
    }
};

TEST(Round2Spawner, NoRidersAtTheEdgeIsGoneOnItsSecondUpdate) {
    // Flags 0 ask for no riders: the first update leaves the spawner active in routine 4, and the
    // second marks it dying with lingering 0.
    SpawnerRun r(0x0000);
    r.tick();
    EXPECT_EQ(r.o.state, play::objects::ACTIVE);
    EXPECT_EQ(r.o.routine, 4);
    r.tick();
    EXPECT_EQ(r.o.state, play::objects::DYING);
    EXPECT_EQ(r.o.lingering, 0);
    EXPECT_TRUE(r.riders.empty());
}

TEST(Round2Spawner, SendsTheFlagsRidersFromTheEdge) {
    // Flags 0x0003 bring three riders, each sent from the edge facing 1 at 1 px a tick in the
    // running routine.
    SpawnerRun r(0x0003);
    while (r.o.live() && r.ticks < 1000) r.tick();
    ASSERT_EQ(r.riders.size(), 3u);
    // Starting previous at 1 measures the first arrival's gap from the first tick.
    int previous = 1;
    for (std::size_t i = 0; i < r.riders.size(); ++i) {
        const Enemy& e = r.riders[i].enemy;
        EXPECT_EQ(r.riders[i].code, 0x0C);
        EXPECT_EQ(e.routine, Rider::RUNNING);
        EXPECT_EQ(e.facing, 1);
        EXPECT_EQ(e.vx, 0x10000);
        EXPECT_EQ(e.mapping, 710);
        EXPECT_EQ(e.y, 16 + 150);
        // 16 to 79 ticks apart.
        EXPECT_GE(r.arrivals[i] - previous, 16);
        EXPECT_LE(r.arrivals[i] - previous, 80);
        previous = r.arrivals[i];
    }
}

TEST(Round2Spawner, AKiteDropsNPlusOneRidersSixtyTicksApart) {
    // Flags 0x0012 bring a kite carrying three riders, one more than the low value 2.
    SpawnerRun r(0x0012);
    r.tick();
    r.tick();
    // By the second tick the carrier is entering, drawn with mapping 700.
    EXPECT_EQ(r.o.work[3], enemies::round2::riders::Carrier::ENTERING);
    EXPECT_EQ(r.o.mapping, 700);
    while (r.o.routine != 32 && r.ticks < 2000) r.tick();
    ASSERT_EQ(r.riders.size(), 3u);
    EXPECT_EQ(r.arrivals[1] - r.arrivals[0], 60);
    EXPECT_EQ(r.arrivals[2] - r.arrivals[1], 60);
    for (const auto& c : r.riders) {
        EXPECT_EQ(c.enemy.routine, Rider::DROPPING);
        EXPECT_EQ(c.enemy.mapping, 711);
        EXPECT_EQ(c.enemy.ay, 0x3000);
        // Each dropped rider moves left and down at the same rate, between 0 and 1 px a tick on
        // each axis.
        EXPECT_LE(c.enemy.vx, 0);
        EXPECT_GE(c.enemy.vx, -0x10000);
        EXPECT_EQ(c.enemy.vx, c.enemy.vy);
    }
    // The kite drops away and takes the spawner with it once off screen.
    for (int t = 0; t < 50; ++t) r.tick();
    EXPECT_EQ(r.o.state, play::objects::ACTIVE);
    EXPECT_EQ(r.o.work[3], enemies::round2::riders::Carrier::DROPPING);
    // Forcing off_screen is what ends the spawner; while the kite is still on screen it stays
    // active.
    r.o.off_screen = 1;
    r.tick();
    EXPECT_EQ(r.o.state, play::objects::DYING);
}

struct RiderRun {
    support::enemies::CtxHarness h;
    support::GridTerrain terrain{64, 64};
    play::spawns::Spawn spawn;
    Enemy o;
    // The player at (200, 170); its y of 170 is also where a rider leaving the leap is snapped.
    std::int32_t player_x = 200, player_y = 170;

    RiderRun() { o.state = play::objects::ACTIVE; }

    void tick() {
        auto ctx = h.ctx();
        ctx.player_x = player_x;
        ctx.player_y = player_y;
        // The shot damage given here becomes each shot's contact_damage, checked as 21.
        ctx.shot_damage = 21;
        loaded<Rider>().update(ctx, o, spawn, terrain);
    }
};

// At y 180 a dropping rider keeps dropping; at 181 it is set back to 180 and runs at 1 px a tick,
// with kill_routine 28.
TEST(Round2Rider, ADroppedRiderLandsOnTheRoad) {
    RiderRun r;
    r.o.y = 180;
    r.tick();
    EXPECT_EQ(r.o.routine, Rider::DROPPING);
    r.o.y = 181;
    r.tick();
    EXPECT_EQ(r.o.routine, Rider::RUNNING);
    EXPECT_EQ(r.o.y, 180);
    EXPECT_EQ(r.o.vx >> 16, 1);
    EXPECT_EQ(r.o.kill_routine, 28);
}

TEST(Round2Rider, FiresOneAimedShotALeap) {
    struct Case {
        std::int32_t player_x, player_y, vx, vy;
    };
    // The rider at (100, 120); the shot's speed is 3 x a unit vector.
    const Case cases[] = {
        {100, 200, 0, 0x30000},         {100, 20, 0, -0x30000},          {300, 120, 0x30000, 0},
        {0, 120, -0x30000, 0},          {200, 220, 0x30000, 0x30000},    {300, 220, 0x30000, 0x18000},
        {50, 20, -3 * 0x8000, -0x30000}, {100 + 65536, 121, 0x30000, 3},
    };
    for (const Case& c : cases) {
        RiderRun r;
        r.player_x = c.player_x;
        r.player_y = c.player_y;
        r.o.routine = Rider::LEAP;
        r.o.x = 100;
        r.o.y = 120;
        r.o.vy = 0x100;
        r.o.ay = 0x4000;
        r.tick();
        ASSERT_EQ(r.h.projectiles.size(), 1u) << c.player_x << "," << c.player_y;
        const auto& shot = r.h.projectiles[0];
        EXPECT_EQ(shot.vx, c.vx) << c.player_x << "," << c.player_y;
        EXPECT_EQ(shot.vy, c.vy) << c.player_x << "," << c.player_y;
        EXPECT_EQ(shot.mapping, 859);
        EXPECT_EQ(shot.contact_damage, 21);
        // Facing 0: the muzzle at (8, -20), then the first y offset.
        EXPECT_EQ(shot.x, 108);
        EXPECT_EQ(shot.y, 96);
        // One a leap.
        r.tick();
        // A second tick of the same leap adds no shot.
        EXPECT_EQ(r.h.projectiles.size(), 1u);
    }
}

TEST(Round2Rider, AfterTheSecondPassItRidesAwayAndIsGone) {
    // The pass count in work[3] picks the outcome: 0 turns the rider to riding fast, -1 sends it
    // away.
    for (const auto& [passes, routine] : {std::pair{0, Rider::RIDING_FAST}, std::pair{-1, Rider::LEAVING}}) {
        RiderRun r;
        r.o.routine = Rider::LEAP;
        r.o.work[3] = passes;
        r.o.work[4] = 1;
        r.o.y = 171;  // below the lane
        r.o.vy = 0x100;
        r.o.ay = 0x4000;
        r.tick();
        EXPECT_EQ(r.o.routine, routine);
        // Both outcomes snap y back to the lane at 170 without firing.
        EXPECT_EQ(r.o.y, 170);
        EXPECT_EQ(r.h.projectiles.size(), 0u);
        if (routine != Rider::LEAVING) continue;
        // A leaving rider uses mapping 721 and rides left at 3 px a tick.
        EXPECT_EQ(r.o.mapping, 721);
        EXPECT_EQ(r.o.vx >> 16, -3);
        r.tick();
        // It stays active on screen and is marked dying only once off_screen is set.
        EXPECT_EQ(r.o.state, play::objects::ACTIVE);
        r.o.off_screen = 1;
        r.tick();
        EXPECT_EQ(r.o.state, play::objects::DYING);
    }
}

TEST(Round2Rider, KilledItIsFlungAndExplodes) {
    RiderRun r;
    r.o.routine = Rider::KILLED;
    // The first tick turns a killed rider into a flung one with mapping 722 and gravity 0x2800; it
    // stays active 16 more ticks and on the 17th is dying, having left an effect.
    r.tick();
    EXPECT_EQ(r.o.routine, Rider::FLUNG);
    EXPECT_EQ(r.o.mapping, 722);
    EXPECT_EQ(r.o.ay, 0x2800);
    for (int t = 0; t < 16; ++t) r.tick();
    EXPECT_EQ(r.o.state, play::objects::ACTIVE);
    r.tick();
    EXPECT_EQ(r.o.state, play::objects::DYING);
    EXPECT_FALSE(r.h.effects.empty());
}

}  // namespace
