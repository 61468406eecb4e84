/*
 * Tests round 2's soldier on a grid terrain holding one ground block from x 0 to 160 whose top is
 * at y 96. The soldier starts active at (100, 100) and the player is far to the right at x 400
 * unless a test moves them. Each tick builds a fresh context from the harness with the player's x
 * and updates the preset soldier. Tests put him in a routine or position and check his walking,
 * turning, aiming, firing, ducking, falling and death.
 */
#include "enemies/round2/soldier.hpp"

#include <gtest/gtest.h>

#include "play/spawns.hpp"
#include "support/cart/enemy_presets/round2.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using play::objects::Enemy;
using enemies::round2::soldier::Soldier;

// The preset's soldier: walking mappings from 800 (3 frames), aiming 804
// (firing 805), ducking 806, falling 807; 40 ticks of walking, 1 px a tick;
// he looks 40 px across and 48 px up for the player's shots.
const Soldier& soldier() { return support::enemies::round2::preset_kind<Soldier>(); }

struct SoldierRun {
    support::enemies::CtxHarness h;
    // Ground from x 0 to 160, its top at y 96.
    support::GridTerrain terrain{512, 256};
    play::spawns::Spawn spawn;
    Enemy o;
    std::int32_t player_x = 400;

    SoldierRun() {
        // fill takes x, y, width, height and a cell value: a block 160 wide and 32 high from (0,
        // 96).
        terrain.fill(0, 96, 160, 32, 1);
        o.x = 100;
        o.y = 100;
        o.state = play::objects::ACTIVE;
    }

    void tick() {
        auto ctx = h.ctx();
        ctx.player_x = player_x;
        soldier().update(ctx, o, spawn, terrain);
    }
};

TEST(Round2Soldier, TurnsAtALedgeOrAWallOnHisStep) {
    struct Case {
        const char* what;
        std::int32_t x;
        bool wall;
        std::uint8_t facing;
        std::int32_t vx;
    };
    const Case cases[] = {
        {"open ground", 100, false, 0, 0x10000},
        {"a ledge ahead", 150, false, 1, -0x10000},
        {"a wall ahead", 100, true, 1, -0x10000},
    };
    for (const Case& c : cases) {
        SoldierRun r;
        if (c.wall) r.terrain.fill(112, 64, 8, 32, 1);
        r.o.x = c.x;
        r.tick();
        // Every case starts walking with mapping 800 and kill_routine 36.
        EXPECT_EQ(r.o.routine, Soldier::WALK) << c.what;
        EXPECT_EQ(r.o.facing, c.facing) << c.what;
        EXPECT_EQ(r.o.vx, c.vx) << c.what;
        EXPECT_EQ(r.o.mapping, 800) << c.what;
        EXPECT_EQ(r.o.kill_routine, 36) << c.what;
    }
}

TEST(Round2Soldier, StopsToFire) {
    SoldierRun r;
    r.tick();
    // Fifty ticks is more than the preset's 40 ticks of walking, so he must reach aiming within
    // the loop.
    for (int t = 0; t < 50 && r.o.routine == Soldier::WALK; ++t) r.tick();
    ASSERT_EQ(r.o.routine, Soldier::AIM);
    EXPECT_EQ(r.o.mapping, 804);
    EXPECT_EQ(r.o.vx, 0);
    for (int t = 0; t < 9 && r.h.projectiles.empty(); ++t) r.tick();
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    EXPECT_EQ(r.o.routine, Soldier::FIRED);
    EXPECT_EQ(r.o.mapping, 805);
    // The shot leaves 20 px above his y of 100.
    EXPECT_EQ(r.h.projectiles[0].y, 80);
}

TEST(Round2Soldier, ARefusedShotClicksInTheFiringPose) {
    SoldierRun r;
    // Eight shots already in play make his own shot refused: the count stays 8, yet he still takes
    // the firing pose and plays entry 19 of the sound table.
    r.h.projectiles.assign(8, play::objects::Projectile::enemy_shot());
    r.o.routine = Soldier::AIM;
    r.o.mapping = 804;
    r.tick();
    EXPECT_EQ(r.h.projectiles.size(), 8u);
    EXPECT_EQ(r.o.routine, Soldier::FIRED);
    EXPECT_EQ(r.o.mapping, 805);
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.sound_table[19]}));
}

TEST(Round2Soldier, DucksAndFiresLowAtThePlayersShots) {
    SoldierRun r;
    r.player_x = 20;
    r.o.routine = Soldier::WALK;
    r.o.work[1] = 30;
    // Behind him (the player is to the left): ignored.
    r.h.shot_points = {{130, 90, 0}};
    r.tick();
    EXPECT_EQ(r.o.routine, Soldier::WALK);
    // A shot point at x 70, ahead of him as he faces the player at x 20, makes him duck with
    // mapping 806.
    r.h.shot_points = {{70, 90, 0}};
    r.tick();
    ASSERT_EQ(r.o.routine, Soldier::DUCK);
    EXPECT_EQ(r.o.mapping, 806);
    // He fires within seven ticks of ducking and then recovers.
    for (int t = 0; t < 7; ++t) r.tick();
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    // The crouching pose's muzzle: 10 px lower.
    EXPECT_EQ(r.h.projectiles[0].y, 90);
    EXPECT_EQ(r.o.routine, Soldier::DUCK_RECOVER);
}

TEST(Round2Soldier, FallsOffTheGroundAndIsGoneOffScreen) {
    SoldierRun r;
    r.o.routine = Soldier::WALK;
    r.o.work[1] = 30;
    // At x 300 he is past the ground's end at 160, so he falls at once: vy -2 px, and vx reversed
    // and halved from 0x10000 to -0x8000.
    r.o.x = 300;
    r.o.vx = 0x10000;
    r.tick();
    EXPECT_EQ(r.o.routine, Soldier::FALLING);
    EXPECT_EQ(r.o.mapping, 807);
    EXPECT_EQ(r.o.vy >> 16, -2);
    EXPECT_EQ(r.o.vx, -0x8000);
    // Twenty ticks of falling leave him active; only off_screen marks him dying.
    for (int t = 0; t < 20; ++t) r.tick();
    EXPECT_EQ(r.o.state, play::objects::ACTIVE);
    r.o.off_screen = 1;
    r.tick();
    EXPECT_EQ(r.o.state, play::objects::DYING);
}

TEST(Round2Soldier, KilledHeIsFlungAndExplodesOnLanding) {
    SoldierRun r;
    r.o.routine = Soldier::LAUNCHED;
    r.tick();
    EXPECT_EQ(r.o.routine, Soldier::FLYING);
    EXPECT_EQ(r.o.mapping, 807);
    const auto& launch = r.h.shared.launch;
    // His upward launch speed is the shared launch value long_a.
    EXPECT_EQ(r.o.vy, launch.long_a);
    // Moving down at y 100, already inside the ground block, he lands on the next tick and is
    // marked dying with an explosion effect.
    r.o.vy = 0x10000;
    r.o.ay = 0x1000;
    r.tick();
    EXPECT_EQ(r.o.state, play::objects::DYING);
    EXPECT_FALSE(r.h.effects.empty());
}

}  // namespace
